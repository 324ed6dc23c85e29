// The updater against a loopback HTTPS server with a certificate authority,
// signing keys and packages made at test time.
#include "update/updater.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "support/scoped_env.h"
#include "update/updater_fixture.h"

namespace pelto::update {
namespace {

using test::elf_program;
using test::incompressible;
using test::kOldProgram;
using test::loader_of;
using test::package_of;
using test::read_file;
using test::shared_library;
using test::write_file;
namespace fs = std::filesystem;

// Checks the updater from the manifest to the replaced executable, mostly over the fixture's real
// HTTPS server. The install tests publish a signed package, offer it and compare the executable
// byte for byte, while the refusal tests also check that the old one is untouched. The
// check_for_update tests write pelto/latest.json under www and fetch it, and the ReadManifest
// tests pass the text straight to read_manifest. Most tests run a table of cases in one loop, so
// settings changed for one case last until the next assignment.
class Updater : public test::UpdaterFixture {};

TEST_F(Updater, InstallsASignedPackageWithItsEventsInOrder) {
  // The noise keeps the package large after gzip, so there is a real body to report progress on.
  const std::string program = elf_program("new pelto-gui 1.12.5\n" + incompressible(200000));
  const std::string package = package_of("pelto-gui", program);
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy signature" : "prehashed signature");
    // The old program is put back for each pass; otherwise the second pass could succeed on what
    // the first one installed.
    write_file(executable_, kOldProgram);
    const std::string sig = publish("good.tar.gz", package, *ours_, legacy);

    std::expected<void, std::string> result;
    const auto events = events_of(offer(server_->https_url("/good.tar.gz"), sig), &result);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(read_file(executable_), program);
    EXPECT_EQ(fs::status(executable_).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);

    // Three is the least that can be right: a start, one piece of the body and a finish.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().kind, DownloadEvent::kStarted);
    EXPECT_EQ(events.front().content_length, package.size());
    EXPECT_EQ(events.back().kind, DownloadEvent::kFinished);
    std::uint64_t received = 0;
    // The bounds leave out the first and last events, which were checked above. With 5 events, i
    // runs over 1, 2 and 3.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i].kind, DownloadEvent::kProgress);
      received += events[i].chunk_length;
    }
    // Progress counts the bytes of the compressed package as sent, not those of the unpacked
    // program.
    EXPECT_EQ(received, package.size());
  }
}

TEST_F(Updater, StartsWithoutALengthWhenTheServerGivesNone) {
  const std::string program = elf_program("new\n");
  const std::string sig = publish("streamed.tar.gz", package_of("pelto-gui", program), *ours_);
  std::expected<void, std::string> result;
  const auto events = events_of(offer(server_->https_url("/stream/streamed.tar.gz"), sig), &result);
  ASSERT_TRUE(result.has_value()) << result.error();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front().kind, DownloadEvent::kStarted);
  // An unknown length must be an empty optional, not a zero, so that a caller can tell it from an
  // empty body.
  EXPECT_FALSE(events.front().content_length.has_value());
  EXPECT_EQ(events.back().kind, DownloadEvent::kFinished);
  EXPECT_EQ(read_file(executable_), program);
}

