// Connection failures that the fake daemon cannot act out: a socket nobody
// listens on, connect failures of other kinds, a peer that drops the
// connection mid-request, a reply line that never ends, and a peer that runs
// as another user.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "ipc/client.h"
#include "run_coroutine.h"
#include "support/descriptors_exhausted.h"
#include "support/temp_dir.h"

namespace pelto::ipc {
namespace {

using testing::run_coroutine;

using testing_support::DescriptorsExhausted;
using testing_support::TempDir;

// A bound Unix socket; listening when `listen_too`.
int bound_socket(const std::filesystem::path& path, bool listen_too) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
  if (listen_too && ::listen(fd, 16) != 0) return -1;
  return fd;
}

std::string outcome(const std::expected<Response, IpcError>& response) {
  return response ? "response" : response.error().to_string();
}

TEST(ConnectionFailureTest, NobodyListening) {
  TempDir dir;
  const auto path = dir.path() / "peltod.sock";
  const int fd = bound_socket(path, /*listen_too=*/false);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(outcome(run_coroutine(ipc_request(path, cmd::Status{}))),
            "io: Connection refused (os error 111)");
  EXPECT_FALSE(run_coroutine(daemon_ping(path)));
  ::close(fd);
}

// Only a missing socket or a refused connection means that nothing runs
// there; any other failure to connect is an error with its reason.
TEST(ConnectionFailureTest, OnlyAMissingOrRefusingSocketMeansNotRunning) {
  TempDir dir;
  const auto refusing = dir.path() / "refusing.sock";
  const int fd = bound_socket(refusing, /*listen_too=*/false);
  ASSERT_GE(fd, 0);
  const auto file = dir.path() / "run";
  std::ofstream(file) << "a file where the socket's folder should be";
  struct Case {
    const char* name;
    std::filesystem::path socket;
    bool exhausted;  // no file descriptor left
    std::string live;
  };
  const Case cases[] = {
      {"missing", dir.path() / "missing.sock", false, "false"},
      {"refusing", refusing, false, "false"},
      {"under a file", file / "peltod.sock", false, "io: Not a directory (os error 20)"},
      {"too long", dir.path() / std::string(kMaxSocketPath, 's'), false,
       "io: path must be shorter than SUN_LEN"},
      {"no descriptor left", dir.path() / "missing.sock", true,
       "io: Too many open files (os error 24)"},
  };
  asio::io_context io(1);
  (void)run_coroutine(io, daemon_ping(refusing));  // the event loop's own descriptors
  for (const auto& c : cases) {
    std::optional<DescriptorsExhausted> full;
    if (c.exhausted) full.emplace();
    const auto live = run_coroutine(io, daemon_liveness(c.socket));
    const bool ping = run_coroutine(io, daemon_ping(c.socket));
    full.reset();
    EXPECT_EQ(live ? (*live ? "true" : "false") : live.error().to_string(), c.live) << c.name;
    if (!live) {
      EXPECT_FALSE(live.error().is_foreign_peer()) << c.name;
    }
    EXPECT_FALSE(ping) << c.name;  // the bare ping has no failure: nothing answers
  }
  ::close(fd);
}

// The peer answers with a line longer than the bound: the client stops
// reading at the bound and says why, instead of growing without end. The peer
// sends 1 MiB past the bound and then ends the line's stream, so that a client
// without the bound fails here at once (its reply is no JSON) instead of
// reading on for as long as a peer would send.
TEST(ConnectionFailureTest, AReplyLineOverTheBoundIsRefused) {
  constexpr std::size_t kBound = std::size_t{64} * 1024 * 1024;
  EXPECT_EQ(kMaxReplyLine, kBound);
  TempDir dir;
  const auto path = dir.path() / "peltod.sock";
  const int listener = bound_socket(path, /*listen_too=*/true);
  ASSERT_GE(listener, 0);
  std::size_t sent = 0;
  std::thread peer([listener, &sent] {
    const int conn = ::accept(listener, nullptr, nullptr);
    const std::string chunk(std::size_t{1} << 16, 'x');
    for (ssize_t n; sent < kBound + (std::size_t{1} << 20) &&
                    (n = ::send(conn, chunk.data(), chunk.size(), MSG_NOSIGNAL)) > 0;) {
      sent += static_cast<std::size_t>(n);
    }
    ::close(conn);
  });
  EXPECT_EQ(outcome(run_coroutine(ipc_request(path, cmd::Status{}))),
            "io: reply line longer than 67108864 bytes");
  peer.join();  // the client closed the connection (or the peer sent all it would)
  EXPECT_GT(sent, kMaxReplyLine);
  ::close(listener);
}

// The peer takes the connection, lets the request arrive and closes without
// reading it: the reply read fails.
TEST(ConnectionFailureTest, ConnectionResetWhileWaitingForTheReply) {
  TempDir dir;
  const auto path = dir.path() / "peltod.sock";
  const int listener = bound_socket(path, /*listen_too=*/true);
  ASSERT_GE(listener, 0);
  std::thread peer([listener] {
    const int conn = ::accept(listener, nullptr, nullptr);
    pollfd p{conn, POLLIN, 0};
    ::poll(&p, 1, 10000);
    ::close(conn);
  });
  EXPECT_EQ(outcome(run_coroutine(ipc_request(path, cmd::Status{}))),
            "io: Connection reset by peer (os error 104)");
  peer.join();
  ::close(listener);
}

// The peer stops reading while a large request is being written. The write
// fails with an error value; the process is not ended by a signal.
TEST(ConnectionFailureTest, WriteToAPeerThatStoppedReading) {
  TempDir dir;
  const auto path = dir.path() / "peltod.sock";
  const int listener = bound_socket(path, /*listen_too=*/true);
  ASSERT_GE(listener, 0);
  std::thread peer([listener] {
    const int conn = ::accept(listener, nullptr, nullptr);
    ::shutdown(conn, SHUT_RD);
    ::close(conn);
  });
  const Request huge = cmd::Park{std::string(8 << 20, 'p')};
  const std::string result = outcome(run_coroutine(ipc_request(path, huge)));
  EXPECT_TRUE(result == "io: Broken pipe (os error 32)" ||
              result == "io: Connection reset by peer (os error 104)")
      << result;
  peer.join();
  ::close(listener);
}

// A process of another user listening where the daemon should be is refused
// before anything is sent to it.
TEST(ConnectionFailureTest, PeerOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  const auto path = dir.path() / "peltod.sock";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
    const int listener = bound_socket(path, /*listen_too=*/true);
    if (listener < 0) ::_exit(2);
    char one = 1;
    if (::write(ready[1], &one, 1) != 1) ::_exit(3);
    // The request, then the two liveness checks.
    ssize_t total = 0;
    for (int i = 0; i < 3; ++i) {
      const int conn = ::accept(listener, nullptr, nullptr);
      char buf[256];
      for (ssize_t n; (n = ::read(conn, buf, sizeof buf)) > 0;) total += n;
      ::close(conn);
    }
    ::_exit(total == 0 ? 0 : 4);  // nothing may have been sent
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(outcome(run_coroutine(ipc_request(path, cmd::Status{}))),
            "io: daemon socket is owned by another user (uid 65534)");
  // The liveness check refuses it alike: it is not our daemon.
  EXPECT_FALSE(run_coroutine(daemon_ping(path)));
  const auto live = run_coroutine(daemon_liveness(path));
  ASSERT_FALSE(live.has_value());
  EXPECT_EQ(live.error().to_string(), "io: daemon socket is owned by another user (uid 65534)");
  EXPECT_TRUE(live.error().is_foreign_peer());
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace pelto::ipc
