// Every text of the updater that the page can show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelto::update::texts {

// The single answer of both public-key parsers, whether the base64, the length, the algorithm
// letters or the number of key lines is wrong. Like the other constants here it is a view, which
// does not turn into a std::string by itself, so callers returning an error wrap it in
// std::string(...).
inline constexpr std::string_view kBadPublicKey =
    "the configured update public key is not a minisign public key";
// Covers a wrong line layout, base64 that does not decode and wrong lengths. Only an unknown
// second algorithm letter gets the next text instead.
inline constexpr std::string_view kBadSignature =
    "the update signature is not a minisign signature";
inline constexpr std::string_view kUnknownSignatureAlgorithm =
    "the update signature uses an unknown algorithm";
// verify's answer when the signature over the data fails; the trusted comment has not been looked
// at by then.
inline constexpr std::string_view kSignatureMismatch =
    "the update package does not match its signature";
// Reached only after the data has matched its signature, so it concerns the comment alone.
inline constexpr std::string_view kTrustedCommentMismatch =
    "the update signature's trusted comment does not match its signature";
inline constexpr std::string_view kNoCrypto = "the signature library could not be initialised";
// The signature's key id comes first and the configured one second. Both are views, so swapped
// arguments would compile and blame the wrong key.
inline std::string foreign_key(std::string_view signed_by, std::string_view expected) {
  return "the update package is signed by key " + std::string(signed_by) + ", not by the key " +
         std::string(expected);
}

inline constexpr std::string_view kBadArchive = "the update package is not a valid .tar.gz archive";
inline constexpr std::string_view kArchiveTooLarge = "the update package unpacks to too much data";
inline constexpr std::string_view kArchiveLink = "the update package holds a link";
inline constexpr std::string_view kArchiveMoreThanOne =
    "the update package holds more than one file";
inline constexpr std::string_view kArchiveEmpty = "the update package holds no executable";
inline std::string archive_unsafe_path(std::string_view name) {
  return "the update package holds an unsafe path: " + std::string(name);
}
inline std::string archive_not_a_file(std::string_view name) {
  return "the update package holds something other than a file: " + std::string(name);
}

// A semantic version that does not read, and why.
inline std::string not_semver(std::string_view text, std::string_view why) {
  // For "1.2" and kExpectedMajorMinorPatch this gives: "1.2" is not a semantic version (expected
  // major.minor.patch).
  return "\"" + std::string(text) + "\" is not a semantic version (" + std::string(why) + ")";
}
// This and the next three are worded to stand inside the brackets of not_semver, hence no capital
// and no full stop.
inline constexpr std::string_view kMalformedBuildMetadata = "malformed build metadata";
inline constexpr std::string_view kMalformedPreRelease = "malformed pre-release";
inline constexpr std::string_view kPreReleaseLeadingZero = "pre-release number with a leading zero";
inline constexpr std::string_view kExpectedMajorMinorPatch = "expected major.minor.patch";

// decode_base64 reports this, but the parsers in minisign.cc replace it with kBadPublicKey or
// kBadSignature.
inline constexpr std::string_view kInvalidBase64 = "invalid base64";

// read_manifest gives this for the package's url, and only once the offered version has proved
// newer than the running one.
inline std::string not_https(std::string_view url) {
  return "refusing a non-HTTPS update URL: " + std::string(url);
}
inline constexpr std::string_view kTooLarge = "the update download is larger than allowed";
inline std::string download_failed(std::string_view url, std::string_view why) {
  return "could not download " + std::string(url) + ": " + std::string(why);
}
// Why a download failed, besides the server's status and the transfer's own error.
inline constexpr std::string_view kLibcurlDidNotStart = "libcurl did not start";
inline constexpr std::string_view kTooManyRedirects = "too many redirects";
inline constexpr std::string_view kRedirectTooLarge =
    "a redirect's body was larger than the whole download may be";
// Worded to follow the colon of download_failed, as in "could not download <url>: the server
// answered with HTTP status 404".
inline std::string http_status(long status) {
  return "the server answered with HTTP status " + std::to_string(status);
}

