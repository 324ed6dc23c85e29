/*
 * Runs statements on an open MySQL connection and turns the replies into results or error texts.
 * `run_statement` sends the text; then `read` streams rows up to a limit, or `write` takes the
 * affected-row count. `fetch_all` instead stores a whole first result as raw bytes, for the
 * engine's own queries. Unless an error ends them, these paths read a reply to its last result,
 * because the protocol takes no new command while results are pending. Error number, field count
 * and affected rows live in the shared MYSQL object, so they are read before another call replaces
 * them.
 */
#include "zuvdb/mysql.h"

#include <errmsg.h>

#include "json/utf8.h"
#include "zuvdb/mysql_session.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb {

// Sorts a failure by its number. The client library's own numbers lie in two ranges; a number
// outside both is treated as the server's and shown with its SQLSTATE. So 1146 leaves at the first
// return, while CR_SERVER_LOST, 2013, goes on to the switch and becomes an I/O error.
std::string error_text(MYSQL* mysql) {
  const unsigned number = mariadb().mysql_errno(mysql);
  const char* message = mariadb().mysql_error(mysql);
  const bool client = (number >= CR_MIN_ERROR && number <= CR_MAX_ERROR) ||
                      (number >= CER_MIN_ERROR && number <= CER_MAX_ERROR);
  if (!client) return texts::mysql_server_error(number, mariadb().mysql_sqlstate(mysql), message);
  switch (number) {
    case CR_SOCKET_CREATE_ERROR:
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_IPSOCK_ERROR:
    case CR_UNKNOWN_HOST:
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
      return texts::mysql_io_error(message);
    default:
      return texts::mysql_driver_error(message);
  }
}

Result<RawResult> fetch_all(MYSQL* m, std::string_view sql) {
  if (mariadb().mysql_real_query(m, sql.data(), sql.size()) != 0) return fail(error_text(m));
  RawResult out;
  MysqlResultPtr res(mariadb().mysql_store_result(m));
  // A null result has two meanings: the statement returns no rows, or storing them failed. A field
  // count other than 0 says rows were due, so that case is the failure.
  if (!res) {
    if (mariadb().mysql_field_count(m) != 0) return fail(error_text(m));
  } else {
    const unsigned count = mariadb().mysql_num_fields(res.get());
    const MYSQL_FIELD* fields = mariadb().mysql_fetch_fields(res.get());
    for (unsigned i = 0; i < count; ++i) {
      out.columns.emplace_back(fields[i].name, fields[i].name_length);
    }
    while (MYSQL_ROW row = mariadb().mysql_fetch_row(res.get())) {
      const unsigned long* lengths = mariadb().mysql_fetch_lengths(res.get());
      std::vector<RawValue> values;
      values.reserve(count);
      for (unsigned i = 0; i < count; ++i) {
        if (row[i] == nullptr) {
          values.emplace_back(std::nullopt);
        } else {
          // Built with the length, since a value may hold NUL bytes that would end a C string
          // early.
          values.emplace_back(std::string(row[i], lengths[i]));
        }
      }
      out.rows.push_back(std::move(values));
    }
  }
  // Further results of the text are read and dropped.
  while (mariadb().mysql_more_results(m)) {
    // Above 0 is an error; 0 means another result is ready and -1 that there is none.
    if (mariadb().mysql_next_result(m) > 0) return fail(error_text(m));
    MysqlResultPtr more(mariadb().mysql_store_result(m));
    if (!more && mariadb().mysql_field_count(m) != 0) return fail(error_text(m));
  }
  return out;
}

std::optional<std::string> as_text(const RawValue& value) {
  if (!value || !json::is_valid_utf8(*value)) return std::nullopt;
  return *value;
}

