#include "update/archive.h"

#include <zlib.h>

#include <algorithm>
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
// Pax and long-name records are held whole; real ones are a few hundred bytes.
constexpr std::uint64_t kMaxHeaderData = 64 * 1024;
constexpr std::size_t kPiece = 64 * 1024;

// The tar stream inside the gzip data, inflated piece by piece into small
// buffers and counted against the limit before it passes it.
class TarStream {
 public:
  TarStream(std::string_view gzip, std::uint64_t max) : max_(max), scratch_(kPiece, '\0') {
    ready_ = inflateInit2(&zs_, 16 + MAX_WBITS) == Z_OK;
    zs_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.data()));
    zs_.avail_in = static_cast<uInt>(gzip.size());
  }
  ~TarStream() {
    if (ready_) inflateEnd(&zs_);
  }
  TarStream(const TarStream&) = delete;
  TarStream& operator=(const TarStream&) = delete;

  // Fills `out` whole; data that ends first is no archive.
  std::expected<void, std::string> read(char* out, std::size_t n) {
    while (n > 0) {
      auto got = inflate_some(out, n);
      if (!got) return std::unexpected(got.error());
      if (*got == 0) return std::unexpected(std::string(texts::kBadArchive));
      out += *got;
      n -= *got;
    }
    return {};
  }

  // The next `n` bytes, handed to `sink` piece by piece.
  std::expected<void, std::string> copy(std::uint64_t n, const UnpackSink& sink) {
    while (n > 0) {
      const std::size_t piece = std::min<std::uint64_t>(n, kPiece);
      if (auto ok = read(scratch_.data(), piece); !ok) return ok;
      if (auto ok = sink(std::string_view(scratch_.data(), piece)); !ok) return ok;
      n -= piece;
    }
    return {};
  }

  std::expected<void, std::string> skip(std::uint64_t n) {
    return copy(n, [](std::string_view) -> std::expected<void, std::string> { return {}; });
  }

  // Reads what follows the archive's end; the gzip data must end with it.
  std::expected<void, std::string> finish() {
    while (true) {
      auto got = inflate_some(scratch_.data(), scratch_.size());
      if (!got) return std::unexpected(got.error());
      if (*got == 0) break;
    }
    if (zs_.avail_in != 0) return std::unexpected(std::string(texts::kBadArchive));
    return {};
  }

 private:
  // Up to `n` bytes; none once the gzip data has ended.
  std::expected<std::size_t, std::string> inflate_some(char* out, std::size_t n) {
    if (!ready_) return std::unexpected(std::string(texts::kBadArchive));
    if (ended_) return 0;
    // One byte past the limit is room enough to tell that it was passed.
    const std::uint64_t room = max_ - total_;
    const std::size_t want = room < n ? static_cast<std::size_t>(room) + 1 : n;
    zs_.next_out = reinterpret_cast<Bytef*>(out);
    zs_.avail_out = static_cast<uInt>(want);
    while (true) {
      const int rc = inflate(&zs_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        ended_ = true;
        break;
      }
      // Anything else is damaged or cut-off data.
      if (rc != Z_OK) return std::unexpected(std::string(texts::kBadArchive));
      if (zs_.avail_out != want) break;
    }
    const std::size_t got = want - zs_.avail_out;
    total_ += got;
    if (total_ > max_) return std::unexpected(std::string(texts::kArchiveTooLarge));
    return got;
  }

  z_stream zs_{};
  bool ready_ = false;
  bool ended_ = false;
  std::uint64_t total_ = 0;
  std::uint64_t max_;
  std::string scratch_;
};

// A pax or long-name record, held whole.
std::expected<std::string, std::string> read_record(TarStream& tar, std::uint64_t size) {
  if (size > kMaxHeaderData) return std::unexpected(std::string(texts::kArchiveHeaderTooLarge));
  std::string data(size, '\0');
  if (auto ok = tar.read(data.data(), data.size()); !ok) return std::unexpected(ok.error());
  return data;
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
                                                               std::uint64_t max_unpacked,
                                                               const UnpackSink& sink) {
  TarStream tar(gzip_tar, max_unpacked);
  std::optional<PackedExecutable> found;
  std::optional<std::string> long_name;
  std::string block(kBlock, '\0');
  while (true) {
    if (auto ok = tar.read(block.data(), kBlock); !ok) return std::unexpected(ok.error());
    const std::string_view header = block;
    if (header.find_first_not_of('\0') == std::string_view::npos) break;  // the archive's end
    if (!checksum_ok(header)) return std::unexpected(std::string(texts::kBadArchive));
    const auto size = octal(field(header, kSize));
    if (!size) return std::unexpected(std::string(texts::kBadArchive));
    const std::uint64_t padding = (kBlock - *size % kBlock) % kBlock;

    const char type = header[kTypeFlag];
    std::string name(c_string(field(header, kName)));
    if (field(header, kMagic) == "ustar") {
      const std::string prefix(c_string(field(header, kPrefix)));
      if (!prefix.empty()) name = prefix + "/" + name;
    }
    if (long_name) name = *std::exchange(long_name, std::nullopt);

    switch (type) {
      case 'x': {  // extended header of the next entry
        auto data = read_record(tar, *size);
        if (!data) return std::unexpected(data.error());
        auto path = pax_path(*data);
        if (!path) return std::unexpected(path.error());
        long_name = std::move(*path);
        break;
      }
      case 'L': {  // long name of the next entry
        auto data = read_record(tar, *size);
        if (!data) return std::unexpected(data.error());
        long_name = std::string(c_string(*data));
        break;
      }
      case 'g':  // global extended header: attributes only
        if (auto ok = tar.skip(*size); !ok) return std::unexpected(ok.error());
        break;
      case '0':
      case '\0':
      case '7': {
        auto plain = entry_name(name);
        if (!plain) return std::unexpected(plain.error());
        if (found) return std::unexpected(std::string(texts::kArchiveMoreThanOne));
        found = PackedExecutable{*plain, *size};
        if (auto ok = tar.copy(*size, sink); !ok) return std::unexpected(ok.error());
        break;
      }
      case '1':
      case '2':
      case 'K':
        return std::unexpected(std::string(texts::kArchiveLink));
      default:
        return std::unexpected(texts::archive_not_a_file(name));
    }
    if (auto ok = tar.skip(padding); !ok) return std::unexpected(ok.error());
  }
  if (auto ok = tar.finish(); !ok) return std::unexpected(ok.error());
  if (!found) return std::unexpected(std::string(texts::kArchiveEmpty));
  return std::move(*found);
}

}  // namespace pelto::update