TEST_F(Updater, RefusesAnythingButASoundPackageAndChangesNothing) {
  const std::string program = elf_program("new pelto-gui 1.12.5\n");
  const std::string good = package_of("pelto-gui", program);
  const std::string good_sig = publish("p.tar.gz", good, *ours_);

  struct Case {
    const char* what;
    // A function, so that a package is published and signed only when its case runs, under that
    // case's trace. The local values it captures by reference outlive the loop.
    std::function<Update()> make;
    std::string error_part;
    // 256 shifted left by 20 is 268435456 bytes, or 256 MiB, far above the packages here; the two
    // oversize cases lower it to 50000.
    std::uint64_t max_package = std::uint64_t{256} << 20;
  };
  const Case cases[] = {
      {"tampered package",
       [&] {
         // The signature is made over the good bytes, then the served file is overwritten. One
         // flipped bit keeps the length the same, so only the contents can give the change away.
         const std::string sig = publish("tampered.tar.gz", good, *ours_);
         std::string bad = good;
         bad[bad.size() / 2] ^= 1;
         write_file(www("tampered.tar.gz"), bad);
         return offer(server_->https_url("/tampered.tar.gz"), sig);
       },
       "does not match its signature"},
      {"signed by another key",
       [&] {
         return offer(server_->https_url("/foreign.tar.gz"),
                      publish("foreign.tar.gz", good, *theirs_));
       },
       "is signed by key"},
      {"edited trusted comment",
       [&] {
         // The comment text is the default one of sign. Changing the case of five letters leaves
         // the package and the rest of the signature text as they were, so the failure can come
         // only from the check of the trusted comment.
         std::string sig = publish("comment.tar.gz", good, *ours_);
         sig.replace(sig.find("pelto test package"), 5, "PELTO");
         return offer(server_->https_url("/comment.tar.gz"), sig);
       },
       "trusted comment does not match"},
      {"unsigned", [&] { return offer(server_->https_url("/p.tar.gz"), ""); },
       "is not a minisign signature"},
      {"path traversal",
       [&] {
         // The package is properly signed, so a good signature must not be enough to let an entry
         // name climb out of the folder.
         return offer(server_->https_url("/up.tar.gz"),
                      publish("up.tar.gz", package_of("../pelto-gui", program), *ours_));
       },
       "unsafe path: ../pelto-gui"},
      {"link entry",
       [&] {
         // Type flag 2 is a symbolic link in tar, here to /bin/sh. The archive is put together by
         // hand because package_of makes only an ordinary file.
         const std::string link =
             test::gzip(test::tar_entry("pelto-gui", "", '2', "/bin/sh") + test::tar_end());
         return offer(server_->https_url("/link.tar.gz"), publish("link.tar.gz", link, *ours_));
       },
       "holds a link"},
      {"empty executable",
       [&] { return offer_published("empty.tar.gz", package_of("pelto-gui", "")); },
       "the update package's executable is empty"},
      {"a script, not an ELF executable",
       [&] {
         return offer_published("script.tar.gz",
                                package_of("pelto-gui", "#!/bin/sh\nexec pelto-gui-1.12.5\n"));
       },
       "the update package's pelto-gui is not an ELF executable for this machine"},
      {"an executable for another machine",
       [&] {
         // Bytes 18 and 19 of an ELF header hold the machine, low byte first on these machines. On
         // x86-64 the value 62 becomes 183, and elsewhere it becomes 62, so the result is foreign
         // wherever the test runs. The rest of the program stays valid.
         std::string foreign = program;
         foreign[18] = static_cast<char>(foreign[18] == EM_X86_64 ? EM_AARCH64 : EM_X86_64);
         foreign[19] = 0;
         return offer_published("foreign-machine.tar.gz", package_of("pelto-gui", foreign));
       },
       "the update package's pelto-gui is not an ELF executable for this machine"},
      {"a shared library",
       [&] { return offer_published("lib.tar.gz", package_of("pelto-gui", shared_library())); },
       "the update package's pelto-gui is a shared library, not a program"},
      {"the first 4 KiB of a program",
       [&] {
         // The first 4096 bytes keep the ELF header, so the file still looks like a program; only
         // comparing what the headers promise with the actual size shows the cut.
         return offer_published("cut.tar.gz",
                                package_of("pelto-gui", test::real_program().substr(0, 4096)));
       },
       "the update package's pelto-gui is cut short"},
      {"a program whose loader is not here",
       [&] {
         // Only the letter after the leading slash changes, so /lib64/... becomes /Xib64/... and
         // no offset in the file moves. The expected text therefore needs just the start of the
         // path, /X.
         std::string lost = program;
         const std::size_t at = lost.find(loader_of(lost));
         lost[at + 1] = 'X';
         return offer_published("lost.tar.gz", package_of("pelto-gui", lost));
       },
       "the update package's pelto-gui needs the program loader /X"},
      {"oversize download",
       [&] {
         // The server states a length here, while the next case streams the same amount without
         // one, so there the limit has to be applied to the bytes as they arrive.
         const std::string big = package_of("pelto-gui", incompressible(100000));
         return offer(server_->https_url("/big.tar.gz"), publish("big.tar.gz", big, *ours_));
       },
       "the update download is larger than allowed", 50000},
      {"oversize download without a length",
       [&] {
         const std::string big = package_of("pelto-gui", incompressible(100000));
         return offer(server_->https_url("/stream/big2.tar.gz"),
                      publish("big2.tar.gz", big, *ours_));
       },
       "the update download is larger than allowed", 50000},
      {"plain-HTTP package URL", [&] { return offer(server_->http_url("/p.tar.gz"), good_sig); },
       "refusing a non-HTTPS update URL: http://"},
      {"redirect to plain HTTP",
       [&] {
         // The first request is proper HTTPS, so the scheme has to be checked again on the
         // redirect's target. The error names that target, not the URL that was offered.
         return offer(server_->https_url("/redirect?to=" + server_->http_url("/p.tar.gz")),
                      good_sig);
       },
       "refusing a non-HTTPS update URL: http://"},
      {"missing package", [&] { return offer(server_->https_url("/none.tar.gz"), good_sig); },
       "the server answered with HTTP status 404"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set on every pass, since a limit lowered for one case would otherwise still hold for the
    // next.
    settings_.max_package_bytes = c.max_package;
    std::expected<void, std::string> result;
    events_of(c.make(), &result);
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().find(c.error_part), std::string::npos) << result.error();
    expect_unchanged();
  }

  // An untrusted certificate: the system store does not know the test CA.
  settings_.ca_file.clear();
  std::expected<void, std::string> result;
  events_of(offer(server_->https_url("/p.tar.gz"), good_sig), &result);
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error().find("could not download"), std::string::npos) << result.error();
  expect_unchanged();
}

