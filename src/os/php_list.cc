/*
 * Builds the page's JSON by reading the registry of `home`, checking one build's executable after
 * another and writing each row straight into a growing string.
 */
#include "os/php_list.h"

#include "json/writer.h"
#include "os/php_probes.h"
#include "os/php_registry.h"

namespace pelto::os {

std::string php_list(std::string_view home, std::chrono::milliseconds timeout) {
  std::string out;
  json::Writer w(out);
  w.begin_array();
  for (const auto& [name, build] : read_php_registry(home)) {
    // A build registered without a CLI binary is checked through its FPM binary.
    const ExtensionCheck check =
        check_extensions(build.cli_binary.value_or(build.fpm_binary), timeout);
    w.begin_object();
    w.key("version").string(build.version);
    w.key("fpm_binary").string(build.fpm_binary);
    w.key("user_registered").boolean(build.user_registered);
    w.key("variant");
    if (build.variant)
      w.string(*build.variant);
    else
      w.null();
    w.key("extension_summary").string(summarize_extensions(check));
    // An unreadable module listing leaves `check.missing` empty, so an empty array here can also
    // mean that nothing could be checked.
    w.key("missing_required").begin_array();
    for (const auto& entry : extensions_of_tier(check.missing, ExtensionTier::kRequired))
      w.string(entry.name);
    w.end_array();
    w.end_object();
  }
  w.end_array();
  return out;
}

}  // namespace pelto::os
