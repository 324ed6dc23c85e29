// The update package: a gzip-compressed tar archive holding exactly one
// regular file, the new executable, at its top level.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace pelto::update {

struct PackedExecutable {
  std::string name;
  std::uint64_t size = 0;
};

// Takes the executable's bytes piece by piece, in order, as they are unpacked;
// an error ends the unpacking with it.
using UnpackSink = std::function<std::expected<void, std::string>(std::string_view)>;

// Unpacks as it reads, so that only small buffers are held, and hands the one
// file's bytes to `sink`. Refuses absolute names, "..", links, folders, devices
// and every archive that holds anything but one regular file, and stops before
// the unpacked data passes `max_unpacked` bytes. On an error, part of the file
// may have reached `sink` already.
std::expected<PackedExecutable, std::string> unpack_executable(std::string_view gzip_tar,
                                                               std::uint64_t max_unpacked,
                                                               const UnpackSink& sink);

}  // namespace pelto::update