TEST_F(Updater, RefusesAProgramThatCouldNotStartAndChangesNothing) {
  const std::string program = elf_program("new pelto-gui 1.12.5\n");
  // Read from the machine that runs the test, which must therefore have this file.
  const std::string static_program = read_file("/sbin/ldconfig");
  // These helpers build the whole message, because the loop below compares errors for equality and
  // not by a part.
  const auto refused = [](std::string_view why) {
    return "the update package's pelto-gui " + std::string(why);
  };
  const auto loader = [](std::string_view path, std::string_view why) {
    return "the update package's pelto-gui names " + std::string(path) +
           " as its program loader, which " + std::string(why);
  };
  struct Case {
    const char* what;
    std::string executable;
    std::string error;
  };
  // Each file is a well-formed package with a good signature, so the refusal has to come from
  // studying the program. The first three change only the loader's path: one names an ordinary
  // program, one a script, and /proc/self/exe leads to the process that opens it, here the test
  // binary. The last moves the entry point to 0x7fff00000000, far from any address the program's
  // segments cover.
  const Case cases[] = {
      {"a program as its loader", test::with_loader(program, "/usr/bin/true"),
       loader("/usr/bin/true", "is a program, not a program loader")},
      {"a script as its loader", test::with_loader(program, "/usr/bin/ldd"),
       loader("/usr/bin/ldd", "is not an ELF shared object for this machine")},
      {"the running program as its loader", test::with_loader(program, "/proc/self/exe"),
       loader("/proc/self/exe", "is a program, not a program loader")},
      {"a static program with more of a segment in the file than in memory",
       test::with_headers(static_program, PT_LOAD,
                          [](auto& p) {
                            // Segments with no bytes in the file are skipped, because 0 - 1 would
                            // wrap to a huge unsigned size and make them valid again. A p_filesz
                            // of 0x1000 gives a p_memsz of 0xfff, one byte too few.
                            if (p.p_filesz > 0) p.p_memsz = p.p_filesz - 1;
                          }),
       refused("has a segment with more bytes in the file than in memory")},
      {"a program starting outside its segments", test::with_entry(program, 0x7fff00000000),
       refused("starts outside its executable segments")},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter gives each case its own file, from unstartable-0.tar.gz to unstartable-4.tar.gz.
    const std::string name = "unstartable-" + std::to_string(n++) + ".tar.gz";
    const auto result = install(offer_published(name, package_of("pelto-gui", c.executable)));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
    expect_unchanged();
  }

  // A real program with its real loader installs, and starts.
  const auto result =
      install(offer_published("startable.tar.gz", package_of("pelto-gui", program)));
  // The same program without edits must pass; otherwise the refusals above could come from
  // something all the cases share.
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(read_file(executable_), program);
  // run throws when the command fails, so this proves that the installed file has its execute bits
  // and can start. The quotes keep a path with blanks as one word for the shell.
  EXPECT_NO_THROW(test::run("'" + executable_.string() + "'"));
}

