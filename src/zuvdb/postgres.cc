#include "zuvdb/postgres.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <random>

#include "json/utf8.h"
#include "zuvdb/libpq_api.h"
#include "zuvdb/session_write.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb {
namespace {

// Everything below but postgres_connect runs on a connection that was opened.
const LibpqApi& libpq() {
  return client_library::loaded<LibpqApi>();
}

struct ConnFinish {
  void operator()(PGconn* conn) const { libpq().PQfinish(conn); }
};
using PgConnPtr = std::unique_ptr<PGconn, ConnFinish>;

}  // namespace

class PostgresClient {
 public:
  explicit PostgresClient(PgConnPtr conn) : conn_(std::move(conn)) {}

  PGconn* conn() const { return conn_.get(); }
  std::mutex& mutex() { return mutex_; }

 private:
  PgConnPtr conn_;
  std::mutex mutex_;
};

PostgresHandle::PostgresHandle(std::unique_ptr<PostgresClient> client)
    : client_(std::move(client)) {}
PostgresHandle::PostgresHandle(PostgresHandle&&) noexcept = default;
PostgresHandle& PostgresHandle::operator=(PostgresHandle&&) noexcept = default;
PostgresHandle::~PostgresHandle() = default;

PgLock::PgLock(const PostgresHandle& handle)
    : client_(handle.client()), guard_(handle.client().mutex()) {}

namespace {

struct ResultClear {
  void operator()(PGresult* result) const { libpq().PQclear(result); }
};
using PgResultPtr = std::unique_ptr<PGresult, ResultClear>;

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A password no account has: sent in place of an empty one, so that libpq
// never falls back to PGPASSWORD or a password file. Used only to tell that
// the server asked for a password that the settings do not hold.
std::string unguessable_password() {
  std::random_device random;
  std::string out;
  static constexpr std::string_view kDigits = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) out.push_back(kDigits[random() % 16]);
  return out;
}

bool is_numeric_address(const std::string& host) {
  std::array<unsigned char, sizeof(in6_addr)> buffer{};
  return inet_pton(AF_INET, host.c_str(), buffer.data()) == 1 ||
         inet_pton(AF_INET6, host.c_str(), buffer.data()) == 1;
}

// The addresses of a host name, each once, in the resolver's order.
std::vector<std::string> resolve(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return {};
  std::vector<std::string> out;
  for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
    std::array<char, NI_MAXHOST> text{};
    if (getnameinfo(a->ai_addr, a->ai_addrlen, text.data(), text.size(), nullptr, 0,
                    NI_NUMERICHOST) != 0) {
      continue;
    }
    std::string address(text.data());
    if (std::find(out.begin(), out.end(), address) == out.end()) out.push_back(address);
  }
  freeaddrinfo(list);
  return out;
}

std::string repeated(const std::string& item, std::size_t times, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) {
    if (i > 0) out += separator;
    out += item;
  }
  return out;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += ',';
    out += item;
  }
  return out;
}

// libpq takes a host list and an address list of the same length. Giving
// both for every kind of host keeps PGHOST and PGHOSTADDR out of play: a
// socket folder gets empty addresses (a lone "," is two of them).
struct Target {
  std::string host;
  std::string hostaddr;
};

Result<Target> target_of(const std::string& host) {
  if (host.find(',') != std::string::npos || host.find('\0') != std::string::npos) {
    return fail(texts::kPgConnect);
  }
  if (host.starts_with('/')) return Target{host + "," + host, ","};
  if (is_numeric_address(host)) return Target{host, host};
  const auto addresses = resolve(host);
  if (addresses.empty()) return fail(texts::kPgConnect);
  return Target{repeated(host, addresses.size(), ","), joined(addresses)};
}

bool holds_nul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

