#include "update/executable_check.h"

#include <elf.h>

#include <cstring>

#include "update/texts.h"

namespace pelto::update {
namespace {

#if UINTPTR_MAX > 0xffffffffu
using Header = Elf64_Ehdr;
constexpr unsigned char kClass = ELFCLASS64;
#else
using Header = Elf32_Ehdr;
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

static_assert(sizeof(Header) <= kExecutableHeadBytes);

}  // namespace

std::expected<void, std::string> check_executable(std::string_view name, std::string_view head,
                                                  std::uint64_t size) {
  if (size == 0) return std::unexpected(std::string(texts::kExecutableEmpty));
  Header h{};
  if (head.size() < sizeof h) return std::unexpected(texts::not_an_executable(name));
  std::memcpy(&h, head.data(), sizeof h);
  // Position-independent executables are of type ET_DYN.
  const bool ok = std::memcmp(h.e_ident, ELFMAG, SELFMAG) == 0 && h.e_ident[EI_CLASS] == kClass &&
                  h.e_ident[EI_DATA] == kByteOrder && h.e_ident[EI_VERSION] == EV_CURRENT &&
                  (h.e_type == ET_EXEC || h.e_type == ET_DYN) && h.e_machine == kMachine;
  if (!ok) return std::unexpected(texts::not_an_executable(name));
  return {};
}

}  // namespace pelto::update
