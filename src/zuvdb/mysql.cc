#include "zuvdb/mysql.h"

#include <arpa/inet.h>
#include <errmsg.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <mutex>
#include <optional>

#include "json/utf8.h"
#include "zuvdb/mariadb_api.h"
#include "zuvdb/quote.h"
#include "zuvdb/session_write.h"
#include "zuvdb/text.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb {
namespace {

// Everything below but opening a client runs on a client that was opened.
const MariadbApi& mariadb() {
  return client_library::loaded<MariadbApi>();
}

struct MysqlClose {
  void operator()(MYSQL* mysql) const { mariadb().mysql_close(mysql); }
};
using MysqlPtr = std::unique_ptr<MYSQL, MysqlClose>;

}  // namespace

class MysqlSession {
 public:
  MysqlSession(MysqlPtr mysql, bool over_socket)
      : mysql_(std::move(mysql)), over_socket_(over_socket) {}

  MYSQL* get() const { return mysql_.get(); }
  bool over_socket() const { return over_socket_; }

 private:
  MysqlPtr mysql_;
  bool over_socket_;
};

MysqlHandle::MysqlHandle(std::unique_ptr<MysqlSession> session) : session_(std::move(session)) {}
MysqlHandle::MysqlHandle(MysqlHandle&&) noexcept = default;
MysqlHandle& MysqlHandle::operator=(MysqlHandle&&) noexcept = default;
MysqlHandle::~MysqlHandle() = default;

namespace {

// What tells one server from another on this machine; the socket first.
constexpr std::string_view kServerIdentity =
    "SELECT @@socket, @@port, @@hostname, @@datadir, @@version";

// Authentication plugins that never send the password in clear text.
constexpr const char* kAllowedAuthPlugins =
    "mysql_native_password,caching_sha2_password,sha256_password,client_ed25519,"
    "auth_gssapi_client";

struct ResultFree {
  void operator()(MYSQL_RES* res) const { mariadb().mysql_free_result(res); }
};
using MysqlResultPtr = std::unique_ptr<MYSQL_RES, ResultFree>;

// A raw value: the bytes the server sent, or none for NULL.
using RawValue = std::optional<std::string>;

struct RawResult {
  std::vector<std::string> columns;
  std::vector<std::vector<RawValue>> rows;
};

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

// The client library, opened and initialised once per process.
const Result<MariadbApi>& library() {
  static std::once_flag once;
  const auto& api = client_library::load<MariadbApi>();
  if (api) std::call_once(once, [&api] { api->mysql_server_init(0, nullptr, nullptr); });
  return api;
}

// Opens one client connection. `socket` empty: TCP to host and port.
Result<MysqlPtr> open_client(const ConnectionConfig& c, const std::string& socket) {
  if (const auto& api = library(); !api) {
    return fail(texts::mysql_driver_error(api.error()));
  }
  MysqlPtr client(mariadb().mysql_init(nullptr));
  if (!client) return fail(texts::mysql_driver_error(texts::kMysqlOutOfMemory));
  MYSQL* m = client.get();
  const unsigned protocol = socket.empty() ? MYSQL_PROTOCOL_TCP : MYSQL_PROTOCOL_SOCKET;
  const unsigned local_infile = 0;
  const my_bool cleartext = 0;
  mariadb().mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &protocol);
  mariadb().mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  mariadb().mysql_optionsv(m, MYSQL_OPT_LOCAL_INFILE, &local_infile);
  mariadb().mysql_optionsv(m, MYSQL_ENABLE_CLEARTEXT_PLUGIN, &cleartext);
  mariadb().mysql_optionsv(m, MARIADB_OPT_RESTRICTED_AUTH, kAllowedAuthPlugins);
  const char* database = c.database.empty() ? nullptr : c.database.c_str();
  const char* host = socket.empty() ? c.host.c_str() : "localhost";
  if (!mariadb().mysql_real_connect(m, host, c.user.c_str(), c.password.c_str(), database, c.port,
                                    socket.empty() ? nullptr : socket.c_str(), 0)) {
    return fail(error_text(m));
  }
  return client;
}

Result<RawResult> fetch_all(MYSQL* m, std::string_view sql) {
  if (mariadb().mysql_real_query(m, sql.data(), sql.size()) != 0) return fail(error_text(m));
  RawResult out;
  MysqlResultPtr res(mariadb().mysql_store_result(m));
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
          values.emplace_back(std::string(row[i], lengths[i]));
        }
      }
      out.rows.push_back(std::move(values));
    }
  }
  // Further results of the text are read and dropped.
  while (mariadb().mysql_more_results(m)) {
    if (mariadb().mysql_next_result(m) > 0) return fail(error_text(m));
    MysqlResultPtr more(mariadb().mysql_store_result(m));
    if (!more && mariadb().mysql_field_count(m) != 0) return fail(error_text(m));
  }
  return out;
}

