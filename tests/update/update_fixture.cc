/*
 * Builds real inputs for the updater's tests: signing keys, packages, altered ELF programs,
 * certificates and a running server. Keys, signatures and certificates come from the minisign and
 * openssl tools through run(), which throws when a command fails, so a broken setup does not pass
 * for a test result. Packages are put together in memory, from tar header to entry to gzip, so
 * that a test can also build unusual ones. The ELF helpers work on copies of one installed
 * program. UpdateServer needs the certificate files to exist first, and its ports are known once
 * its constructor returns.
 */
#include "update/update_fixture.h"

#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace pelto::update::test {

// A file that cannot be opened reads as an empty string, so a caller that must tell missing from
// empty has to check for the file itself.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Takes over the descriptor and closes it. On a pipe it returns only when no write end is open any
// more, so the caller must close its own first.
std::string read_all(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

// Error output is merged into the result, so the exception's text shows what the tool complained
// about. Any status but 0 throws.
std::string run(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("popen failed: " + command);
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  if (::pclose(pipe) != 0) throw std::runtime_error(command + " failed: " + out);
  return out;
}

namespace {

// Keeps spaces and dollar signs from the shell; the path itself must not contain a single quote.
std::string quoted(const fs::path& p) {
  return "'" + p.string() + "'";
}

// Bytes past the end count as 0 and their characters become padding: "M" is 0x4D, giving v =
// 0x4D0000, indexes 19 and 16, and so "TQ==".
std::string base64(std::string_view in) {
  static constexpr char kTable[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto byte = [&](std::size_t k) -> unsigned {
    return k < in.size() ? static_cast<unsigned char>(in[k]) : 0u;
  };
  std::string out;
  for (std::size_t i = 0; i < in.size(); i += 3) {
    const unsigned v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    out += kTable[(v >> 18) & 63];
    out += kTable[(v >> 12) & 63];
    out += i + 1 < in.size() ? kTable[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kTable[v & 63] : '=';
  }
  return out;
}

// Writes width - 1 digits and leaves the field's last byte as the NUL already there: 0755 in a
// width of 8 becomes 0000755. The value must fit, which for a width of 12 means less than 8 GiB.
void put_octal(std::string& header, std::size_t at, std::size_t width, std::uint64_t value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llo", static_cast<int>(width - 1),
                static_cast<unsigned long long>(value));
  header.replace(at, width - 1, buf, width - 1);
}

}  // namespace

// -W makes a key without a password, so neither this nor a later signing stops at a prompt; -f
// replaces an existing pair.
SigningKey SigningKey::create(const fs::path& dir, std::string_view name) {
  SigningKey key{dir / (std::string(name) + ".pub"), dir / (std::string(name) + ".key")};
  run("minisign -G -W -f -p " + quoted(key.public_file) + " -s " + quoted(key.secret_file));
  return key;
}

// The setting is the whole public key file in base64, its comment line included, not just the key.
std::string SigningKey::setting() const {
  return base64(read_file(public_file));
}

// The signature is also left beside the file, with .minisig added to its name. The trusted comment
// is put between single quotes for the shell, so it must not contain one.
std::string SigningKey::sign(const fs::path& file, bool legacy,
                             std::string_view trusted_comment) const {
  const fs::path sig = file.string() + ".minisig";
  run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + quoted(secret_file) + " -m " +
      quoted(file) + " -x " + quoted(sig) + " -t '" + std::string(trusted_comment) + "'");
  return read_file(sig);
}

std::string tar_header(std::string_view name, std::uint64_t size, char type,
                       std::string_view link) {
  std::string header(512, '\0');
  // Names and link targets are cut at 100 bytes; shorter ones stay padded with the NULs the header
  // starts with.
  header.replace(0, std::min<std::size_t>(name.size(), 100), name.substr(0, 100));
  put_octal(header, 100, 8, 0755);
  put_octal(header, 108, 8, 0);
  put_octal(header, 116, 8, 0);
  put_octal(header, 124, 12, size);
  put_octal(header, 136, 12, 0);
  header[156] = type;
  header.replace(157, std::min<std::size_t>(link.size(), 100), link.substr(0, 100));
  header.replace(257, 6, "ustar\0", 6);
  header.replace(263, 2, "00");
  // The checksum is taken with its own field filled with spaces, so every other field must be set
  // before this point. The sum is at most 512 * 255 = 130560, which fits in six octal digits.
  header.replace(148, 8, 8, ' ');
  unsigned sum = 0;
  for (char c : header) sum += static_cast<unsigned char>(c);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06o", sum);
  header.replace(148, 7, buf, 7);  // six digits, NUL, space
  header[155] = ' ';
  return header;
}

namespace {

// Fills up the last 512-byte block: 7 bytes need 505 more, while 0 or 512 need none thanks to the
// outer remainder.
std::string tar_padding(std::uint64_t size) {
  return std::string((512 - size % 512) % 512, '\0');
}

}  // namespace

std::string tar_entry(std::string_view name, std::string_view data, char type,
                      std::string_view link) {
  return tar_header(name, data.size(), type, link) + std::string(data) + tar_padding(data.size());
}

// Two zero blocks of 512 bytes mark the end of a tar archive.
std::string tar_end() {
  return std::string(1024, '\0');
}

std::string gzip(std::string_view data) {
  return gzip_with_zeros(data, 0, "");
}

// The zeros are compressed from one reused block, so a package that unpacks to 1 GiB never exists
// unpacked in memory.
std::string gzip_with_zeros(std::string_view head, std::uint64_t zeros, std::string_view tail) {
  z_stream zs{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out;
  std::vector<char> buf(1 << 16);
  const auto feed = [&](std::string_view in, int flush) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    // A full output buffer means deflate may hold more, so it is called again until it leaves
    // room.
    do {
      zs.next_out = reinterpret_cast<Bytef*>(buf.data());
      zs.avail_out = static_cast<uInt>(buf.size());
      deflate(&zs, flush);
      out.append(buf.data(), buf.size() - zs.avail_out);
    } while (zs.avail_out == 0);
  };
  feed(head, Z_NO_FLUSH);
  const std::string block(1 << 20, '\0');
  for (std::uint64_t left = zeros; left > 0;) {
    const std::size_t n = std::min<std::uint64_t>(left, block.size());
    feed(std::string_view(block).substr(0, n), Z_NO_FLUSH);
    left -= n;
  }
  // Needed even with an empty tail, since Z_FINISH writes out what is pending and the gzip
  // trailer.
  feed(tail, Z_FINISH);
  deflateEnd(&zs);
  return out;
}

std::string package_of(std::string_view name, std::string_view executable) {
  return gzip(tar_entry(name, executable) + tar_end());
}

// The header and the padding must count the zeros as well: a head of 10 bytes with 1000 zeros is
// an entry of 1010 bytes, padded with 14.
std::string package_with_zeros(std::string_view name, std::string_view head, std::uint64_t zeros) {
  const std::uint64_t size = head.size() + zeros;
  return gzip_with_zeros(tar_header(name, size) + std::string(head), zeros,
                         tar_padding(size) + tar_end());
}

std::string real_program() {
  static const std::string program = read_file("/usr/bin/true");
  return program;
}

// Bytes after the end of an ELF file are not covered by its headers, so programs can differ in
// content and keep a valid structure.
std::string elf_program(std::string_view rest) {
  return real_program() + std::string(rest);
}

// Copies each header out with memcpy because its place in the string need not be aligned. The path
// ends at its NUL; a program without a PT_INTERP header gives an empty string.
std::string loader_of(const std::string& program) {
  ElfW(Ehdr) h;
  std::memcpy(&h, program.data(), sizeof h);
  for (std::size_t i = 0; i < h.e_phnum; ++i) {
    ElfW(Phdr) p;
    std::memcpy(&p, program.data() + h.e_phoff + i * sizeof p, sizeof p);
    if (p.p_type == PT_INTERP) return std::string(program.data() + p.p_offset);
  }
  return "";
}

// Looks up which file zlib was loaded from in this process, so no library path has to be assumed.
std::string shared_library() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&zlibVersion), &info) == 0) {
    throw std::runtime_error("zlib is not loaded from a file");
  }
  return read_file(info.dli_fname);
}

