#include "update/executable_check.h"

#include <elf.h>
#include <fcntl.h>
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
// position-independent executable: a program, where an unmarked one is a
// shared object. Nothing when it cannot be read; errno tells why.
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

// What is wrong with an ELF file's layout.
struct Fault {
  enum Kind { kNotElf, kCutShort, kSegmentOverMemory, kUnreadable };
  Kind kind;
  int error = 0;  // errno, for kUnreadable
};

Fault unreadable_fault() {
  return {Fault::kUnreadable, errno};
}

// An ELF file for this machine as its program headers lay it out.
struct Layout {
  Header header{};
  std::vector<ProgramHeader> table;
  // The first of each is the one the kernel and the loader take.
  std::optional<ProgramHeader> interpreter;
  std::optional<ProgramHeader> dynamic;
};

// Reads the header and program headers of the file open at `fd`, of `size`
// bytes: of this machine's class, byte order and machine, of type ET_EXEC or
// ET_DYN (position-independent executables and shared objects alike), with at
// least one loadable segment. The program headers, the loadable segments and
// the loader path and dynamic section that the kernel and the loader take all
// lie inside the file; no loadable segment holds more bytes in the file than
// in memory.
std::expected<Layout, Fault> read_layout(int fd, std::uint64_t size) {
  Layout layout;
  Header& h = layout.header;
  if (size < sizeof h) return std::unexpected(Fault{Fault::kNotElf, 0});
  if (!read_at(fd, 0, &h, sizeof h)) return std::unexpected(unreadable_fault());
  const bool for_here = std::memcmp(h.e_ident, ELFMAG, SELFMAG) == 0 &&
                        h.e_ident[EI_CLASS] == kClass && h.e_ident[EI_DATA] == kByteOrder &&
                        h.e_ident[EI_VERSION] == EV_CURRENT &&
                        (h.e_type == ET_EXEC || h.e_type == ET_DYN) && h.e_machine == kMachine;
  const std::uint64_t table_bytes = std::uint64_t{h.e_phnum} * sizeof(ProgramHeader);
  if (!for_here || h.e_phentsize != sizeof(ProgramHeader) || h.e_phnum == 0 ||
      table_bytes > kMaxTableBytes) {
    return std::unexpected(Fault{Fault::kNotElf, 0});
  }
  if (!inside(h.e_phoff, table_bytes, size)) return std::unexpected(Fault{Fault::kCutShort, 0});
  layout.table.resize(h.e_phnum);
  if (!read_at(fd, h.e_phoff, layout.table.data(), table_bytes)) {
    return std::unexpected(unreadable_fault());
  }

  bool loads = false;
  for (const ProgramHeader& p : layout.table) {
    const bool first = (p.p_type == PT_INTERP && !layout.interpreter) ||
                       (p.p_type == PT_DYNAMIC && !layout.dynamic);
    if (p.p_type != PT_LOAD && !first) continue;
    if (!inside(p.p_offset, p.p_filesz, size)) return std::unexpected(Fault{Fault::kCutShort, 0});
    if (p.p_type == PT_LOAD) {
      // The kernel maps the file's bytes and clears the rest up to p_memsz;
      // a segment with more in the file than in memory cannot be loaded.
      if (p.p_filesz > p.p_memsz) return std::unexpected(Fault{Fault::kSegmentOverMemory, 0});
      loads = true;
    }
    if (p.p_type == PT_INTERP) layout.interpreter = p;
    if (p.p_type == PT_DYNAMIC) layout.dynamic = p;
  }
  if (!loads) return std::unexpected(Fault{Fault::kNotElf, 0});
  return layout;
}

// Why a program laid out so is refused.
std::string program_fault(std::string_view name, const Fault& fault) {
  switch (fault.kind) {
    case Fault::kNotElf:
      return texts::not_an_executable(name);
    case Fault::kCutShort:
      return texts::executable_cut_short(name);
    case Fault::kSegmentOverMemory:
      return texts::malformed_executable(name, texts::kSegmentOverMemory);
    case Fault::kUnreadable:
      break;
  }
  return texts::executable_unreadable(name, std::strerror(fault.error));
}