TEST_F(Updater, AnUnwritableLocationFailsClearlyAndChangesNothing) {
  const std::string package = package_of("pelto-gui", elf_program("new\n"));
  // Published only to get the signature: install_package takes the bytes directly, so no download
  // is involved.
  const std::string sig = publish("w.tar.gz", package, *ours_);
  ::chmod(install_dir_->path().c_str(), 0555);

  // The superuser writes anywhere: the install runs as nobody then.
  int pipe_fds[2];
  // The pipe must exist before the fork so that both processes hold its ends; the child's error
  // text comes back through it.
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fds[0]);
    // The group is changed first, since after setuid the process would no longer have the right to
    // change it. An ordinary user skips both calls. Exit code 2 marks a failed switch, so it
    // cannot be mistaken for the refused install, which exits with 1.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    // The install runs in the child because the change of user cannot be undone, and the test
    // process still has to clean up. The child leaves through _exit, so it never runs the rest of
    // the test or the exit handlers it inherited.
    const auto r = install_package(settings_, package, sig, executable_);
    const std::string text = r ? "" : r.error();
    [[maybe_unused]] auto n = ::write(pipe_fds[1], text.data(), text.size());
    ::_exit(r ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::string error;
  char buf[512];
  ssize_t n;
  // read returns 0 only when every write end is closed, which is why the parent closes its own
  // before this loop; the child's goes when it exits. Reading comes before waitpid, so a child
  // with a long message could not block on a full pipe.
  while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0)
    error.append(buf, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::chmod(install_dir_->path().c_str(), 0755);

  // The folder is writable again by now, so a failed assertion that leaves the test here does not
  // get in the way of removing it.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(error,
            "could not install the update at " + executable_.string() + ": Permission denied");
  expect_unchanged();
}

