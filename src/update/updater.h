// The application's self-update: ask the manifest whether a newer version is
// offered, download its package for this platform, verify the package's
// minisign signature against the configured key, unpack the one executable and
// put it in place of the running one.
//
// The manifest (JSON, at the configured HTTPS endpoint):
//   {"version": "1.12.5", "date": "…", "notes": "…",
//    "packages": {"linux-x86_64": {"url": "https://….tar.gz",
//                                  "signature": "<the package's .minisig file>"}}}
// "date" and "notes" are optional texts; every other platform key is ignored.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "update/fetch.h"

namespace pelto::update {

struct UpdaterSettings {
  std::string endpoint;    // the manifest's HTTPS URL
  std::string public_key;  // base64 of the minisign public-key file
  std::string target = "linux-x86_64";
  std::uint64_t max_manifest_bytes = 1 << 20;
  std::uint64_t max_package_bytes = std::uint64_t{256} << 20;
  std::uint64_t max_unpacked_bytes = std::uint64_t{512} << 20;
  MinimumPace pace;     // for the manifest and the package alike
  std::string ca_file;  // empty: the system's certificate store
  // The system's proxy for a URL, when it names one (see FetchOptions).
  std::function<std::optional<std::string>(const std::string& url)> proxy_for;
};

// An offered update.
struct Update {
  std::string current_version;
  std::string version;
  std::optional<std::string> date;
  std::optional<std::string> body;
  // The manifest's text as it came (without its byte-order mark), known to be
  // one JSON value and blanks only, nested no deeper than the check allows;
  // kept as text, never as a tree.
  std::string raw_json;
  std::string url;
  std::string signature;
};

// Null when the manifest's version is not strictly newer than `current`. A
// manifest whose version is not a semantic version is an error saying why.
// The text must be UTF-8 and one JSON value (after at most one byte-order
// mark) with nothing but blanks after it, nested at most 64 levels deep; what
// is wrong is named with its line and column.
std::expected<std::optional<Update>, std::string> read_manifest(std::string_view text,
                                                                std::string_view target,
                                                                std::string_view current);

std::expected<std::optional<Update>, std::string> check_for_update(const UpdaterSettings& settings,
                                                                   std::string_view current);

struct DownloadEvent {
  enum Kind { kStarted, kProgress, kFinished };
  Kind kind = kStarted;
  std::optional<std::uint64_t> content_length;  // kStarted
  std::uint64_t chunk_length = 0;               // kProgress
};
using EventSink = std::function<void(const DownloadEvent&)>;

// Downloads, verifies and installs `update` over `executable`; the events are
// handed to `sink` in order on the calling thread before it returns. On any
// failure the executable is left as it was. A download that goes on too slowly
// (see MinimumPace) fails like any other.
std::expected<void, std::string> download_and_install(const UpdaterSettings& settings,
                                                      const Update& update,
                                                      const std::filesystem::path& executable,
                                                      const EventSink& sink);

// The steps after the download: verify; clear what earlier interrupted
// installs left; unpack the verified bytes straight into a new file beside
// `executable`; check that it is an executable for this machine; rename it
// over `executable`.
std::expected<void, std::string> install_package(const UpdaterSettings& settings,
                                                 std::string_view package,
                                                 std::string_view signature,
                                                 const std::filesystem::path& executable);

}  // namespace pelto::update