// Waits until libpq's socket is ready for what the last poll asked.
bool wait_for(PGconn* conn, PostgresPollingStatusType wanted) {
  pollfd fd{};
  fd.fd = libpq().PQsocket(conn);
  if (fd.fd < 0) return false;
  fd.events = wanted == PGRES_POLLING_READING ? POLLIN : POLLOUT;
  while (true) {
    const int n = poll(&fd, 1, -1);
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

bool past_socket_connect(ConnStatusType status) {
  switch (status) {
    case CONNECTION_MADE:
    case CONNECTION_AWAITING_RESPONSE:
    case CONNECTION_AUTH_OK:
    case CONNECTION_SETENV:
    case CONNECTION_SSL_STARTUP:
    case CONNECTION_CHECK_WRITABLE:
    case CONNECTION_CONSUME:
    case CONNECTION_GSS_STARTUP:
    case CONNECTION_CHECK_TARGET:
    case CONNECTION_CHECK_STANDBY:
      return true;
    default:
      return false;
  }
}

// The phrase for a failed start-up. `reached`: a socket connection was made,
// so the failure came from the start-up exchange rather than from reaching
// the server.
std::string connect_failure(PGconn* conn, bool reached, bool password_given) {
  const std::string_view message = libpq().PQerrorMessage(conn);
  if (!reached) return std::string(texts::kPgConnect);
  if (!password_given && libpq().PQconnectionUsedPassword(conn))
    return std::string(texts::kPgConfig);
  if (contains(message, "server closed the connection unexpectedly")) {
    return std::string(texts::kPgClosed);
  }
  if (contains(message, "expected authentication request") ||
      contains(message, "unexpected message") || contains(message, "invalid message")) {
    return std::string(texts::kPgUnexpectedMessage);
  }
  if (contains(message, "SCRAM") || contains(message, "SASL") ||
      contains(message, "authentication method") || contains(message, "channel binding")) {
    return std::string(texts::kPgAuthentication);
  }
  if (contains(message, "could not send") || contains(message, "could not receive")) {
    return std::string(texts::kPgIo);
  }
  return std::string(texts::kPgDbError);
}

std::string error_field(const PGresult* result, int field) {
  const char* text = libpq().PQresultErrorField(result, field);
  return text == nullptr ? std::string() : json::to_valid_utf8(text);
}

// The text for a failed exchange: the server's own words for an error it
// reported, else the phrase for the kind of failure.
std::string query_failure(PGconn* conn, const PGresult* result) {
  if (result != nullptr && libpq().PQresultErrorField(result, PG_DIAG_SQLSTATE) != nullptr) {
    return texts::pg_server_error(error_field(result, PG_DIAG_MESSAGE_PRIMARY),
                                  error_field(result, PG_DIAG_MESSAGE_DETAIL));
  }
  const std::string_view message = libpq().PQerrorMessage(conn);
  if (contains(message, "server closed the connection unexpectedly")) {
    return std::string(texts::kPgClosed);
  }
  if (libpq().PQstatus(conn) == CONNECTION_BAD) return std::string(texts::kPgIo);
  return std::string(texts::kPgUnexpectedMessage);
}

// The row count of a command tag: its last word when that is a number, else 0.
std::uint64_t tag_count(const PGresult* result) {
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
  if (status == PGRES_COPY_IN || status == PGRES_COPY_BOTH) {
    libpq().PQputCopyEnd(conn, "COPY is not supported here");
  }
  if (status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
    char* buffer = nullptr;
    while (libpq().PQgetCopyData(conn, &buffer, 0) > 0) libpq().PQfreemem(buffer);
  }
}

// Variables libpq reads with no setting that could be given in their place:
// a service (and where its file is) fills in settings, and the rest go to
// the server as the session's own settings.
constexpr std::array<const char*, 6> kUnsettableVariables = {
    "PGSERVICE", "PGSERVICEFILE", "PGSYSCONFDIR", "PGDATESTYLE", "PGTZ", "PGGEQO"};

// The variables libpq falls back to for a connection setting, as it lists
// them itself.
std::vector<std::string> setting_variables() {
  std::vector<std::string> names;
  PQconninfoOption* options = libpq().PQconndefaults();
  if (options == nullptr) return names;
  for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
    if (o->envvar != nullptr) names.emplace_back(o->envvar);
  }
  libpq().PQconninfoFree(options);
  return names;
}

// No environment variable may change where a connection goes or how its
// values are rendered. Every setting is given explicitly as well, but libpq
// reads some variables whatever it is given, and an empty setting counts as
// none (the variable then stands in for it): libpq's variables are taken out
// of the process environment before each connection.
void clear_libpq_environment() {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  for (const char* name : kUnsettableVariables) {
    if (std::getenv(name) != nullptr) ::unsetenv(name);
  }
  static const std::vector<std::string> settings = setting_variables();
  for (const auto& name : settings) {
    if (std::getenv(name.c_str()) != nullptr) ::unsetenv(name.c_str());
  }
}

}  // namespace