TEST_F(Updater, OffersOnlyAStrictlyNewerVersion) {
  // One letter is enough as the executable, since this test checks for updates and never installs
  // one.
  const std::string sig = publish("p.tar.gz", package_of("pelto-gui", "x"), *ours_);
  const auto manifest = [&](std::string_view version, std::string url) {
    // The doubled braces matter: nlohmann reads a list of pairs that begin with a string as an
    // object, while a single pair would become an array of two strings. The macos entry has a
    // plain HTTP URL and no signature, which must not disturb the entry for linux-x86_64.
    nlohmann::json m = {{"version", version},
                        {"date", "2026-12-01T10:00:00Z"},
                        {"notes", "Fixes."},
                        {"packages",
                         {{"linux-x86_64", {{"url", url}, {"signature", sig}}},
                          {"macos-aarch64", {{"url", "http://elsewhere"}}}}}};
    return m.dump();
  };
  const std::string pkg = server_->https_url("/p.tar.gz");

  struct Case {
    std::string manifest;
    std::optional<std::string> offered;  // the offered version, when one is
    std::string error_part;              // else, when not empty, the failure
  };
  // A pre-release ranks below its own release but above the one before, so 1.12.5-beta is offered
  // to 1.12.4. Text after a plus sign does not count in the order, so 1.12.4+rebuild is no newer.
  // Numbers are compared from the left: 1.11.99 is older because 11 is less than 12, and since it
  // is not offered, its HTTP URL is no error. The same kind of URL on 1.13.0 is refused.
  const Case cases[] = {
      {manifest("1.12.5", pkg), "1.12.5", ""},
      {manifest("2.0.0-rc.1", pkg), "2.0.0-rc.1", ""},
      {manifest("1.12.4", pkg), std::nullopt, ""},
      {manifest("1.12.4+rebuild", pkg), std::nullopt, ""},
      {manifest("1.12.3", pkg), std::nullopt, ""},
      {manifest("1.12.5-beta", pkg), "1.12.5-beta", ""},
      {manifest("1.11.99", "http://nowhere"), std::nullopt, ""},
      {manifest("1.13", pkg), std::nullopt,
       "the update manifest's version is not usable: \"1.13\" is not a semantic version"},
      {manifest("v1.13.0", pkg), std::nullopt, "\"v1.13.0\" is not a semantic version"},
      {manifest("1.13.0", server_->http_url("/p.tar.gz")), std::nullopt,
       "refusing a non-HTTPS update URL: http://"},
      {R"({"version":"1.13.0","packages":{}})", std::nullopt,
       "the update manifest offers no package for linux-x86_64"},
      {R"({"version":"1.13.0","packages":{"linux-x86_64":{"url":"https://x/p"}}})", std::nullopt,
       "the update manifest is invalid: the package has no signature"},
      {R"({"version":1})", std::nullopt, "the update manifest is invalid: no version text"},
      {"<html>", std::nullopt, "the update manifest is invalid: not JSON"},
  };
  // The suite makes only www, so the folder named by the endpoint is made here; one left by an
  // earlier test is accepted.
  fs::create_directories(www("pelto"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.manifest);
    write_file(www("pelto/latest.json"), c.manifest);
    const auto r = check_for_update(settings_, "1.12.4");
    if (!c.error_part.empty()) {
      ASSERT_FALSE(r.has_value());
      EXPECT_NE(r.error().find(c.error_part), std::string::npos) << r.error();
      continue;
    }
    ASSERT_TRUE(r.has_value()) << r.error();
    // Being up to date is a success that holds an empty optional, so the outer and inner values
    // are checked separately.
    ASSERT_EQ(r->has_value(), c.offered.has_value());
    if (!c.offered) continue;
    const Update& u = **r;
    EXPECT_EQ(u.version, *c.offered);
    EXPECT_EQ(u.current_version, "1.12.4");
    EXPECT_EQ(u.date, "2026-12-01T10:00:00Z");
    EXPECT_EQ(u.body, "Fixes.");
    EXPECT_EQ(u.url, pkg);
    EXPECT_EQ(u.signature, sig);
    // The manifest is kept as the text it came as.
    EXPECT_EQ(u.raw_json, c.manifest);
  }
}

// A manifest holding `extra` besides an offer of 1.12.5.
std::string manifest_with(std::string_view extra) {
  // extra follows a comma, so it must hold a member for the result to be JSON. With an empty extra
  // the text is used only for its size: extra starts at index size - 1, where the closing brace
  // stands.
  return R"({"version":"1.12.5","packages":{"linux-x86_64":)"
         R"({"url":"https://127.0.0.1/p.tar.gz","signature":"x"}},)" +
         std::string(extra) + "}";
}

