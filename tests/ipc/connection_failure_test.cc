// Connection failures that the fake daemon cannot act out: a socket nobody
// listens on, a peer that drops the connection mid-request, and a peer that
// runs as another user.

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
#include <string>
#include <thread>

#include "ipc/client.h"
#include "run_coroutine.h"
#include "support/temp_dir.h"

namespace pelto::ipc {
namespace {

using testing::run_coroutine;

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
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace pelto::ipc
