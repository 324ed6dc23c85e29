// The update package: a gzip-compressed tar archive holding exactly one
// regular file, the new executable, at its top level.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace pelto::update {

struct PackedExecutable {
  std::string name;
  std::string bytes;
};

// Refuses absolute names, "..", links, folders, devices and every archive
// that holds anything but one regular file, and stops once the unpacked data
// would pass `max_unpacked` bytes.
std::expected<PackedExecutable, std::string> unpack_executable(std::string_view gzip_tar,
                                                               std::uint64_t max_unpacked);

}  // namespace pelto::update