std::string nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// The manifest's own object is level 1, so 63 arrays inside it reach the allowed 64 and 64 arrays
// make 65. Objects count alike: the manifest, x and a are three levels, and 62 arrays bring them
// to 65.
TEST(ReadManifest, RefusesOneNestedDeeperThan64Levels) {
  const std::string too_deep = "the update manifest is invalid: nested deeper than 64 levels";
  struct Case {
    const char* what;
    std::string manifest;
    std::string error;  // empty: offered
  };
  // Brackets inside a text do not count, so the end of a text must be found correctly. An escaped
  // quote leaves it open and the 1000 braces after it are harmless; after an escaped backslash the
  // next quote closes it, and the 100 arrays that follow do count. The last case is 100000 opening
  // brackets with no closing ones, where the depth must be reported rather than the broken syntax.
  const Case cases[] = {
      {"64 levels with the manifest itself", manifest_with(R"("x":)" + nested(63)), ""},
      {"65 levels", manifest_with(R"("x":)" + nested(64)), too_deep},
      {"65 levels of objects", manifest_with(R"("x":{"a":{"b":)" + nested(62) + "}}"), too_deep},
      {"brackets in a text", manifest_with(R"("notes":")" + std::string(1000, '[') + R"(")"), ""},
      {"after an escaped quote", manifest_with(R"("notes":"\")" + std::string(1000, '{') + R"(")"),
       ""},
      {"after an escaped backslash, outside the text",
       manifest_with(R"("notes":"\\","x":)" + nested(100)), too_deep},
      {"not JSON and deep", nested(100000).substr(0, 100000), too_deep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = read_manifest(c.manifest, "linux-x86_64", "1.12.4");
    if (c.error.empty()) {
      ASSERT_TRUE(r.has_value()) << r.error();
      ASSERT_TRUE(r->has_value());
      EXPECT_EQ((*r)->raw_json, c.manifest);
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), c.error);
    }
  }
}

TEST(ReadManifest, IsOneJsonValueWithNothingButBlanksAfterIt) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string m = manifest_with(R"("x":1)");
  const auto not_json = [](std::string_view why) {
    return "the update manifest is invalid: not JSON: " + std::string(why);
  };
  const auto trailing_at = [](std::size_t line, std::size_t column) {
    return "trailing characters at line " + std::to_string(line) + " column " +
           std::to_string(column);
  };
  struct Case {
    const char* what;
    std::string manifest;
    std::string error;  // empty: offered, with the text after the byte-order mark kept
  };
  // The bad UTF-8 byte is reported by an index from 0: extra starts at size - 1 and nine
  // characters precede the byte, giving size + 8, plus 3 for the mark. The tab is reported by a
  // column from 1: ten characters precede it, giving size + 10. In the trailing comma case the
  // comma is character 20, and the error points at the brace after it, 21. Strings with a NUL are
  // built with a length, as the NUL would otherwise end them.
  const Case cases[] = {
      {"blanks after it", m + " \t\r\n", ""},
      {"one byte-order mark", bom + m, ""},
      {"a NUL and more after it", m + std::string("\0{\"version\":\"9.0.0\"}", 19),
       not_json(trailing_at(1, m.size() + 1))},
      {"a NUL alone after it", m + std::string(1, '\0'), not_json(trailing_at(1, m.size() + 1))},
      {"a NUL after the byte-order mark and it", bom + m + std::string(1, '\0'),
       not_json(trailing_at(1, bom.size() + m.size() + 1))},
      {"two byte-order marks", bom + bom + m, not_json("it starts with two byte-order marks")},
      {"a byte-order mark after it", m + bom, not_json(trailing_at(1, m.size() + 1))},
      {"a second manifest after it", m + "\n\n  " + m, not_json(trailing_at(3, 3))},
      {"text that is not UTF-8", bom + manifest_with("\"notes\":\"\xff\""),
       not_json("invalid utf-8 sequence of 1 bytes from index " +
                std::to_string(bom.size() + manifest_with("").size() + 8))},
      {"a trailing comma", R"({"version":"1.12.5",})",
       not_json("trailing comma at line 1 column 21")},
      {"a raw control character in a text", manifest_with("\"notes\":\"a\tb\""),
       not_json("control character (\\u0000-\\u001F) found while parsing a string at line 1 "
                "column " +
                std::to_string(manifest_with("").size() + 10))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = read_manifest(c.manifest, "linux-x86_64", "1.12.4");
    if (c.error.empty()) {
      ASSERT_TRUE(r.has_value()) << r.error();
      ASSERT_TRUE(r->has_value());
      // Only the three bytes of the mark are dropped; blanks after the manifest stay in raw_json.
      EXPECT_EQ((*r)->raw_json, c.manifest.starts_with(bom) ? c.manifest.substr(3) : c.manifest);
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), c.error);
    }
  }
}

