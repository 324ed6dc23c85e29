#include "update/staged_executable.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "update/texts.h"

namespace pelto::update {
namespace {

namespace fs = std::filesystem;

// Six letters and digits follow this, as mkstemp makes them.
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

// Puts a file at `prefix` and six letters or digits, a name not taken yet,
// with `place` (which sets errno and fails with EEXIST where the name is
// taken); nothing when it cannot, with errno telling why.
std::optional<std::string> give_name(const std::string& prefix,
                                     const std::function<bool(const std::string&)>& place) {
  static constexpr std::string_view kChars =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[kUniqueChars];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      return std::nullopt;
    }
    std::string path = prefix;
    for (const unsigned char r : random) path += kChars[r % kChars.size()];
    if (place(path)) return path;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// Renames `from` to `to` unless `to` is there.
bool rename_if_free(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  // A file system without the flag: the name is looked at first.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return errno == ENOENT && ::rename(from.c_str(), to.c_str()) == 0;
}

// Ends the name a file has from its creation until it is locked, a name that
// remove_leftovers never takes.
constexpr std::string_view kUnlockedSuffix = ".new";

}  // namespace

std::expected<StagedExecutable, std::string> StagedExecutable::create(const fs::path& executable,
                                                                      Unnamed unnamed) {
  const std::string folder = folder_of(executable);
  const std::string prefix = (fs::path(folder) / staged_prefix(executable)).string();
  // The file is locked before it has a name that a cleanup (in this process
  // or another) would take, and stays locked until it is renamed over the
  // executable or removed. Where the file system has no such locks, cleanups
  // cannot take one either and leave every file alone.
  if (unnamed == Unnamed::kWhereSupported) {
    if (const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); fd >= 0) {
      ::flock(fd, LOCK_EX);
      const std::string proc_path = "/proc/self/fd/" + std::to_string(fd);
      const auto named = give_name(prefix, [&](const std::string& path) {
        return ::linkat(AT_FDCWD, proc_path.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) ==
               0;
      });
      if (named) return StagedExecutable(executable, *named, fd);
      ::close(fd);
    }
  }
  // Without unnamed files: made under a name no cleanup takes, locked, then
  // given its own.
  std::string unlocked = prefix + "XXXXXX" + std::string(kUnlockedSuffix);
  const int fd = ::mkostemps(unlocked.data(), static_cast<int>(kUnlockedSuffix.size()), O_CLOEXEC);
  if (fd < 0) {
    return std::unexpected(texts::install_failed(executable.string(), std::strerror(errno)));
  }
  ::flock(fd, LOCK_EX);
  auto named =
      give_name(prefix, [&](const std::string& path) { return rename_if_free(unlocked, path); });
  if (!named) {
    const int err = errno;
    ::unlink(unlocked.c_str());
    ::close(fd);
    return std::unexpected(texts::install_failed(executable.string(), std::strerror(err)));
  }
  return StagedExecutable(executable, std::move(*named), fd);
}

StagedExecutable::StagedExecutable(fs::path executable, std::string temp, int fd)
    : executable_(std::move(executable)), temp_(std::move(temp)), fd_(fd) {}

StagedExecutable::StagedExecutable(StagedExecutable&& other) noexcept
    : executable_(std::move(other.executable_)),
      temp_(std::exchange(other.temp_, {})),
      fd_(std::exchange(other.fd_, -1)),
      size_(other.size_) {}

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