Result<PostgresHandle> postgres_connect(const ConnectionConfig& config) {
  if (const auto& api = client_library::load<LibpqApi>(); !api) return fail(api.error());
  clear_libpq_environment();
  const std::string host = config.host.empty() ? "127.0.0.1" : config.host;
  auto target = target_of(host);
  if (!target) return fail(target.error());
  if (holds_nul(config.user) || holds_nul(config.password) || holds_nul(config.database)) {
    return fail(texts::kPgEncode);
  }
  // libpq cannot send an empty user name (it would put the login name in its
  // place); the server refuses one with an error in any case.
  if (config.user.empty()) return fail(texts::kPgDbError);
  const std::string port = std::to_string(config.port == 0 ? 5432 : config.port);
  const bool password_given = !config.password.empty();
  const std::string password = password_given ? config.password : unguessable_password();
  // With no database the server takes the user's name, as libpq would.
  const std::string& database = config.database.empty() ? config.user : config.database;

  const std::array<std::pair<const char*, const char*>, 17> settings = {{
      {"host", target->host.c_str()},
      {"hostaddr", target->hostaddr.c_str()},
      {"port", port.c_str()},
      {"user", config.user.c_str()},
      {"password", password.c_str()},
      {"dbname", database.c_str()},
      // A path that can never exist: no password file is read.
      {"passfile", "/dev/null/no-password-file"},
      {"client_encoding", "UTF8"},
      {"sslmode", "disable"},
      {"gssencmode", "disable"},
      {"channel_binding", "disable"},
      {"connect_timeout", "0"},
      {"keepalives", "1"},
      {"keepalives_idle", "7200"},
      {"target_session_attrs", "any"},
      {"krbsrvname", "postgres"},
      // Backslashes in string literals are plain characters whatever the
      // server's configuration, so that quoted names and values stay inside
      // their quotes; this also keeps PGOPTIONS out. Floating-point values
      // print in their shortest exact form whatever the database sets, so a
      // key shown in a result names the row it was read from.
      {"options", "-c standard_conforming_strings=on -c extra_float_digits=3"},
  }};
  std::array<const char*, settings.size() + 1> keywords{};
  std::array<const char*, settings.size() + 1> values{};
  for (std::size_t i = 0; i < settings.size(); ++i) {
    keywords[i] = settings[i].first;
    values[i] = settings[i].second;
  }
  PgConnPtr conn(libpq().PQconnectStartParams(keywords.data(), values.data(), 0));
  if (!conn) return fail(texts::kPgConnect);
  bool reached = false;
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  while (libpq().PQstatus(conn.get()) != CONNECTION_BAD) {
    if (past_socket_connect(libpq().PQstatus(conn.get()))) reached = true;
    if (state == PGRES_POLLING_OK) break;
    if (state == PGRES_POLLING_FAILED) break;
    if (!wait_for(conn.get(), state)) break;
    state = libpq().PQconnectPoll(conn.get());
  }
  if (libpq().PQstatus(conn.get()) != CONNECTION_OK) {
    return fail(connect_failure(conn.get(), reached, password_given));
  }
  // Server notices are not shown or logged anywhere.
  libpq().PQsetNoticeProcessor(
      conn.get(), [](void*, const char*) {}, nullptr);
  return PostgresHandle(std::make_unique<PostgresClient>(std::move(conn)));
}

Result<PgQueryOutput> pg_query(const PgLock& lock, std::string_view sql, std::uint64_t max_rows) {
  PGconn* conn = lock.client().conn();
  // libpq sends C strings: a NUL would cut the statement short.
  if (holds_nul(sql)) return fail(texts::kPgEncode);
  const std::string text(sql);
  if (libpq().PQsendQuery(conn, text.c_str()) == 0) return fail(query_failure(conn, nullptr));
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
    const PgLock lock(handle);
    output = pg_query(lock, sql, max_rows);
  }
  if (!output) return fail(std::move(output.error()));
  QueryResult result;
  if (read_only || !output->columns.empty()) {
    result.columns = std::move(output->columns);
    result.rows = std::move(output->rows);
    result.truncated = output->truncated;
    result.is_select = true;
  } else {
    result.rows_affected = output->rows_affected;
  }
  result.elapsed_ms = elapsed_ms_since(start);
  return result;
}

SqlDialect dialect_of(const PostgresHandle&) {
  return dialect_of(Engine::Postgres);
}

Result<std::uint64_t> write_by_key(const PostgresHandle& handle, std::string_view count_sql,
                                   std::string_view write_sql) {
  return write_in_transaction(handle, count_sql, write_sql);
}

}  // namespace pelto::zuvdb