// Why a program loader laid out so is none.
std::string loader_fault(const Fault& fault) {
  switch (fault.kind) {
    case Fault::kNotElf:
      return std::string(texts::kLoaderNotSharedObject);
    case Fault::kCutShort:
      return std::string(texts::kLoaderCutShort);
    case Fault::kSegmentOverMemory:
      return std::string(texts::kSegmentOverMemory);
    case Fault::kUnreadable:
      break;
  }
  return texts::loader_unreadable(std::strerror(fault.error));
}

// Whether execution can start where the header says it does: in the file's
// bytes of an executable loadable segment.
bool starts_in_code(const Layout& layout) {
  const std::uint64_t entry = layout.header.e_entry;
  return std::any_of(layout.table.begin(), layout.table.end(), [&](const ProgramHeader& p) {
    return p.p_type == PT_LOAD && (p.p_flags & PF_X) != 0 && entry >= p.p_vaddr &&
           entry - p.p_vaddr < p.p_filesz;
  });
}

// Whether the position-independent file laid out by `layout` is marked as a
// program. Nothing when it cannot be read; errno tells why.
std::optional<bool> is_program(int fd, const Layout& layout) {
  if (!layout.dynamic) return false;
  return marked_executable(fd, *layout.dynamic);
}

bool can_run(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Why the file at `path` (a regular file that can be run) cannot be the
// program loader of a program of this machine; nothing when it can: an ELF
// shared object of this machine that needs no loader itself and is no
// program, whose execution starts in its code.
std::optional<std::string> not_a_loader(const std::string& path) {
  // Never waits, should the file have turned into something else meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return texts::loader_unreadable(std::strerror(errno));
  struct stat st {};
  std::optional<std::string> why;
  if (::fstat(fd, &st) != 0) {
    why = texts::loader_unreadable(std::strerror(errno));
  } else if (!S_ISREG(st.st_mode)) {
    why = texts::kLoaderNotSharedObject;
  } else if (auto layout = read_layout(fd, static_cast<std::uint64_t>(st.st_size)); !layout) {
    why = loader_fault(layout.error());
  } else if (layout->header.e_type != ET_DYN) {
    why = texts::kLoaderNotSharedObject;
  } else if (layout->interpreter) {
    why = texts::kLoaderIsProgram;
  } else if (const auto program = is_program(fd, *layout); !program) {
    why = texts::loader_unreadable(std::strerror(errno));
  } else if (*program) {
    why = texts::kLoaderIsProgram;
  } else if (!starts_in_code(*layout)) {
    why = texts::kStartsOutsideCode;
  }
  ::close(fd);
  return why;
}

}  // namespace

std::expected<void, std::string> check_executable(std::string_view name, int fd) {
  const auto unreadable = [&](int error) {
    return std::unexpected(texts::executable_unreadable(name, std::strerror(error)));
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return unreadable(errno);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size == 0) return std::unexpected(std::string(texts::kExecutableEmpty));

  auto layout = read_layout(fd, size);
  if (!layout) return std::unexpected(program_fault(name, layout.error()));
  if (!layout->interpreter && layout->header.e_type == ET_DYN) {
    // A static program, position-independent, must be marked as one. A
    // shared library is not.
    const auto program = is_program(fd, *layout);
    if (!program) return unreadable(errno);
    if (!*program) return std::unexpected(texts::shared_library(name));
  }
  if (!starts_in_code(*layout)) {
    return std::unexpected(texts::malformed_executable(name, texts::kStartsOutsideCode));
  }
  if (!layout->interpreter) return {};

  // A path ending in its NUL, as the kernel requires.
  const ProgramHeader& interpreter = *layout->interpreter;
  if (interpreter.p_filesz < 2 || interpreter.p_filesz > PATH_MAX) {
    return std::unexpected(texts::not_an_executable(name));
  }
  std::string path(interpreter.p_filesz, '\0');
  if (!read_at(fd, interpreter.p_offset, path.data(), path.size())) return unreadable(errno);
  if (path.back() != '\0') return std::unexpected(texts::not_an_executable(name));
  path.resize(std::strlen(path.c_str()));
  // The kernel would look for a relative one from wherever the program is
  // started.
  if (!path.starts_with('/')) return std::unexpected(texts::relative_interpreter(name, path));
  if (!can_run(path)) return std::unexpected(texts::missing_interpreter(name, path));
  if (auto why = not_a_loader(path)) return std::unexpected(texts::not_a_loader(name, path, *why));
  return {};
}

}  // namespace pelto::update
