/*
 * Runs statements on a PostgreSQL connection that several callers may share, and turns libpq's
 * replies into results or error texts. `run_statement` takes a PgLock, which holds the client's
 * mutex, and passes it to `pg_query`; that sends the text and reads row by row until libpq has
 * nothing more. Reading to the end matters even after a failure, because libpq accepts no new
 * query before then. Problems met on the way are therefore remembered and returned after the loop.
 */
#include "zuvdb/postgres.h"

#include <charconv>

#include "json/utf8.h"
#include "zuvdb/postgres_client.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb {

// Locks the client's mutex for as long as the object lives. `pg_query` asks for a PgLock and not a
// handle, so it cannot be called without one.
PgLock::PgLock(const PostgresHandle& handle)
    : client_(handle.client()), guard_(handle.client().mutex()) {}

namespace {

struct ResultClear {
  void operator()(PGresult* result) const { libpq().PQclear(result); }
};
using PgResultPtr = std::unique_ptr<PGresult, ResultClear>;

std::string error_field(const PGresult* result, int field) {
  // Fields are optional: an error without a detail gives null here and an empty string to the
  // caller.
  const char* text = libpq().PQresultErrorField(result, field);
  return text == nullptr ? std::string() : json::to_valid_utf8(text);
}

// The text for a failed exchange: the server's own words for an error it
// reported, else the phrase for the kind of failure.
std::string query_failure(PGconn* conn, const PGresult* result) {
  // An SQLSTATE marks an error the server reported. `result` is null when sending failed, and then
  // only the connection can tell what happened.
  if (result != nullptr && libpq().PQresultErrorField(result, PG_DIAG_SQLSTATE) != nullptr) {
    return texts::pg_server_error(error_field(result, PG_DIAG_MESSAGE_PRIMARY),
                                  error_field(result, PG_DIAG_MESSAGE_DETAIL));
  }
  const std::string_view message = libpq().PQerrorMessage(conn);
  // Tested before the status, since a connection the server closed can also read as CONNECTION_BAD
  // and would get the more general phrase.
  if (contains(message, "server closed the connection unexpectedly")) {
    return std::string(texts::kPgClosed);
  }
  if (libpq().PQstatus(conn) == CONNECTION_BAD) return std::string(texts::kPgIo);
  return std::string(texts::kPgUnexpectedMessage);
}

// The row count of a command tag: its last word when that is a number, else 0.
std::uint64_t tag_count(const PGresult* result) {
  // "UPDATE 3" gives 3 and "INSERT 0 5" gives 5, while "CREATE TABLE" ends in a word and gives 0.
  // The cast is there because `PQcmdStatus` takes a pointer that is not const, though the tag is
  // only read.
  const std::string_view tag = libpq().PQcmdStatus(const_cast<PGresult*>(result));
  const auto space = tag.rfind(' ');
  const std::string_view word = space == std::string_view::npos ? tag : tag.substr(space + 1);
  std::uint64_t count = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), count);
  if (ec != std::errc() || end != word.data() + word.size()) return 0;
  return count;
}

bool names_are_text(const PGresult* result) {
  for (int i = 0; i < libpq().PQnfields(result); ++i) {
    if (!json::is_valid_utf8(libpq().PQfname(result, i))) return false;
  }
  return true;
}

// Leaves a COPY that the simple-query exchange cannot serve.
void abandon_copy(PGconn* conn, ExecStatusType status) {
  // The copy state has to be ended in each open direction, else `PQgetResult` would go on
  // returning the same COPY status and the loop in `pg_query` would not finish. Ending with a
  // message makes the server fail the COPY instead of storing an empty one.
  if (status == PGRES_COPY_IN || status == PGRES_COPY_BOTH) {
    libpq().PQputCopyEnd(conn, "COPY is not supported here");
  }
  if (status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
    char* buffer = nullptr;
    while (libpq().PQgetCopyData(conn, &buffer, 0) > 0) libpq().PQfreemem(buffer);
  }
}

}  // namespace