// Calls edit on a copy of each program header of the given type and writes it back in place. The
// size stays the same, and without a match the program is returned unchanged.
std::string with_headers(std::string program, std::uint32_t type,
                         const std::function<void(ElfW(Phdr) &)>& edit) {
  ElfW(Ehdr) h;
  std::memcpy(&h, program.data(), sizeof h);
  for (std::size_t i = 0; i < h.e_phnum; ++i) {
    char* at = program.data() + h.e_phoff + i * sizeof(ElfW(Phdr));
    ElfW(Phdr) p;
    std::memcpy(&p, at, sizeof p);
    if (p.p_type != type) continue;
    edit(p);
    std::memcpy(at, &p, sizeof p);
  }
  return program;
}

std::string with_loader(std::string program, const std::string& loader) {
  // Taken before the program is moved from. The edit keeps the length, so the loader's path lands
  // exactly here: for 1000 bytes and "/lib/x" the offset is 1000 and the size 7, with the NUL.
  const std::size_t at = program.size();
  program = with_headers(std::move(program), PT_INTERP, [&](ElfW(Phdr) & p) {
    p.p_offset = at;
    p.p_filesz = loader.size() + 1;
  });
  return program + loader + '\0';
}

std::string with_entry(std::string program, std::uint64_t entry) {
  ElfW(Ehdr) h;
  std::memcpy(&h, program.data(), sizeof h);
  h.e_entry = static_cast<ElfW(Addr)>(entry);
  std::memcpy(program.data(), &h, sizeof h);
  return program;
}