namespace {

// Reads and drops the rest of a streamed result; false on a read failure.
bool drain(MYSQL* m, MYSQL_RES* res) {
  while (mariadb().mysql_fetch_row(res) != nullptr) {
  }
  // A null row marks both the end of the rows and a broken read; only the error number tells them
  // apart.
  return mariadb().mysql_errno(m) == 0;
}

// Reads and drops every further result; the affected-row count of the last
// OK reply goes to `affected`.
std::optional<std::string> drain_results(MYSQL* m, std::uint64_t* affected) {
  while (mariadb().mysql_more_results(m)) {
    if (mariadb().mysql_next_result(m) > 0) return error_text(m);
    MysqlResultPtr res(mariadb().mysql_use_result(m));
    if (res) {
      if (!drain(m, res.get())) return error_text(m);
    } else if (mariadb().mysql_field_count(m) != 0) {
      return error_text(m);
    } else if (affected != nullptr) {
      *affected = mariadb().mysql_affected_rows(m);
    }
  }
  return std::nullopt;
}

Result<QueryResult> read(MYSQL* m, std::uint64_t max_rows,
                         std::chrono::steady_clock::time_point start) {
  QueryResult result;
  result.is_select = true;
  MysqlResultPtr res(mariadb().mysql_use_result(m));
  if (res) {
    const unsigned count = mariadb().mysql_num_fields(res.get());
    const MYSQL_FIELD* fields = mariadb().mysql_fetch_fields(res.get());
    for (unsigned i = 0; i < count; ++i) {
      result.columns.push_back(
          json::to_valid_utf8(std::string_view(fields[i].name, fields[i].name_length)));
    }
    while (MYSQL_ROW row = mariadb().mysql_fetch_row(res.get())) {
      // Checked when one more row has arrived, so a result of exactly `max_rows` rows is not
      // marked truncated. With a limit of 2 and 3 rows, the third sets the flag and is dropped,
      // and `drain` reads what is left.
      if (result.rows.size() == max_rows) {
        result.truncated = true;
        if (!drain(m, res.get())) return fail(error_text(m));
        break;
      }
      const unsigned long* lengths = mariadb().mysql_fetch_lengths(res.get());
      Row values;
      values.reserve(count);
      for (unsigned i = 0; i < count; ++i) {
        if (row[i] == nullptr) {
          values.emplace_back(std::nullopt);
        } else {
          values.emplace_back(json::to_valid_utf8(std::string_view(row[i], lengths[i])));
        }
      }
      result.rows.push_back(std::move(values));
    }
    if (mariadb().mysql_errno(m) != 0) return fail(error_text(m));
  } else if (mariadb().mysql_field_count(m) != 0) {
    return fail(error_text(m));
  }
  // A streamed result has to be freed before the next one is asked for.
  res.reset();
  if (auto error = drain_results(m, nullptr)) return fail(std::move(*error));
  result.elapsed_ms = elapsed_ms_since(start);
  return result;
}

// The count starts at 0 and follows the latest OK reply. For a CALL that returns rows and then its
// status, the rows are drained, and `drain_results` puts the final reply's count in place of the
// 0.
Result<QueryResult> write(MYSQL* m, std::chrono::steady_clock::time_point start) {
  std::uint64_t affected = 0;
  {
    MysqlResultPtr res(mariadb().mysql_use_result(m));
    if (res) {
      if (!drain(m, res.get())) return fail(error_text(m));
    } else if (mariadb().mysql_field_count(m) != 0) {
      return fail(error_text(m));
    } else {
      affected = mariadb().mysql_affected_rows(m);
    }
  }
  if (auto error = drain_results(m, &affected)) return fail(std::move(*error));
  QueryResult result;
  result.rows_affected = affected;
  result.elapsed_ms = elapsed_ms_since(start);
  return result;
}

}  // namespace

bool mysql_backslash_escapes(const MysqlHandle& handle) {
  // Tests status bits the client already holds, so no query is sent.
  return (handle.session().get()->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) == 0;
}

SqlDialect dialect_of(const MysqlHandle& handle) {
  SqlDialect dialect = dialect_of(Engine::Mysql);
  dialect.backslash_escapes = mysql_backslash_escapes(handle);
  return dialect;
}

Result<KeyWriteSession> key_write_session(const MysqlHandle&) {
  // The rows the key matches stay locked until the commit (InnoDB), and no
  // other; on a table without transactions the count alone keeps the write
  // from happening.
  KeyWriteSession session;
  session.begin = "BEGIN";
  session.key_lock = " FOR UPDATE";
  return session;
}

Result<QueryResult> run_statement(const MysqlHandle& handle, std::string_view sql,
                                  std::uint64_t max_rows, bool read_only,
                                  std::chrono::steady_clock::time_point start) {
  MYSQL* m = handle.session().get();
  if (mariadb().mysql_real_query(m, sql.data(), sql.size()) != 0) return fail(error_text(m));
  // `read_only` picks how the reply is read and does not restrict what the statement may do. A
  // statement without rows, run through `read`, gives an empty select with no affected count.
  return read_only ? read(m, max_rows, start) : write(m, start);
}

}  // namespace pelto::zuvdb