Result<PgQueryOutput> pg_query(const PgLock& lock, std::string_view sql, std::uint64_t max_rows) {
  PGconn* conn = lock.client().conn();
  // libpq sends C strings: a NUL would cut the statement short.
  if (holds_nul(sql)) return fail(texts::kPgEncode);
  const std::string text(sql);
  if (libpq().PQsendQuery(conn, text.c_str()) == 0) return fail(query_failure(conn, nullptr));
  // Has to come right after sending and before the first `PQgetResult`; rows then arrive one per
  // result, so rows beyond the limit are not held in memory.
  libpq().PQsetSingleRowMode(conn);

  PgQueryOutput out;
  std::optional<std::string> failure;   // the exchange failed: wins over all else
  std::optional<std::string> not_text;  // a kept value is not UTF-8
  while (true) {
    PgResultPtr result(libpq().PQgetResult(conn));
    if (!result) break;
    if (failure) continue;  // read and drop the rest of the reply
    const ExecStatusType status = libpq().PQresultStatus(result.get());
    switch (status) {
      case PGRES_SINGLE_TUPLE: {
        if (!names_are_text(result.get())) {
          failure = std::string(texts::kPgParse);
          break;
        }
        const int width = libpq().PQnfields(result.get());
        if (out.columns.empty()) {
          for (int i = 0; i < width; ++i)
            out.columns.emplace_back(libpq().PQfname(result.get(), i));
        }
        // Rows past the limit are neither kept nor checked as text, but still read. With a limit
        // of 2 and 5 rows, 2 are kept and 3 are dropped.
        if (out.rows.size() >= max_rows) {
          out.truncated = true;
          break;
        }
        Row row;
        row.reserve(static_cast<std::size_t>(width));
        for (int i = 0; i < width; ++i) {
          if (libpq().PQgetisnull(result.get(), 0, i)) {
            row.emplace_back(std::nullopt);
            continue;
          }
          std::string_view value(libpq().PQgetvalue(result.get(), 0, i),
                                 static_cast<std::size_t>(libpq().PQgetlength(result.get(), 0, i)));
          // Only the first bad column is remembered. From then on no row is kept, but reading goes
          // on, so a later server error can still replace this one.
          if (!not_text && !json::is_valid_utf8(value)) {
            not_text = texts::pg_column_not_text(static_cast<std::size_t>(i));
          }
          row.emplace_back(std::string(value));
        }
        if (!not_text) out.rows.push_back(std::move(row));
        break;
      }
      case PGRES_TUPLES_OK:
        if (!names_are_text(result.get())) {
          failure = std::string(texts::kPgParse);
          break;
        }
        // Each statement's tag overwrites the last: a text with "UPDATE 3" followed by "DELETE 1"
        // reports 1.
        out.rows_affected = tag_count(result.get());
        break;
      case PGRES_COMMAND_OK:
        out.rows_affected = tag_count(result.get());
        break;
      case PGRES_EMPTY_QUERY:
        break;
      case PGRES_COPY_IN:
      case PGRES_COPY_OUT:
      case PGRES_COPY_BOTH:
        abandon_copy(conn, status);
        failure = std::string(texts::kPgUnexpectedMessage);
        break;
      case PGRES_BAD_RESPONSE:
        failure = std::string(texts::kPgParse);
        break;
      default:
        failure = query_failure(conn, result.get());
        break;
    }
  }
  if (failure) return fail(std::move(*failure));
  if (not_text) return fail(std::move(*not_text));
  return out;
}

Result<QueryResult> run_statement(const PostgresHandle& handle, std::string_view sql,
                                  std::uint64_t max_rows, bool read_only,
                                  std::chrono::steady_clock::time_point start) {
  Result<PgQueryOutput> output;
  {
    // The lock covers the exchange alone and is released before the result is built.
    const PgLock lock(handle);
    output = pg_query(lock, sql, max_rows);
  }
  if (!output) return fail(std::move(output.error()));
  QueryResult result;
  // Rows that arrive are returned even when `read_only` is false, as with INSERT ... RETURNING;
  // otherwise the count is reported.
  if (read_only || !output->columns.empty()) {
    result.columns = std::move(output->columns);
    result.rows = std::move(output->rows);
    result.truncated = output->truncated;
    result.is_select = true;
  } else {
    result.rows_affected = output->rows_affected;
  }
  // `start` comes from the caller, so the time includes any wait for the lock.
  result.elapsed_ms = elapsed_ms_since(start);
  return result;
}

SqlDialect dialect_of(const PostgresHandle&) {
  return dialect_of(Engine::Postgres);
}

Result<KeyWriteSession> key_write_session(const PostgresHandle&) {
  // Only `begin` is set: the key count gets no locking clause here, and `counts` keeps its default
  // of true.
  KeyWriteSession session;
  session.begin = "BEGIN";
  return session;
}

std::vector<KeyKind> key_kinds(const PostgresHandle&, std::string_view, const PairList& pk) {
  // Answers without a query: one Exact per pair, whatever the table or column.
  return std::vector<KeyKind>(pk.size(), KeyKind::Exact);
}

}  // namespace pelto::zuvdb
