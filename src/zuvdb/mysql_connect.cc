// Opening a MySQL/MariaDB connection: over TCP first, then, for a loopback
// host, over the server's own socket when that leads to the same server.

#include <arpa/inet.h>

#include <cstring>
#include <mutex>

#include "zuvdb/mysql.h"
#include "zuvdb/mysql_session.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb {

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

}  // namespace pelto::zuvdb
