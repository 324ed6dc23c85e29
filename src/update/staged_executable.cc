#include "update/staged_executable.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "update/executable_check.h"
#include "update/texts.h"

namespace pelto::update {
namespace {

namespace fs = std::filesystem;

// mkstemp's six letters and digits follow this.
std::string staged_prefix(const fs::path& executable) {
  return "." + executable.filename().string() + ".update-";
}
constexpr std::size_t kUniqueChars = 6;

bool is_staged_name(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() != prefix.size() + kUniqueChars) return false;
  for (const char c : name.substr(prefix.size())) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!ok) return false;
  }
  return true;
}

std::string folder_of(const fs::path& executable) {
  const fs::path dir = executable.parent_path();
  return dir.empty() ? "." : dir.string();
}

}  // namespace

std::expected<StagedExecutable, std::string> StagedExecutable::create(const fs::path& executable) {
  std::string temp =
      (fs::path(folder_of(executable)) / (staged_prefix(executable) + "XXXXXX")).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0)
    return std::unexpected(texts::install_failed(executable.string(), std::strerror(errno)));
  // Held until the file is renamed or removed, so that no cleanup takes it
  // meanwhile. Where the file system has no such locks, cleanups cannot take
  // one either and leave every file alone.
  ::flock(fd, LOCK_EX);
  return StagedExecutable(executable, std::move(temp), fd);
}

StagedExecutable::StagedExecutable(fs::path executable, std::string temp, int fd)
    : executable_(std::move(executable)), temp_(std::move(temp)), fd_(fd) {}

StagedExecutable::StagedExecutable(StagedExecutable&& other) noexcept
    : executable_(std::move(other.executable_)),
      temp_(std::exchange(other.temp_, {})),
      fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      head_(std::move(other.head_)) {}

StagedExecutable::~StagedExecutable() {
  abandon();
}

void StagedExecutable::abandon() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temp_.empty()) ::unlink(std::exchange(temp_, {}).c_str());
}

std::unexpected<std::string> StagedExecutable::fail(int err) const {
  return std::unexpected(texts::install_failed(executable_.string(), std::strerror(err)));
}

std::expected<void, std::string> StagedExecutable::append(std::string_view bytes) {
  if (head_.size() < kExecutableHeadBytes) {
    head_.append(bytes.substr(0, kExecutableHeadBytes - head_.size()));
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    size_ += static_cast<std::uint64_t>(n);
  }
  return {};
}

std::expected<void, std::string> StagedExecutable::commit() {
  mode_t mode = 0755;
  struct stat st {};
  if (::stat(executable_.c_str(), &st) == 0) mode = (st.st_mode & 07777) | 0100;
  if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) return fail(errno);
  // Renamed while still locked; closed after.
  if (::rename(temp_.c_str(), executable_.c_str()) != 0) return fail(errno);
  temp_.clear();
  ::close(std::exchange(fd_, -1));
  // The rename itself reaches the disk.
  if (const int dfd = ::open(folder_of(executable_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

void remove_leftovers(const fs::path& executable) {
  const std::string prefix = staged_prefix(executable);
  DIR* dir = ::opendir(folder_of(executable).c_str());
  if (dir == nullptr) return;
  const int dir_fd = ::dirfd(dir);
  const uid_t me = ::geteuid();
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    if (!is_staged_name(entry->d_name, prefix)) continue;
    const int fd =
        ::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // An install still under way holds the lock on its file.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlinkat(dir_fd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace pelto::update
