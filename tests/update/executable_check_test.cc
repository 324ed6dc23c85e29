// Only a program this machine can start passes: anything else could not be
// started by the relaunch after the install.
#include "update/executable_check.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "support/temp_dir.h"
#include "update/update_fixture.h"

namespace pelto::update {
namespace {

using test::read_file;
using test::real_program;
using test::shared_library;

// Checks `bytes` as an open file, as the install checks the file it wrote.
std::expected<void, std::string> check(std::string_view bytes) {
  // A file in memory with no path, so the check gets nothing but the descriptor and a name for its
  // messages. After the write the offset stands at the end, not at the start.
  const int fd = ::memfd_create("pelto-gui", MFD_CLOEXEC);
  // EXPECT, because ASSERT returns from the function without a value and so does not compile in
  // one that returns something.
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  auto result = check_executable("pelto-gui", fd);
  ::close(fd);
  return result;
}

ElfW(Ehdr) header_of(const std::string& program) {
  ElfW(Ehdr) h;
  // Copied out because a string's bytes need not be aligned for the header struct. The program
  // must hold at least sizeof h bytes.
  std::memcpy(&h, program.data(), sizeof h);
  return h;
}

// Calls `edit` on each program header of `type` in the real program.
std::string with_headers(std::uint32_t type, const std::function<void(ElfW(Phdr) &)>& edit) {
  return test::with_headers(real_program(), type, edit);
}

// The real program naming `loader` as its program loader (interpreter).
std::string with_loader(const std::string& loader) {
  return test::with_loader(real_program(), loader);
}

// The same message stands for a loader that is absent, one that is a folder and one without
// execute permission.
std::string missing(const std::string& loader) {
  return "the update package's pelto-gui needs the program loader " + loader +
         ", which this machine does not have";
}

std::string not_a_loader(const std::string& loader, std::string_view why) {
  return "the update package's pelto-gui names " + loader + " as its program loader, which " +
         std::string(why);
}

// The real program with one change.
std::string edited(const std::function<void(std::string&)>& edit) {
  // A fresh copy per call, so an edit in one case cannot reach the next.
  std::string program = real_program();
  edit(program);
  return program;
}

// Writes the low byte first, the order of little-endian ELF files: ET_EXEC, 2, becomes 02 00. The
// fixed offsets used with it are 16 for e_type and 18 for e_machine, right after the 16
// identification bytes. Both bytes must lie inside the string.
void put16(std::string& head, std::size_t at, std::uint16_t v) {
  head[at] = static_cast<char>(v & 0xff);
  head[at + 1] = static_cast<char>(v >> 8);
}

TEST(CheckExecutable, TakesOnlyAnExecutableForThisMachine) {
  struct Good {
    const char* what;
    std::string program;
  };
  // Bytes after the last part of the program are allowed, and a static program names no loader, so
  // none has to be found for it.
  const Good good[] = {
      {"a position-independent program", real_program()},
      {"a position-dependent one", edited([](std::string& p) { put16(p, 16, ET_EXEC); })},
      {"with more after its end", test::elf_program(std::string(10000, 'x'))},
      {"a static position-independent program", read_file("/sbin/ldconfig")},
      {"its loader under another name", with_loader(test::loader_of(real_program()))},
  };
  for (const auto& g : good) {
    const auto r = check(g.program);
    EXPECT_TRUE(r.has_value()) << g.what << ": " << r.error();
  }

  // These texts tell the refusals apart: a header that does not suit, a part outside the file,
  // sizes that contradict each other, an entry point in no executable segment.
  const std::string not_elf =
      "the update package's pelto-gui is not an ELF executable for this machine";
  const std::string cut_short =
      "the update package's pelto-gui is cut short: a part of the program lies past its end";
  const std::string segment_over_memory =
      "the update package's pelto-gui has a segment with more bytes in the file than in memory";
  const std::string starts_outside =
      "the update package's pelto-gui starts outside its executable segments";
  // A segment may take more memory than file bytes, the rest being filled with zeros, but not
  // less. One with no file bytes is left alone, as 0 - 1 would wrap to a huge size and pass.
  const auto shrink_in_memory = [](ElfW(Phdr) & p) {
    if (p.p_filesz > 0) p.p_memsz = p.p_filesz - 1;
  };
  const std::string program = real_program();
  const ElfW(Ehdr) h = header_of(program);
  // A shared library that may be run, as a loader may.
  const testing_support::TempDir dir;
  // It must exist and be executable, or the loader would count as missing before its contents are
  // looked at.
  const std::string runnable_library = dir.file("libz.so");
  test::write_file(runnable_library, shared_library());
  ::chmod(runnable_library.c_str(), 0755);
  // The real loader's path without its leading slash.
  const std::string relative_loader = test::loader_of(program).substr(1);
  struct Case {
    const char* what;
    std::string file;
    std::string error;
  };
  // The expected text also fixes which rule speaks first: /etc/passwd is no ELF file either, but
  // as a loader it is refused for lacking execute permission.
  const Case cases[] = {
      {"empty", "", "the update package's executable is empty"},
      {"a script", "#!/bin/sh\nexec true\n", not_elf},
      {"shorter than a header", program.substr(0, 20), not_elf},
      {"no ELF magic", edited([](std::string& p) { p[1] = 'X'; }), not_elf},
      {"the other word size", edited([](std::string& p) {
         // Flipping gives the wrong class on 32-bit and 64-bit builds alike.
         p[EI_CLASS] = p[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64;
       }),
       not_elf},
      {"the other byte order", edited([](std::string& p) {
         p[EI_DATA] = p[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
       }),
       not_elf},
      {"an object file", edited([](std::string& p) { put16(p, 16, ET_REL); }), not_elf},
      {"a core dump", edited([](std::string& p) { put16(p, 16, ET_CORE); }), not_elf},
      {"another machine", edited([](std::string& p) {
         // The low byte is enough to tell: EM_X86_64 is 62 and EM_AARCH64 is 183, both below 256.
         // The cast matters because 183 in a signed char would read as -73.
         put16(p, 18, static_cast<unsigned char>(p[18]) == EM_X86_64 ? EM_AARCH64 : EM_X86_64);
       }),
       not_elf},
      // What a header alone cannot tell.
      {"the header alone", program.substr(0, sizeof h), cut_short},
      {"the first 4 KiB", program.substr(0, 4096), cut_short},
      {"program headers past the end", edited([&](std::string& p) {
         ElfW(Ehdr) moved = h;
         // Room for one header is left, so the table starts inside the file and its second header
         // lies past the end.
         moved.e_phoff = p.size() - sizeof(ElfW(Phdr));
         std::memcpy(p.data(), &moved, sizeof moved);
       }),
       cut_short},
      {"program headers of another size", edited([](std::string& p) {
         // The table is refused for its entry size alone, 64 instead of 56 on a 64-bit build.
         put16(p, offsetof(ElfW(Ehdr), e_phentsize), sizeof(ElfW(Phdr)) + 8);
       }),
       not_elf},
      {"no program headers",
       edited([](std::string& p) { put16(p, offsetof(ElfW(Ehdr), e_phnum), 0); }), not_elf},
      {"nothing to load", with_headers(PT_LOAD, [](ElfW(Phdr) & p) { p.p_type = PT_NULL; }),
       not_elf},
      {"a segment past the end",
       with_headers(PT_LOAD, [&](ElfW(Phdr) & p) { p.p_filesz = program.size() - p.p_offset + 1; }),
       cut_short},
      {"a loader named past the end",
       with_headers(PT_INTERP, [&](ElfW(Phdr) & p) { p.p_offset = program.size(); }), cut_short},
      {"a loader that is not here", with_loader("/lib/no-such-loader.so.2"),
       missing("/lib/no-such-loader.so.2")},
      {"a loader that is a folder", with_loader("/tmp"), missing("/tmp")},
      {"a loader that may not be run", with_loader("/etc/passwd"), missing("/etc/passwd")},
      {"a loader path without its end",
       with_headers(PT_INTERP, [](ElfW(Phdr) & p) { p.p_filesz -= 1; }), not_elf},
      {"a shared library", shared_library(),
       "the update package's pelto-gui is a shared library, not a program"},
      // Ends that wrap past 2^64 and so seem to lie inside the file.
      {"a segment whose end wraps",
       with_headers(PT_LOAD,
                    [](ElfW(Phdr) & p) {
                      // 0x1000 plus 2^64 - 0xff0 is 2^64 + 0x10, which wraps to 0x10, well inside
                      // the file. p_memsz is set to the same value, so the rule about file and
                      // memory sizes has nothing to refuse.
                      p.p_offset = 0x1000;
                      p.p_filesz = p.p_memsz = ~std::uint64_t{0} - 0xfff + 0x10;
                    }),
       cut_short},
      {"program headers whose end wraps", edited([&](std::string& p) {
         ElfW(Ehdr) moved = h;
         // The table starts 16 bytes below 2^64, so its first 56-byte header already ends at 40
         // after the wrap.
         moved.e_phoff = ~std::uint64_t{0} - 0xf;
         std::memcpy(p.data(), &moved, sizeof moved);
       }),
       cut_short},
      // What the kernel cannot load or start.
      {"a segment with more in the file than in memory", with_headers(PT_LOAD, shrink_in_memory),
       segment_over_memory},
      {"a static program with such a segment",
       test::with_headers(read_file("/sbin/ldconfig"), PT_LOAD, shrink_in_memory),
       segment_over_memory},
      {"an entry point outside every segment", test::with_entry(program, 0x7fff00000000),
       starts_outside},
      {"an entry point in a segment that is not code", test::with_entry(program, 0x10),
       starts_outside},
      {"a static program's entry point outside",
       test::with_entry(read_file("/sbin/ldconfig"), 0x7fff00000000), starts_outside},
      // Loaders that are none.
      {"a loader by a relative path", with_loader(relative_loader),
       "the update package's pelto-gui names its program loader by a relative path: " +
           relative_loader},
      {"a program as the loader", with_loader("/usr/bin/true"),
       not_a_loader("/usr/bin/true", "is a program, not a program loader")},
      {"a static program as the loader", with_loader("/sbin/ldconfig"),
       not_a_loader("/sbin/ldconfig", "is a program, not a program loader")},
      {"the running program as the loader", with_loader("/proc/self/exe"),
       not_a_loader("/proc/self/exe", "is a program, not a program loader")},
      {"a script as the loader", with_loader("/usr/bin/ldd"),
       not_a_loader("/usr/bin/ldd", "is not an ELF shared object for this machine")},
      {"a shared library that is no loader", with_loader(runnable_library),
       not_a_loader(runnable_library, "starts outside its executable segments")},
  };
  for (const auto& c : cases) {
    const auto r = check(c.file);
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_EQ(r.error(), c.error) << c.what;
  }
}

}  // namespace
}  // namespace pelto::update
