/*
 * Carries an update from manifest to installed executable in two separate calls that share no
 * state. The first fetches the manifest and returns an Update or null; the caller hands that
 * Update to the second, which downloads the package into memory and passes the bytes on to be
 * verified, staged and committed. Both fetches build their options in one helper and differ in
 * size limit and error text. Each step runs only if the one before succeeded, and its error text
 * is returned unchanged.
 */
#include "update/updater.h"

#include "update/archive.h"
#include "update/executable_check.h"
#include "update/minisign.h"
#include "update/staged_executable.h"
#include "update/texts.h"

namespace pelto::update {
namespace {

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
  // Equal ids show only that the signature names the configured key. The package itself is judged
  // by verify in install_package, once its bytes have arrived.
  if (sig->key_id != key->key_id) {
    return std::unexpected(texts::foreign_key(key_id_text(sig->key_id), key_id_text(key->key_id)));
  }

  auto options = fetch_options(settings, settings.max_package_bytes, texts::kTooLarge);
  // Both callbacks hold `sink` by reference and call it without a test, so `sink` must not be an
  // empty function. The length is passed on as an optional and may be absent.
  options.on_start = [&](std::optional<std::uint64_t> length) {
    sink({DownloadEvent::kStarted, length, 0});
  };
  options.on_chunk = [&](std::uint64_t n) { sink({DownloadEvent::kProgress, std::nullopt, n}); };
  auto package = fetch_https(update.url, options);
  if (!package) return std::unexpected(package.error());
  // Marks the end of the download, not of the update: verifying or installing can still fail after
  // this event.
  sink({DownloadEvent::kFinished, std::nullopt, 0});
  return install_package(settings, *package, update.signature, executable);
}

std::expected<void, std::string> install_package(const UpdaterSettings& settings,
                                                 std::string_view package,
                                                 std::string_view signature,
                                                 const std::filesystem::path& executable) {
  // Parsed here as well because this function is public and must not rely on the checks in
  // download_and_install.
  auto key = parse_public_key_setting(settings.public_key);
  if (!key) return std::unexpected(key.error());
  auto sig = parse_signature(signature);
  if (!sig) return std::unexpected(sig.error());
  // Comes before anything touches the disk, so a package that fails verification neither clears
  // leftovers nor creates a staged file.
  if (auto ok = verify(*key, *sig, package); !ok) return std::unexpected(ok.error());
  // Runs before the new staged file exists, so the clearing cannot catch the file this install is
  // about to write.
  remove_leftovers(executable);
  auto staged = StagedExecutable::create(executable);
  if (!staged) return std::unexpected(staged.error());
  // Only a verified package is unpacked, from the very bytes verified.
  auto unpacked = unpack_executable(package, settings.max_unpacked_bytes,
                                    [&](std::string_view piece) { return staged->append(piece); });
  if (!unpacked) return std::unexpected(unpacked.error());
  auto runnable = check_executable(unpacked->name, staged->fd());
  if (!runnable) return std::unexpected(runnable.error());
  // The only step that replaces `executable`; every earlier return leaves commit uncalled.
  return staged->commit();
}

}  // namespace pelto::update