TEST(ReadManifest, ReadsAMemberGivenTwiceAsGivenLast) {
  const std::string package =
      R"("packages":{"linux-x86_64":{"url":"https://127.0.0.1/p.tar.gz","signature":"s"}})";
  struct Case {
    std::string manifest;
    std::string version_or_error;
  };
  // The last value wins even when it is the worse one: a number after a good version is an error,
  // not a reason to fall back. A repeated packages object replaces the first whole, without
  // merging, so an empty one leaves nothing to offer.
  const Case cases[] = {
      {R"({"version":"1.12.5","version":"1.13.0",)" + package + "}", "1.13.0"},
      {R"({"version":"1.13.0","version":1,)" + package + "}",
       "the update manifest is invalid: no version text"},
      {R"({"version":"1.13.0",)" + package + R"(,"packages":{}})",
       "the update manifest offers no package for linux-x86_64"},
      {R"({"version":"1.13.0","packages":{"linux-x86_64":{"url":"https://127.0.0.1/p.tar.gz",)"
       R"("signature":"s","url":2}}})",
       "the update manifest is invalid: the package has no url"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.manifest);
    const auto r = read_manifest(c.manifest, "linux-x86_64", "1.12.4");
    // A success without an offer goes to the other branch and fails there, so no case can pass by
    // being taken as up to date.
    if (r && *r) {
      EXPECT_EQ((*r)->version, c.version_or_error);
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), c.version_or_error);
    }
  }
}

TEST_F(Updater, RefusesAManifestNested100000DeepAndLives) {
  fs::create_directories(www("pelto"));
  write_file(www("pelto/latest.json"), manifest_with(R"("x":)" + nested(100000)));
  // On a thread with an ordinary stack, as the window checks.
  std::expected<std::optional<Update>, std::string> r;
  // r starts out holding a value, an empty optional, so the failure checked below can only have
  // come from the thread. The join has to come before r is read.
  std::thread([&] { r = check_for_update(settings_, "1.12.4"); }).join();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "the update manifest is invalid: nested deeper than 64 levels");
}

