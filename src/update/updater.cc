#include "update/updater.h"

#include <nlohmann/json.hpp>

#include "update/archive.h"
#include "update/executable_check.h"
#include "update/minisign.h"
#include "update/staged_executable.h"
#include "update/texts.h"
#include "update/version.h"

namespace pelto::update {
namespace {

using Json = nlohmann::json;

// Deeper than any manifest needs, and shallow enough that nothing which walks
// the parsed manifest can run out of stack.
constexpr int kMaxManifestDepth = 64;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whether `text` nests arrays and objects deeper than `limit`, counting the
// brackets outside strings. Read before anything parses the text.
bool nested_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;  // the escaped character
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

std::optional<std::string> optional_text(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// A fetch under the settings' pace, certificates and proxy, bounded at
// `max_bytes` with `too_large` as its error.
FetchOptions fetch_options(const UpdaterSettings& settings, std::uint64_t max_bytes,
                           std::string_view too_large) {
  FetchOptions options;
  options.max_bytes = max_bytes;
  options.too_large_error = too_large;
  options.pace = settings.pace;
  options.ca_file = settings.ca_file;
  options.proxy_for = settings.proxy_for;
  return options;
}

}  // namespace

std::expected<std::optional<Update>, std::string> read_manifest(std::string_view text,
                                                                std::string_view target,
                                                                std::string_view current) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  if (nested_deeper_than(text, kMaxManifestDepth)) {
    return std::unexpected(texts::bad_manifest(texts::manifest_too_deep(kMaxManifestDepth)));
  }
  Json manifest = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (manifest.is_discarded()) return std::unexpected(texts::bad_manifest(texts::kManifestNotJson));
  if (!manifest.is_object()) return std::unexpected(texts::bad_manifest(texts::kManifestNotObject));
  auto version_it = manifest.find("version");
  if (version_it == manifest.end() || !version_it->is_string()) {
    return std::unexpected(texts::bad_manifest(texts::kManifestNoVersion));
  }
  const std::string version = version_it->get<std::string>();
  auto offered = parse_semver(version);
  if (!offered) return std::unexpected(texts::bad_manifest_version(offered.error()));
  auto running = parse_semver(current);
  if (!running) return std::unexpected(texts::bad_manifest_version(running.error()));
  if (compare(*offered, *running) != std::strong_ordering::greater) return std::nullopt;

  auto packages = manifest.find("packages");
  if (packages == manifest.end() || !packages->is_object()) {
    return std::unexpected(texts::no_package_for(target));
  }
  auto package = packages->find(std::string(target));
  if (package == packages->end()) return std::unexpected(texts::no_package_for(target));
  if (!package->is_object()) return std::unexpected(texts::bad_manifest(texts::kPackageNotObject));
  auto url = optional_text(*package, "url");
  auto signature = optional_text(*package, "signature");
  if (!url) return std::unexpected(texts::bad_manifest(texts::kPackageNoUrl));
  if (!signature) return std::unexpected(texts::bad_manifest(texts::kPackageNoSignature));
  if (!is_https_url(*url)) return std::unexpected(texts::not_https(*url));

  Update update;
  update.current_version = std::string(current);
  update.version = version;
  update.date = optional_text(manifest, "date");
  update.body = optional_text(manifest, "notes");
  update.url = std::move(*url);
  update.signature = std::move(*signature);
  update.raw_json = std::string(text);
  return update;
}

std::expected<std::optional<Update>, std::string> check_for_update(const UpdaterSettings& settings,
                                                                   std::string_view current) {
  auto text = fetch_https(settings.endpoint, fetch_options(settings, settings.max_manifest_bytes,
                                                           texts::kManifestTooLarge));
  if (!text) return std::unexpected(text.error());
  return read_manifest(*text, settings.target, current);
}

std::expected<void, std::string> download_and_install(const UpdaterSettings& settings,
                                                      const Update& update,
                                                      const std::filesystem::path& executable,
                                                      const EventSink& sink) {
  // A package that could never verify is not downloaded.
  auto key = parse_public_key_setting(settings.public_key);
  if (!key) return std::unexpected(key.error());
  auto sig = parse_signature(update.signature);
  if (!sig) return std::unexpected(sig.error());
  if (sig->key_id != key->key_id) {
    return std::unexpected(texts::foreign_key(key_id_text(sig->key_id), key_id_text(key->key_id)));
  }

  auto options = fetch_options(settings, settings.max_package_bytes, texts::kTooLarge);
  options.on_start = [&](std::optional<std::uint64_t> length) {
    sink({DownloadEvent::kStarted, length, 0});
  };
  options.on_chunk = [&](std::uint64_t n) { sink({DownloadEvent::kProgress, std::nullopt, n}); };
  auto package = fetch_https(update.url, options);
  if (!package) return std::unexpected(package.error());
  sink({DownloadEvent::kFinished, std::nullopt, 0});
  return install_package(settings, *package, update.signature, executable);
}

std::expected<void, std::string> install_package(const UpdaterSettings& settings,
                                                 std::string_view package,
                                                 std::string_view signature,
                                                 const std::filesystem::path& executable) {
  auto key = parse_public_key_setting(settings.public_key);
  if (!key) return std::unexpected(key.error());
  auto sig = parse_signature(signature);
  if (!sig) return std::unexpected(sig.error());
  if (auto ok = verify(*key, *sig, package); !ok) return std::unexpected(ok.error());
  remove_leftovers(executable);
  auto staged = StagedExecutable::create(executable);
  if (!staged) return std::unexpected(staged.error());
  // Only a verified package is unpacked, from the very bytes verified.
  auto unpacked = unpack_executable(package, settings.max_unpacked_bytes,
                                    [&](std::string_view piece) { return staged->append(piece); });
  if (!unpacked) return std::unexpected(unpacked.error());
  auto runnable = check_executable(unpacked->name, staged->fd());
  if (!runnable) return std::unexpected(runnable.error());
  return staged->commit();
}

}  // namespace pelto::update
