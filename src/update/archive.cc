#include "update/archive.h"

#include <zlib.h>

#include <charconv>
#include <optional>
#include <utility>

#include "update/texts.h"

namespace pelto::update {
namespace {

constexpr std::size_t kBlock = 512;

// A field of a tar header block: where it starts and how long it is.
struct Field {
  std::size_t offset;
  std::size_t length;
};

// The header fields read here (POSIX ustar).
constexpr Field kName{0, 100};
constexpr Field kSize{124, 12};
constexpr Field kChecksum{148, 8};
constexpr std::size_t kTypeFlag = 156;
constexpr Field kMagic{257, 5};  // "ustar"
constexpr Field kPrefix{345, 155};

std::string_view field(std::string_view header, Field f) {
  return header.substr(f.offset, f.length);
}

std::expected<std::string, std::string> gunzip(std::string_view in, std::uint64_t max) {
  z_stream zs{};
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK)
    return std::unexpected(std::string(texts::kBadArchive));
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  std::string out;
  char buf[64 * 1024];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buf, sizeof buf - zs.avail_out);
    if (out.size() > max) {
      inflateEnd(&zs);
      return std::unexpected(std::string(texts::kArchiveTooLarge));
    }
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) break;  // truncated
  }
  const bool complete = rc == Z_STREAM_END && zs.avail_in == 0;
  inflateEnd(&zs);
  if (!complete) return std::unexpected(std::string(texts::kBadArchive));
  return out;
}

std::optional<std::uint64_t> octal(std::string_view field) {
  while (!field.empty() && (field.front() == ' ')) field.remove_prefix(1);
  const auto end = field.find_first_of(std::string_view("\0 ", 2));
  if (end != std::string_view::npos) field = field.substr(0, end);
  if (field.empty()) return 0;
  std::uint64_t v = 0;
  const auto [p, ec] = std::from_chars(field.data(), field.data() + field.size(), v, 8);
  if (ec != std::errc() || p != field.data() + field.size()) return std::nullopt;
  return v;
}

std::string_view c_string(std::string_view field) {
  const auto nul = field.find('\0');
  return nul == std::string_view::npos ? field : field.substr(0, nul);
}

bool checksum_ok(std::string_view header) {
  const auto stored = octal(field(header, kChecksum));
  if (!stored) return false;
  // The checksum field itself counts as spaces.
  const auto in_checksum = [](std::size_t i) {
    return i >= kChecksum.offset && i < kChecksum.offset + kChecksum.length;
  };
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < kBlock; ++i) {
    sum += in_checksum(i) ? std::uint64_t{' '} : static_cast<unsigned char>(header[i]);
  }
  return sum == *stored;
}

// The path of a pax extended header's "path" record, if it has one; a
// "linkpath" record or a "size" record (which could hide data) is refused.
std::expected<std::optional<std::string>, std::string> pax_path(std::string_view data) {
  std::optional<std::string> path;
  while (!data.empty()) {
    const auto space = data.find(' ');
    std::size_t len = 0;
    if (space == std::string_view::npos ||
        std::from_chars(data.data(), data.data() + space, len).ec != std::errc() ||
        len <= space + 1 || len > data.size() || data[len - 1] != '\n') {
      return std::unexpected(std::string(texts::kBadArchive));
    }
    const std::string_view record = data.substr(space + 1, len - space - 2);
    const auto eq = record.find('=');
    if (eq == std::string_view::npos) return std::unexpected(std::string(texts::kBadArchive));
    const auto key = record.substr(0, eq);
    if (key == "path") path = std::string(record.substr(eq + 1));
    if (key == "linkpath") return std::unexpected(std::string(texts::kArchiveLink));
    if (key == "size") return std::unexpected(std::string(texts::kBadArchive));
    data.remove_prefix(len);
  }
  return path;
}

// The plain file name an entry may have: one component, no "..".
std::expected<std::string, std::string> entry_name(std::string name) {
  if (name.starts_with('/')) return std::unexpected(texts::archive_unsafe_path(name));
  std::string_view rest = name;
  while (rest.starts_with("./")) rest.remove_prefix(2);
  if (rest.empty() || rest == "." || rest == ".." || rest.find('/') != std::string_view::npos ||
      name.find("..") != std::string::npos) {
    return std::unexpected(texts::archive_unsafe_path(name));
  }
  return std::string(rest);
}

}  // namespace

std::expected<PackedExecutable, std::string> unpack_executable(std::string_view gzip_tar,
                                                               std::uint64_t max_unpacked) {
  auto tar_bytes = gunzip(gzip_tar, max_unpacked);
  if (!tar_bytes) return std::unexpected(tar_bytes.error());
  std::string_view tar = *tar_bytes;

  std::optional<PackedExecutable> found;
  std::optional<std::string> long_name;
  std::size_t pos = 0;
  bool ended = false;
  while (pos + kBlock <= tar.size()) {
    const std::string_view header = tar.substr(pos, kBlock);
    if (header.find_first_not_of('\0') == std::string_view::npos) {
      ended = true;
      break;
    }
    if (!checksum_ok(header)) return std::unexpected(std::string(texts::kBadArchive));
    const auto size = octal(field(header, kSize));
    if (!size) return std::unexpected(std::string(texts::kBadArchive));
    const std::size_t data_at = pos + kBlock;
    if (*size > tar.size() - data_at) return std::unexpected(std::string(texts::kBadArchive));
    const std::string_view data = tar.substr(data_at, *size);
    pos = data_at + (*size + kBlock - 1) / kBlock * kBlock;

    const char type = header[kTypeFlag];
    std::string name(c_string(field(header, kName)));
    if (field(header, kMagic) == "ustar") {
      const std::string prefix(c_string(field(header, kPrefix)));
      if (!prefix.empty()) name = prefix + "/" + name;
    }
    if (long_name) name = *std::exchange(long_name, std::nullopt);

    switch (type) {
      case 'x': {  // extended header of the next entry
        auto path = pax_path(data);
        if (!path) return std::unexpected(path.error());
        long_name = std::move(*path);
        continue;
      }
      case 'L':  // long name of the next entry
        long_name = std::string(c_string(data));
        continue;
      case 'g':  // global extended header: attributes only
        continue;
      case '0':
      case '\0':
      case '7':
        break;
      case '1':
      case '2':
      case 'K':
        return std::unexpected(std::string(texts::kArchiveLink));
      default:
        return std::unexpected(texts::archive_not_a_file(name));
    }
    auto plain = entry_name(name);
    if (!plain) return std::unexpected(plain.error());
    if (found) return std::unexpected(std::string(texts::kArchiveMoreThanOne));
    found = PackedExecutable{*plain, std::string(data)};
  }
  if (!ended) return std::unexpected(std::string(texts::kBadArchive));
  if (!found) return std::unexpected(std::string(texts::kArchiveEmpty));
  return std::move(*found);
}

}  // namespace pelto::update
