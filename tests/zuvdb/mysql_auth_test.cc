// A scripted server that asks for the clear-text password plugins, which no
// real test server here offers: the client must refuse, and the password
// must never cross the wire.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>

#include "zuvdb/connection.h"

namespace pelto::zuvdb {
namespace {

constexpr std::string_view kPassword = "sup3r-s3cret-passw0rd";

std::string packet(std::uint8_t sequence, const std::string& payload) {
  std::string out;
  const auto n = payload.size();
  out.push_back(static_cast<char>(n & 0xff));
  out.push_back(static_cast<char>((n >> 8) & 0xff));
  out.push_back(static_cast<char>((n >> 16) & 0xff));
  out.push_back(static_cast<char>(sequence));
  return out + payload;
}

// The server's first packet, naming `plugin` as its authentication method.
std::string greeting(const std::string& plugin) {
  const std::uint32_t caps = 0x1 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x20000 | 0x80000 | 0x200000;
  std::string p;
  p.push_back(10);
  p += std::string("5.5.5-10.11.0-scripted") + '\0';
  p += std::string("\x01\x00\x00\x00", 4);  // connection id
  p += "abcdefgh";                          // scramble, first part
  p.push_back('\0');
  p.push_back(static_cast<char>(caps & 0xff));
  p.push_back(static_cast<char>((caps >> 8) & 0xff));
  p.push_back(0x2d);  // utf8mb4
  p += std::string("\x02\x00", 2);
  p.push_back(static_cast<char>((caps >> 16) & 0xff));
  p.push_back(static_cast<char>((caps >> 24) & 0xff));
  p.push_back(21);
  p += std::string(10, '\0');
  p += "ijklmnopqrst";
  p.push_back('\0');
  p += plugin + '\0';
  return packet(0, p);
}

// Accepts one client, greets it naming `greet_plugin`, answers its first
// reply with a switch to `switch_plugin`, and records every byte the client
// sends.
class ScriptedServer {
 public:
  ScriptedServer(std::string greet_plugin, std::string switch_plugin)
      : greet_plugin_(std::move(greet_plugin)), switch_plugin_(std::move(switch_plugin)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener_, 1);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~ScriptedServer() {
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  std::uint16_t port() const { return port_; }
  const std::string& received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  bool read_some(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 3000) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    received_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  void serve() {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return;
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    const std::string hello = greeting(greet_plugin_);
    if (::write(fd, hello.data(), hello.size()) < 0) return;
    if (read_some(fd)) {
      const std::string change =
          packet(2, "\xfe" + switch_plugin_ + '\0' + "abcdefghijklmnopqrst" + '\0');
      if (::write(fd, change.data(), change.size()) >= 0) {
        while (read_some(fd)) {
        }
      }
    }
    ::close(fd);
  }

  std::string greet_plugin_;
  std::string switch_plugin_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::string received_;
};

TEST(MysqlAuthentication, ClearTextPluginsAreRefused) {
  struct Case {
    const char* greet;
    const char* switch_to;
    bool client_answers;  // the greeting's plugin is one the client accepts
  };
  const Case cases[] = {
      {"mysql_clear_password", "mysql_clear_password", false},
      {"dialog", "dialog", false},
      {"mysql_native_password", "mysql_clear_password", true},
      {"mysql_native_password", "dialog", true},
  };
  for (const auto& c : cases) {
    const std::string plugin = std::string(c.greet) + " then " + c.switch_to;
    ScriptedServer server(c.greet, c.switch_to);
    ConnectionConfig config;
    config.engine = Engine::Mysql;
    config.host = "127.0.0.1";
    config.port = server.port();
    config.user = "app";
    config.password = kPassword;
    auto connection = connect(config);
    ASSERT_FALSE(connection) << plugin;
    EXPECT_TRUE(connection.error().starts_with("DriverError { ")) << connection.error();
    EXPECT_EQ(server.received().find(kPassword), std::string::npos) << plugin;
    EXPECT_EQ(server.received().find("app") != std::string::npos, c.client_answers) << plugin;
  }
}

}  // namespace
}  // namespace pelto::zuvdb