TEST_F(Updater, FetchesTheManifestOnlyOverVerifiedHttps) {
  fs::create_directories(www("pelto"));
  // Older than 1.12.4, so it needs no packages: the check succeeds with no offer, and the test can
  // look at the fetch alone.
  write_file(www("pelto/latest.json"), R"({"version":"1.0.0"})");
  // Shows that the unchanged settings work, so each failure below comes from the one thing its
  // case alters.
  ASSERT_TRUE(check_for_update(settings_, "1.12.4").has_value());

  struct Case {
    const char* what;
    std::string endpoint;
    std::string ca_file;
    std::string error_part;
  };
  const Case cases[] = {
      {"plain HTTP", server_->http_url("/pelto/latest.json"), certs_->ca.string(),
       "refusing a non-HTTPS update URL: http://127.0.0.1:"},
      {"redirect to plain HTTP",
       server_->https_url("/redirect?to=" + server_->http_url("/pelto/latest.json")),
       certs_->ca.string(), "refusing a non-HTTPS update URL: http://127.0.0.1:"},
      {"untrusted certificate", server_->https_url("/pelto/latest.json"), "",
       "could not download https://127.0.0.1:"},
      {"missing", server_->https_url("/pelto/none.json"), certs_->ca.string(),
       "the server answered with HTTP status 404"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings_.endpoint = c.endpoint;
    // Set together with the endpoint on each pass, because the untrusted case empties it and the
    // next case needs the test's authority again.
    settings_.ca_file = c.ca_file;
    const auto r = check_for_update(settings_, "1.12.4");
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().find(c.error_part), std::string::npos) << r.error();
  }

  // A manifest over its bound, with or without a length, is named as such.
  settings_.ca_file = certs_->ca.string();
  // The served manifest is 19 bytes long, so 10 is too small for it. The first path states that
  // length and the second streams without one; both must give the same message.
  settings_.max_manifest_bytes = 10;
  for (const char* path : {"/pelto/latest.json", "/stream/pelto/latest.json"}) {
    SCOPED_TRACE(path);
    settings_.endpoint = server_->https_url(path);
    const auto r = check_for_update(settings_, "1.12.4");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "the update manifest is larger than allowed");
  }
  // Put back before the redirect, which would otherwise fail on the size of the manifest it leads
  // to.
  settings_.max_manifest_bytes = UpdaterSettings{}.max_manifest_bytes;

  // A redirect to HTTPS is followed.
  settings_.endpoint =
      server_->https_url("/redirect?to=" + server_->https_url("/pelto/latest.json"));
  EXPECT_TRUE(check_for_update(settings_, "1.12.4").has_value());
}

TEST_F(Updater, GoesThroughTheProxyTheSystemNames) {
  fs::create_directories(www("pelto"));
  write_file(www("pelto/latest.json"), R"({"version":"1.0.0"})");
  // What is left after the scheme is the host and port, the form in which a CONNECT request names
  // its target.
  const std::string target = server_->https_url("").substr(std::string_view("https://").size());
  const std::string proxy = server_->proxy_url();
  struct Case {
    const char* what;
    std::function<std::optional<std::string>(const std::string&)> proxy_for;
    std::optional<std::string> env_proxy;
    bool tunnelled;
  };
  // A resolver that names a proxy is enough by itself, and one that returns nothing leaves the
  // choice to https_proxy. A nullptr makes an empty function, which stands for having no resolver
  // at all.
  const Case cases[] = {
      {"the system's resolver names a proxy", [&](const std::string&) { return proxy; },
       std::nullopt, true},
      {"https_proxy in the environment", nullptr, proxy, true},
      {"the resolver names none: the environment holds",
       [](const std::string&) { return std::nullopt; }, proxy, true},
      {"no proxy anywhere", nullptr, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The server appends to this log, so lines from the previous case would spoil the exact
    // comparison below. Removing a file that is not there is no error.
    fs::remove(www("proxy.log"));
    const testing_support::ScopedEnv env({{"no_proxy", std::nullopt},
                                          {"NO_PROXY", std::nullopt},
                                          {"https_proxy", c.env_proxy},
                                          {"HTTPS_PROXY", std::nullopt},
                                          {"all_proxy", std::nullopt},
                                          {"ALL_PROXY", std::nullopt}});
    settings_.proxy_for = c.proxy_for;
    const auto r = check_for_update(settings_, "1.12.4");
    ASSERT_TRUE(r.has_value()) << r.error();
    // A successful check alone does not show which way it went. The log must hold exactly one line
    // for a tunnelled check and nothing for a direct one.
    EXPECT_EQ(read_file(www("proxy.log")), c.tunnelled ? target + "\n" : "");
  }
}

}  // namespace
}  // namespace pelto::update
