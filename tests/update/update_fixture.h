// What the updater tests make at run time: minisign key pairs and signatures
// (with the minisign tool), .tar.gz packages, a certificate authority and a
// server certificate for 127.0.0.1 (with openssl), and a loopback HTTPS
// server over a folder.
#pragma once

#include <link.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace pelto::update::test {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path);
void write_file(const fs::path& path, std::string_view bytes);

// Everything left to read from `fd`, which is then closed.
std::string read_all(int fd);

// Runs a shell command; throws with its output when it fails.
std::string run(const std::string& command);

struct SigningKey {
  fs::path public_file;
  fs::path secret_file;

  static SigningKey create(const fs::path& dir, std::string_view name);
  // The configured form: base64 of the public-key file.
  std::string setting() const;
  // The .minisig text for `file`.
  std::string sign(const fs::path& file, bool legacy = false,
                   std::string_view trusted_comment = "pelto test package") const;
};

// A tar header alone, for an entry of `size` bytes; `type` is the tar type flag.
std::string tar_header(std::string_view name, std::uint64_t size, char type = '0',
                       std::string_view link = "");
// One tar entry (header and padded data).
std::string tar_entry(std::string_view name, std::string_view data, char type = '0',
                      std::string_view link = "");
// The two zero blocks that end an archive.
std::string tar_end();
std::string gzip(std::string_view data);
// The gzip of `head`, `zeros` zero bytes and `tail`, compressed piece by piece
// so that the zeros are never held.
std::string gzip_with_zeros(std::string_view head, std::uint64_t zeros, std::string_view tail);
// A package holding one executable file.
std::string package_of(std::string_view name, std::string_view executable);
// A package whose one file is `head` followed by `zeros` zero bytes.
std::string package_with_zeros(std::string_view name, std::string_view head, std::uint64_t zeros);

// A small real program of this machine: the system's `true`.
std::string real_program();
// A file that passes for an executable of this machine: that program, then
// `rest`, which it never reads.
std::string elf_program(std::string_view rest);
// The program loader (interpreter) that `program` names; empty without one.
std::string loader_of(const std::string& program);
// The zlib this test links with: a shared library of this machine.
std::string shared_library();

// `program`, an ELF file of this machine, with `edit` run on each of its
// program headers of `type`.
std::string with_headers(std::string program, std::uint32_t type,
                         const std::function<void(ElfW(Phdr) &)>& edit);
// `program` naming `loader` as its program loader (interpreter), the path put
// after its end.
std::string with_loader(std::string program, const std::string& loader);
// `program` starting at `entry`.
std::string with_entry(std::string program, std::uint64_t entry);

// A CA and a certificate for 127.0.0.1 signed by it, in `dir`.
struct Certificates {
  fs::path ca;
  fs::path cert;
  fs::path key;
  static Certificates create(const fs::path& dir);
};

// tests/update/update_server.py over `folder`.
class UpdateServer {
 public:
  UpdateServer(const fs::path& folder, const Certificates& certs);
  ~UpdateServer();
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  std::string https_url(std::string_view path) const;
  std::string http_url(std::string_view path) const;
  // The CONNECT proxy; each tunnel's target is appended to <folder>/proxy.log.
  std::string proxy_url() const;

 private:
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int https_port_ = 0;
  int http_port_ = 0;
  int proxy_port_ = 0;
};

}  // namespace pelto::update::test
