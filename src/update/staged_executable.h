// The new executable on its way in: written beside the one it replaces under
// the hidden name ".<name>.update-XXXXXX", locked (flock) from before it has
// that name until it is renamed over the old one, complete. It is made without
// a name (O_TMPFILE) and then linked; where the file system refuses unnamed
// files, it is made as ".<name>.update-XXXXXX.new", locked, then renamed. A
// process that dies on the way leaves it behind; remove_leftovers clears those
// later.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace pelto::update {

class StagedExecutable {
 public:
  enum class Unnamed { kWhereSupported, kNever };
  // Creates the file beside `executable`; fails when the folder is not
  // writable. kNever takes the way of a file system without unnamed files.
  static std::expected<StagedExecutable, std::string> create(
      const std::filesystem::path& executable, Unnamed unnamed = Unnamed::kWhereSupported);

  StagedExecutable(StagedExecutable&& other) noexcept;
  StagedExecutable& operator=(StagedExecutable&&) = delete;
  StagedExecutable(const StagedExecutable&) = delete;
  StagedExecutable& operator=(const StagedExecutable&) = delete;
  // An uncommitted file is removed.
  ~StagedExecutable();

  std::expected<void, std::string> append(std::string_view bytes);
  std::uint64_t size() const { return size_; }
  // Open for reading and writing, for the checks before the commit.
  int fd() const { return fd_; }
  const std::string& path() const { return temp_; }

  // Gives the file the executable's permissions (and the owner's execute bit),
  // puts it on disk and renames it over the executable.
  std::expected<void, std::string> commit();

 private:
  StagedExecutable(std::filesystem::path executable, std::string temp, int fd);
  std::unexpected<std::string> fail(int err) const;
  void abandon();

  std::filesystem::path executable_;
  std::string temp_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// Removes what interrupted installs left beside `executable`: regular files
// named exactly like a staged file, owned by this user and not locked by an
// install still under way. Anything else in the folder is left alone.
void remove_leftovers(const std::filesystem::path& executable);

}  // namespace pelto::update
