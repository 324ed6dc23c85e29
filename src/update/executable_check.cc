#include "update/executable_check.h"

#include <elf.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "update/texts.h"

namespace pelto::update {
namespace {

#if UINTPTR_MAX > 0xffffffffu
using Header = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;
using Dynamic = Elf64_Dyn;
constexpr unsigned char kClass = ELFCLASS64;
#else
using Header = Elf32_Ehdr;
using ProgramHeader = Elf32_Phdr;
using Dynamic = Elf32_Dyn;
constexpr unsigned char kClass = ELFCLASS32;
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kByteOrder = ELFDATA2MSB;
#endif

#if defined(__x86_64__)
constexpr std::uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::uint16_t kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr std::uint16_t kMachine = EM_386;
#elif defined(__arm__)
constexpr std::uint16_t kMachine = EM_ARM;
#elif defined(__riscv)
constexpr std::uint16_t kMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr std::uint16_t kMachine = EM_PPC64;
#else
#error "the ELF machine of this processor is not known here"
#endif

// The kernel loads no more program headers than this many bytes' worth; a
// dynamic section is read no further either.
constexpr std::uint64_t kMaxTableBytes = 64 * 1024;

// Whether `length` bytes at `offset` lie inside a file of `size` bytes.
bool inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

// Reads exactly `length` bytes at `offset`; errno tells why it could not.
bool read_at(int fd, std::uint64_t offset, void* out, std::size_t length) {
  auto* at = static_cast<char*>(out);
  while (length > 0) {
    const ssize_t n = ::pread(fd, at, length, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    at += n;
    offset += static_cast<std::uint64_t>(n);
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

// Whether the dynamic section `dynamic` (inside the file) marks the file as a
// position-independent executable: a static one needs no program loader.
// Nothing when it cannot be read; errno tells why.
std::optional<bool> marked_executable(int fd, const ProgramHeader& dynamic) {
  std::vector<Dynamic> entries(std::min<std::uint64_t>(dynamic.p_filesz, kMaxTableBytes) /
                               sizeof(Dynamic));
  if (!read_at(fd, dynamic.p_offset, entries.data(), entries.size() * sizeof(Dynamic)))
    return std::nullopt;
  for (const Dynamic& d : entries) {
    if (d.d_tag == DT_NULL) break;
    if (d.d_tag == DT_FLAGS_1 && (d.d_un.d_val & DF_1_PIE) != 0) return true;
  }
  return false;
}

bool can_run(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::expected<void, std::string> check_executable(std::string_view name, int fd) {
  const auto unreadable = [&] {
    return std::unexpected(texts::executable_unreadable(name, std::strerror(errno)));
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return unreadable();
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size == 0) return std::unexpected(std::string(texts::kExecutableEmpty));

  Header h{};
  if (size < sizeof h) return std::unexpected(texts::not_an_executable(name));
  if (!read_at(fd, 0, &h, sizeof h)) return unreadable();
  // Position-independent executables are of type ET_DYN.
  const bool for_here = std::memcmp(h.e_ident, ELFMAG, SELFMAG) == 0 &&
                        h.e_ident[EI_CLASS] == kClass && h.e_ident[EI_DATA] == kByteOrder &&
                        h.e_ident[EI_VERSION] == EV_CURRENT &&
                        (h.e_type == ET_EXEC || h.e_type == ET_DYN) && h.e_machine == kMachine;
  const std::uint64_t table_bytes = std::uint64_t{h.e_phnum} * sizeof(ProgramHeader);
  if (!for_here || h.e_phentsize != sizeof(ProgramHeader) || h.e_phnum == 0 ||
      table_bytes > kMaxTableBytes) {
    return std::unexpected(texts::not_an_executable(name));
  }
  if (!inside(h.e_phoff, table_bytes, size))
    return std::unexpected(texts::executable_cut_short(name));
  std::vector<ProgramHeader> table(h.e_phnum);
  if (!read_at(fd, h.e_phoff, table.data(), table_bytes)) return unreadable();

  bool loads = false;
  const ProgramHeader* interpreter = nullptr;
  const ProgramHeader* dynamic = nullptr;
  for (const ProgramHeader& p : table) {
    const bool first = (p.p_type == PT_INTERP && interpreter == nullptr) ||
                       (p.p_type == PT_DYNAMIC && dynamic == nullptr);
    if (p.p_type != PT_LOAD && !first) continue;
    if (!inside(p.p_offset, p.p_filesz, size))
      return std::unexpected(texts::executable_cut_short(name));
    // The first of each is the one the kernel and the loader take.
    if (p.p_type == PT_LOAD) loads = true;
    if (p.p_type == PT_INTERP) interpreter = &p;
    if (p.p_type == PT_DYNAMIC) dynamic = &p;
  }
  if (!loads) return std::unexpected(texts::not_an_executable(name));
  if (interpreter == nullptr) {
    // A static program: at a fixed address, or position-independent and
    // marked as an executable. A shared library is neither.
    if (h.e_type == ET_EXEC) return {};
    if (dynamic == nullptr) return std::unexpected(texts::shared_library(name));
    const auto marked = marked_executable(fd, *dynamic);
    if (!marked) return unreadable();
    if (!*marked) return std::unexpected(texts::shared_library(name));
    return {};
  }
  // A path ending in its NUL, as the kernel requires.
  if (interpreter->p_filesz < 2 || interpreter->p_filesz > PATH_MAX) {
    return std::unexpected(texts::not_an_executable(name));
  }
  std::string path(interpreter->p_filesz, '\0');
  if (!read_at(fd, interpreter->p_offset, path.data(), path.size())) return unreadable();
  if (path.back() != '\0') return std::unexpected(texts::not_an_executable(name));
  path.resize(std::strlen(path.c_str()));
  if (!can_run(path)) return std::unexpected(texts::missing_interpreter(name, path));
  return {};
}

}  // namespace pelto::update