// A value read as text: present and valid UTF-8.
std::optional<std::string> as_text(const RawValue& value) {
  if (!value || !json::is_valid_utf8(*value)) return std::nullopt;
  return *value;
}

std::optional<std::int64_t> as_integer(const RawValue& value) {
  if (!value) return std::nullopt;
  std::string_view text = *value;
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int64_t number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return number;
}

// Reads every row as exactly `width` text values.
Result<std::vector<std::vector<std::string>>> text_rows(MYSQL* m, std::string_view sql,
                                                        std::size_t width) {
  auto result = fetch_all(m, sql);
  if (!result) return fail(result.error());
  std::vector<std::vector<std::string>> rows;
  for (const auto& raw : result->rows) {
    if (raw.size() != width) return fail(texts::mysql_unexpected_row(sql));
    std::vector<std::string> row;
    for (const auto& value : raw) {
      auto text = as_text(value);
      if (!text) return fail(texts::mysql_unexpected_row(sql));
      row.push_back(std::move(*text));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<std::size_t> column_index(const RawResult& result, std::string_view name) {
  for (std::size_t i = 0; i < result.columns.size(); ++i) {
    if (result.columns[i] == name) return i;
  }
  return std::nullopt;
}

// Reads and drops the rest of a streamed result; false on a read failure.
bool drain(MYSQL* m, MYSQL_RES* res) {
  while (mariadb().mysql_fetch_row(res) != nullptr) {
  }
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
  res.reset();
  if (auto error = drain_results(m, nullptr)) return fail(std::move(*error));
  result.elapsed_ms = elapsed_ms_since(start);
  return result;
}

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

bool holds_nul(const ConnectionConfig& c) {
  for (const std::string* s : {&c.host, &c.user, &c.password, &c.database}) {
    if (s->find('\0') != std::string::npos) return true;
  }
  return false;
}

}  // namespace

bool is_loopback_host(std::string_view host) {
  if (host == "localhost") return true;
  const std::string text(host);
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
    return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
  }
  return false;
}

Result<MysqlHandle> mysql_connect(const ConnectionConfig& config) {
  // The client library would put a default in place of an empty host or a
  // port 0, and would cut texts at a NUL byte; none of these is passed on.
  if (config.host.empty()) return fail(texts::mysql_io_error(texts::kMysqlEmptyHost));
  if (config.port == 0) {
    return fail(texts::mysql_io_error(texts::mysql_port_zero(config.host)));
  }
  if (holds_nul(config)) return fail(texts::mysql_driver_error(texts::kMysqlNulByte));
  auto tcp = open_client(config, "");
  if (!tcp) return fail(tcp.error());
  if (is_loopback_host(config.host)) {
    // Ask the server for its own socket and move there when it answers. The
    // socket path is the server's own view: for a server in a container it
    // may name another server's socket on this machine, so the move is kept
    // only when the socket leads to the same server.
    auto identity = fetch_all(tcp->get(), kServerIdentity);
    if (identity && identity->rows.size() == 1 && !identity->rows[0].empty()) {
      const auto path = as_text(identity->rows[0][0]);
      if (path && !path->empty()) {
        if (auto local = open_client(config, *path)) {
          auto there = fetch_all(local->get(), kServerIdentity);
          if (there && there->rows == identity->rows) {
            return MysqlHandle(std::make_unique<MysqlSession>(std::move(*local), true));
          }
        }
      }
    }
  }
  return MysqlHandle(std::make_unique<MysqlSession>(std::move(*tcp), false));
}

bool mysql_uses_socket(const MysqlHandle& handle) {
  return handle.session().over_socket();
}

bool mysql_backslash_escapes(const MysqlHandle& handle) {
  return (handle.session().get()->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) == 0;
}

SqlDialect dialect_of(const MysqlHandle& handle) {
  SqlDialect dialect = dialect_of(Engine::Mysql);
  dialect.backslash_escapes = mysql_backslash_escapes(handle);
  return dialect;
}

Result<std::uint64_t> write_by_key(const MysqlHandle& handle, std::string_view count_sql,
                                   std::string_view write_sql) {
  // The rows counted stay locked until the commit (InnoDB); on a table
  // without transactions the count alone keeps the write from happening.
  return write_in_transaction(handle, std::string(count_sql) + " FOR UPDATE", write_sql);
}

Result<QueryResult> run_statement(const MysqlHandle& handle, std::string_view sql,
                                  std::uint64_t max_rows, bool read_only,
                                  std::chrono::steady_clock::time_point start) {
  MYSQL* m = handle.session().get();
  if (mariadb().mysql_real_query(m, sql.data(), sql.size()) != 0) return fail(error_text(m));
  return read_only ? read(m, max_rows, start) : write(m, start);
}

Result<std::vector<std::string>> list_tables(const MysqlHandle& handle) {
  auto rows = text_rows(handle.session().get(), "SHOW TABLES", 1);
  if (!rows) return fail(rows.error());
  std::vector<std::string> names;
  for (auto& row : *rows) names.push_back(std::move(row[0]));
  return names;
}

Result<std::vector<ForeignKey>> list_foreign_keys(const MysqlHandle& handle) {
  auto rows = text_rows(handle.session().get(),
                        "SELECT TABLE_NAME, COLUMN_NAME, REFERENCED_TABLE_NAME, "
                        "REFERENCED_COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE "
                        "REFERENCED_TABLE_NAME IS NOT NULL AND TABLE_SCHEMA = DATABASE()",
                        4);
  if (!rows) return fail(rows.error());
  std::vector<ForeignKey> keys;
  for (auto& r : *rows) {
    keys.push_back({std::move(r[0]), std::move(r[1]), std::move(r[2]), std::move(r[3])});
  }
  return keys;
}

Result<std::vector<ColumnInfo>> list_columns(const MysqlHandle& handle, std::string_view table) {
  const std::string sql = "SHOW COLUMNS FROM " + backtick_quoted(table);
  auto result = fetch_all(handle.session().get(), sql);
  if (!result) return fail(result.error());
  std::vector<ColumnInfo> columns;
  for (const auto& row : result->rows) {
    // Field, Type, Null, Key, Default (text or NULL), Extra.
    if (row.size() != 6) return fail(texts::mysql_unexpected_row(sql));
    auto field = as_text(row[0]);
    auto type = as_text(row[1]);
    auto null = as_text(row[2]);
    auto key = as_text(row[3]);
    const bool default_ok = !row[4] || as_text(row[4]);
    if (!field || !type || !null || !key || !default_ok || !as_text(row[5])) {
      return fail(texts::mysql_unexpected_row(sql));
    }
    const bool nullable = null->size() == 3 && ascii_lower(*null) == "yes";
    columns.push_back({std::move(*field), std::move(*type), nullable, std::move(*key)});
  }
  return columns;
}

Result<std::vector<IndexInfo>> list_indexes(const MysqlHandle& handle, std::string_view table) {
  const std::string sql = "SHOW INDEX FROM " + backtick_quoted(table);
  auto result = fetch_all(handle.session().get(), sql);
  if (!result) return fail(result.error());
  const auto key_name = column_index(*result, "Key_name");
  const auto non_unique = column_index(*result, "Non_unique");
  const auto column_name = column_index(*result, "Column_name");
  std::vector<IndexInfo> indexes;
  for (const auto& row : result->rows) {
    if (!key_name) continue;
    auto name = as_text(row[*key_name]);
    if (!name) return fail(texts::mysql_unexpected_row(sql));
    bool unique = false;
    if (non_unique) {
      const auto value = as_integer(row[*non_unique]);
      if (!value) return fail(texts::mysql_unexpected_row(sql));
      unique = *value == 0;
    }
    std::string column;
    if (column_name) {
      auto text = as_text(row[*column_name]);
      if (!text) return fail(texts::mysql_unexpected_row(sql));
      column = std::move(*text);
    }
    if (name->empty()) continue;
    auto it = std::find_if(indexes.begin(), indexes.end(),
                           [&](const IndexInfo& index) { return index.name == *name; });
    if (it == indexes.end()) {
      indexes.push_back({std::move(*name), unique, {}});
      it = std::prev(indexes.end());
    }
    if (!column.empty()) it->columns.push_back(std::move(column));
  }
  return indexes;
}

Result<std::string> table_definition(const MysqlHandle& handle, std::string_view table) {
  const std::string sql = "SHOW CREATE TABLE " + backtick_quoted(table);
  auto result = fetch_all(handle.session().get(), sql);
  if (!result) return fail(result.error());
  if (result->rows.empty()) return std::string();
  const auto& first = result->rows.front();
  if (first.size() != 2 || !as_text(first[0])) {
    return fail(texts::mysql_unexpected_row(sql));
  }
  auto definition = as_text(first[1]);
  if (!definition) return fail(texts::mysql_unexpected_row(sql));
  return *definition;
}

}  // namespace pelto::zuvdb
