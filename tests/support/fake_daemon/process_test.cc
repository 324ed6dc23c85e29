// The fake daemon as a process, driven over its socket.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fake_daemon_process.h"

namespace pelto::testing {
namespace {

// Sends `request` (a line feed is added) and returns everything the daemon
// sends until it closes the connection.
std::string exchange(const std::filesystem::path& socket_path, const std::string& request) {
  // Each call opens its own connection, because the daemon reads one request per connection and
  // then closes it. A reply scripted as "never" would block here for good, since the read loop
  // waits for that close.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The address starts zeroed and at most one byte less than the array is copied, so the path
  // stays terminated; a longer path would be cut short and name another socket.
  std::strncpy(addr.sun_path, socket_path.c_str(), sizeof addr.sun_path - 1);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const std::string line = request + "\n";
  // MSG_NOSIGNAL turns a connection the daemon has already closed into a failed expectation
  // instead of a SIGPIPE that kills the test program.
  EXPECT_EQ(::send(fd, line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()));
  std::string reply;
  char buf[256];
  // A reply may arrive in several pieces, so reading goes on until end of file. A read error also
  // ends the loop and returns what had arrived by then.
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) reply.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return reply;
}

// The cases run in order against one daemon, and the order matters: the replies to "park" depend
// on how many times it was asked before.
TEST(FakeDaemonProcessTest, AnswersFromTheScenarioAndLogsRequests) {
  FakeDaemonProcess daemon(R"({
    "commands": {
      "list_sites": {"reply": {"ok": true, "data": {"sites": []}}},
      "status": {"raw_hex": "7bff", "no_newline": true},
      "shutdown": "close",
      "park": {"sequence": [{"reply": {"ok": false}}, {"reply": {"ok": true}}]}
    },
    "default": {"raw": "{\"ok\":false,\"error\":\"nope\"}"}
  })");
  struct Case {
    std::string request;
    std::string reply;
  };
  // The "park" rule ignores the path, so three different paths step through one sequence:
  // positions 0 and 1, then 1 again because the last reply repeats. "status" sends its two bytes
  // with no line feed, "shutdown" closes without a byte, and "mail_list" has no rule and gets the
  // default.
  const std::vector<Case> cases = {
      {R"({"cmd":"list_sites"})", "{\"ok\":true,\"data\":{\"sites\":[]}}\n"},
      {R"({"cmd":"status"})", "{\xff"},
      {R"({"cmd":"shutdown"})", ""},
      {R"({"cmd":"park","path":"/a"})", "{\"ok\":false}\n"},
      {R"({"cmd":"park","path":"/b"})", "{\"ok\":true}\n"},
      {R"({"cmd":"park","path":"/c"})", "{\"ok\":true}\n"},
      {R"({"cmd":"mail_list"})", "{\"ok\":false,\"error\":\"nope\"}\n"},
  };
  std::vector<std::string> sent;
  for (const auto& c : cases) {
    EXPECT_EQ(exchange(daemon.socket_path(), c.request), c.reply) << c.request;
    sent.push_back(c.request);
  }
  // The request answered by a bare close is in the list too, since the daemon logs a line before
  // it looks up the reply.
  EXPECT_EQ(daemon.requests(), sent);
}

// The daemon counts used replies per rule, and each case holds a rule of its own, so asking for id
// 1 doesn't advance id 2.
TEST(FakeDaemonProcessTest, AnswersByAMemberEachCaseWithItsOwnSequence) {
  FakeDaemonProcess daemon(R"({
    "commands": {
      "request_detail": {"by": "id", "cases": {
        "1": {"sequence": [{"raw": "first of 1"}, {"raw": "then 1"}]},
        "2": {"sequence": [{"raw": "first of 2"}, {"raw": "then 2"}]}},
        "otherwise": {"reply": {"ok": true, "error": null, "data": {"request_detail": null}}}}
    },
    "default": {"raw": "default"}
  })");
  // The numeric ids match the quoted case keys because a number is compared by its JSON text. Id 1
  // is asked three times and repeats its second reply, id 2 still begins with its first, id 9 has
  // no case and takes "otherwise", and "request_log" falls to the default.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"cmd":"request_detail","id":1})", "first of 1\n"},
      {R"({"cmd":"request_detail","id":2})", "first of 2\n"},
      {R"({"cmd":"request_detail","id":1})", "then 1\n"},
      {R"({"cmd":"request_detail","id":1})", "then 1\n"},
      {R"({"cmd":"request_detail","id":2})", "then 2\n"},
      {R"({"cmd":"request_detail","id":9})",
       "{\"ok\":true,\"error\":null,\"data\":{\"request_detail\":null}}\n"},
      {R"({"cmd":"request_log"})", "default\n"},
  };
  for (const auto& [request, reply] : cases) {
    EXPECT_EQ(exchange(daemon.socket_path(), request), reply) << request;
  }
}

TEST(FakeDaemonProcessTest, StopsAfterAReplyScriptedToEndIt) {
  FakeDaemonProcess daemon(R"({"commands": {
    "status": {"reply": {"ok": true}},
    "shutdown": {"reply": {"ok": true, "data": {"message": "stopping"}}, "exit": true}}})");
  EXPECT_EQ(exchange(daemon.socket_path(), R"({"cmd":"status"})"), "{\"ok\":true}\n");
  // The whole reply arrives even though it ends the daemon, which writes it and closes the
  // connection before it stops.
  EXPECT_EQ(exchange(daemon.socket_path(), R"({"cmd":"shutdown"})"),
            "{\"ok\":true,\"data\":{\"message\":\"stopping\"}}\n");
  // Gone by itself, with exit status 0 and its socket removed.
  EXPECT_EQ(daemon.wait(std::chrono::seconds(10)), 0);
  EXPECT_FALSE(std::filesystem::exists(daemon.socket_path()));
}

TEST(FakeDaemonProcessTest, PicksUpANewScenarioAndStopsCleanly) {
  FakeDaemonProcess daemon(R"({"commands": {"status": {"reply": {"ok": true}}}})");
  EXPECT_EQ(exchange(daemon.socket_path(), R"({"cmd":"status"})"), "{\"ok\":true}\n");
  // The daemon compares the file's text with what it last loaded at each request, so the next
  // exchange gets the new reply without a restart.
  daemon.set_scenario(R"({"commands": {"status": {"reply": {"ok": false}, "delay_ms": 50}}})");
  // Taken before connecting, so the measured time includes the whole scripted delay. Just the
  // lower bound is checked, so a slow machine can't fail it.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(exchange(daemon.socket_path(), R"({"cmd":"status"})"), "{\"ok\":false}\n");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  // This scenario has no "default", so the built-in reply that names the command is sent.
  EXPECT_EQ(exchange(daemon.socket_path(), R"({"cmd":"other"})"),
            "{\"ok\":false,\"error\":\"fake daemon has no reply for other\"}\n");
  EXPECT_EQ(daemon.stop(), 0);
  EXPECT_FALSE(std::filesystem::exists(daemon.socket_path()));
}

}  // namespace
}  // namespace pelto::testing