// The outer layer of most manifest errors; `why` is one of the reasons below, without a capital
// because it follows a colon.
inline std::string bad_manifest(std::string_view why) {
  return "the update manifest is invalid: " + std::string(why);
}
// Why a manifest is invalid.
inline constexpr std::string_view kManifestNotJson = "not JSON";
// `why` is the reader's message with its line and column.
inline std::string manifest_not_json(std::string_view why) {
  // Used inside bad_manifest, which gives "the update manifest is invalid: not JSON: " and then
  // the reader's message.
  return std::string(kManifestNotJson) + ": " + std::string(why);
}
// read_manifest skips one mark and refuses a second; it passes this through manifest_not_json, so
// "not JSON" stands before it.
inline constexpr std::string_view kSecondByteOrderMark = "it starts with two byte-order marks";
inline constexpr std::string_view kManifestNotObject = "not a JSON object";
inline constexpr std::string_view kManifestNoVersion = "no version text";
// The three package reasons come up only for a newer version: read_manifest returns without an
// update before it looks at the package when the version is not greater.
inline constexpr std::string_view kPackageNotObject = "a package is not an object";
inline constexpr std::string_view kPackageNoUrl = "the package has no url";
inline constexpr std::string_view kPackageNoSignature = "the package has no signature";
// `levels` is the deepest nesting still accepted: with 64, the 65th level brings this text. It
// goes straight into bad_manifest, without "not JSON", since the text may be well-formed.
inline std::string manifest_too_deep(int levels) {
  return "nested deeper than " + std::to_string(levels) + " levels";
}
// Names the manifest itself, so it is returned as it is and not wrapped in bad_manifest.
inline std::string bad_manifest_version(std::string_view why) {
  return "the update manifest's version is not usable: " + std::string(why);
}
// One text for three cases in read_manifest: no packages member, one that is not an object, and
// one without a member for `target`.
inline std::string no_package_for(std::string_view target) {
  return "the update manifest offers no package for " + std::string(target);
}
inline constexpr std::string_view kUnknownUpdate = "unknown update handle";
inline constexpr std::string_view kInstallRunning = "an update is already being installed";

// StagedExecutable passes the path of the executable to be replaced, even when the call that
// failed was on the temporary file beside it. `why` is the system's text for errno.
inline std::string install_failed(std::string_view path, std::string_view why) {
  return "could not install the update at " + std::string(path) + ": " + std::string(why);
}

// The bounds on what is fetched and on what may be installed.
inline constexpr std::string_view kManifestTooLarge = "the update manifest is larger than allowed";
inline std::string too_slow(std::uint64_t bytes_per_second, std::int64_t seconds) {
  // Only whole multiples of 1024 are shown in KiB, so the division never rounds: 2048 gives "2
  // KiB/s", while 1500 stays "1500 bytes/s".
  const std::string rate = bytes_per_second % 1024 == 0
                               ? std::to_string(bytes_per_second / 1024) + " KiB/s"
                               : std::to_string(bytes_per_second) + " bytes/s";
  return "the server sent under " + rate + " on average over " + std::to_string(seconds) + " s";
}
inline constexpr std::string_view kArchiveHeaderTooLarge =
    "the update package holds an oversized header";
inline constexpr std::string_view kExecutableEmpty = "the update package's executable is empty";
inline std::string not_an_executable(std::string_view name) {
  return "the update package's " + std::string(name) + " is not an ELF executable for this machine";
}
inline std::string executable_cut_short(std::string_view name) {
  return "the update package's " + std::string(name) +
         " is cut short: a part of the program lies past its end";
}
inline std::string shared_library(std::string_view name) {
  return "the update package's " + std::string(name) + " is a shared library, not a program";
}
// The program's name comes first, its loader second; both are views, so the compiler does not
// notice a swap.
inline std::string missing_interpreter(std::string_view name, std::string_view interpreter) {
  return "the update package's " + std::string(name) + " needs the program loader " +
         std::string(interpreter) + ", which this machine does not have";
}
// What makes a program that reads as one impossible to start: the texts
// below complete "the update package's <name> …" or "… as its program loader,
// which …".
inline constexpr std::string_view kSegmentOverMemory =
    "has a segment with more bytes in the file than in memory";
// Starts with a verb because it follows the file's name: malformed_executable("app",
// kStartsOutsideCode) gives "the update package's app starts outside its executable segments".
inline constexpr std::string_view kStartsOutsideCode = "starts outside its executable segments";
inline std::string malformed_executable(std::string_view name, std::string_view why) {
  return "the update package's " + std::string(name) + " " + std::string(why);
}
inline std::string relative_interpreter(std::string_view name, std::string_view interpreter) {
  return "the update package's " + std::string(name) +
         " names its program loader by a relative path: " + std::string(interpreter);
}
// `why` has to read on after "which": with "app", "/lib/ld.so" and kLoaderCutShort the end is
// "names /lib/ld.so as its program loader, which is cut short".
inline std::string not_a_loader(std::string_view name, std::string_view interpreter,
                                std::string_view why) {
  return "the update package's " + std::string(name) + " names " + std::string(interpreter) +
         " as its program loader, which " + std::string(why);
}
// Why a file is not a program loader.
inline constexpr std::string_view kLoaderNotSharedObject =
    "is not an ELF shared object for this machine";
inline constexpr std::string_view kLoaderIsProgram = "is a program, not a program loader";
inline constexpr std::string_view kLoaderCutShort = "is cut short";
// Also a reason for not_a_loader and no sentence of its own; `why` is a further cause after the
// colon.
inline std::string loader_unreadable(std::string_view why) {
  return "could not be read: " + std::string(why);
}
// A whole sentence, unlike loader_unreadable, so it needs no wrapper: it already names the
// package's file.
inline std::string executable_unreadable(std::string_view name, std::string_view why) {
  return "could not read back the update package's " + std::string(name) + ": " + std::string(why);
}

}  // namespace pelto::update::texts
