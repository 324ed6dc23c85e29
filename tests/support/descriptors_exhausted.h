#pragma once

// A process out of file descriptors, for the life of the object: the limit is
// lowered to just above the highest descriptor open now and every free one
// below it is taken, so that the next descriptor the process asks for (a
// socket, a file) fails with EMFILE. Afterwards the descriptors are closed
// and the limit restored.
//
//   { DescriptorsExhausted full; EXPECT_EQ(::socket(AF_UNIX, SOCK_STREAM, 0), -1); }
//
// Take whatever the code under test sets up once (a runtime's event loop)
// before, so that only the call being tested meets the limit.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace pelto::testing_support {

class DescriptorsExhausted {
 public:
  DescriptorsExhausted() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    const int seed = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (seed >= 0) held_.push_back(seed);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(highest_open() + 1);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
    for (;;) {
      const int fd = ::fcntl(seed, F_DUPFD_CLOEXEC, 0);
      if (fd < 0) break;
      held_.push_back(fd);
    }
  }
  ~DescriptorsExhausted() {
    for (const int fd : held_) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }
  DescriptorsExhausted(const DescriptorsExhausted&) = delete;
  DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

 private:
  static int highest_open() {
    int highest = 2;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      const int fd = std::atoi(entry.path().filename().c_str());
      if (fd > highest && ::fcntl(fd, F_GETFD) >= 0) highest = fd;
    }
    return highest;
  }

  rlimit saved_{};
  std::vector<int> held_;
};

}  // namespace pelto::testing_support