Certificates Certificates::create(const fs::path& dir) {
  Certificates c{dir / "ca.pem", dir / "server.pem", dir / "server.key"};
  const std::string ca_key = quoted(dir / "ca.key");
  const std::string csr = quoted(dir / "server.csr");
  const std::string ext = quoted(dir / "server.ext");
  write_file(dir / "server.ext",
             "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
             "extendedKeyUsage=serverAuth\n");
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  // The CA comes first because its key signs the server's request in the last step. -nodes leaves
  // the keys unencrypted, so nothing asks for a passphrase.
  run("openssl req -x509" + ec + " -keyout " + ca_key + " -out " + quoted(c.ca) +
      " -days 2 -subj '/CN=Pelto updater test CA'");
  run("openssl req" + ec + " -keyout " + quoted(c.key) + " -out " + csr + " -subj '/CN=127.0.0.1'");
  run("openssl x509 -req -in " + csr + " -CA " + quoted(c.ca) + " -CAkey " + ca_key +
      " -CAcreateserial -days 2 -extfile " + ext + " -out " + quoted(c.cert));
  return c;
}

UpdateServer::UpdateServer(const fs::path& folder, const Certificates& certs) {
  int out_pipe[2];
  int in_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(in_pipe) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
  // The child drops the parent's ends; if it kept the write end of its own input, that input would
  // never reach its end.
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, in_pipe[1]);
  const std::string script = std::string(PELTO_SOURCE_DIR) + "/tests/update/update_server.py";
  std::vector<std::string> args = {
      "python3",           script,  "--dir",           folder.string(), "--cert",
      certs.cert.string(), "--key", certs.key.string()};
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not change until the spawn is done.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(in_pipe[0]);
  stdin_fd_ = in_pipe[1];
  if (rc != 0) throw std::runtime_error("could not start the update server");
  // The parent's copy of the write end is closed by now, so a server that dies early ends this
  // loop instead of blocking it. The line must hold three numbers: the HTTPS, HTTP and proxy
  // ports.
  std::string line;
  char c;
  while (::read(out_pipe[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out_pipe[0]);
  if (std::sscanf(line.c_str(), "%d %d %d", &https_port_, &http_port_, &proxy_port_) != 3) {
    throw std::runtime_error("the update server did not start: " + line);
  }
}

UpdateServer::~UpdateServer() {
  if (stdin_fd_ >= 0) ::close(stdin_fd_);
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // Waiting reaps the child, so the server is gone before the destructor returns.
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

// The path must begin with a slash, since it directly follows the port.
std::string UpdateServer::https_url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(https_port_) + std::string(path);
}

std::string UpdateServer::proxy_url() const {
  return "http://127.0.0.1:" + std::to_string(proxy_port_);
}

std::string UpdateServer::http_url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(http_port_) + std::string(path);
}

}  // namespace pelto::update::test
