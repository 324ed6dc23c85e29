// Only a non-empty ELF executable for this machine passes: anything else could
// not be started by the relaunch after the install.
#include "update/executable_check.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <functional>

#include "update/update_fixture.h"

namespace pelto::update {
namespace {

using test::elf_header;

// This program's own header with one change.
std::string edited(const std::function<void(std::string&)>& edit) {
  std::string head = elf_header();
  edit(head);
  return head;
}

void put16(std::string& head, std::size_t at, std::uint16_t v) {
  head[at] = static_cast<char>(v & 0xff);
  head[at + 1] = static_cast<char>(v >> 8);
}

TEST(CheckExecutable, TakesOnlyAnExecutableForThisMachine) {
  EXPECT_TRUE(check_executable("pelto-gui", elf_header(), 12345).has_value());
  // A position-dependent executable as well as a position-independent one.
  EXPECT_TRUE(
      check_executable("pelto-gui", edited([](std::string& h) { put16(h, 16, ET_EXEC); }), 12345)
          .has_value());

  const std::string not_elf =
      "the update package's pelto-gui is not an ELF executable for this machine";
  struct Case {
    const char* what;
    std::string head;
    std::uint64_t size;
    std::string error;
  };
  const Case cases[] = {
      {"empty", "", 0, "the update package's executable is empty"},
      {"a script", "#!/bin/sh\nexec true\n", 20, not_elf},
      {"shorter than a header", elf_header().substr(0, 20), 20, not_elf},
      {"no ELF magic", edited([](std::string& h) { h[1] = 'X'; }), 12345, not_elf},
      {"the other word size", edited([](std::string& h) {
         h[EI_CLASS] = h[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64;
       }),
       12345, not_elf},
      {"the other byte order", edited([](std::string& h) {
         h[EI_DATA] = h[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
       }),
       12345, not_elf},
      {"an object file", edited([](std::string& h) { put16(h, 16, ET_REL); }), 12345, not_elf},
      {"a core dump", edited([](std::string& h) { put16(h, 16, ET_CORE); }), 12345, not_elf},
      {"another machine", edited([](std::string& h) {
         put16(h, 18, static_cast<unsigned char>(h[18]) == EM_X86_64 ? EM_AARCH64 : EM_X86_64);
       }),
       12345, not_elf},
  };
  for (const auto& c : cases) {
    const auto r = check_executable("pelto-gui", c.head, c.size);
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_EQ(r.error(), c.error) << c.what;
  }
}

}  // namespace
}  // namespace pelto::update
