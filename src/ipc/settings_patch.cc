/*
 * Writes a settings change as a named JSON object, with one overload of write for each value type.
 */
#include "ipc/settings_patch.h"

namespace pelto::ipc {
namespace {

// The key is written even for an empty optional, so the object keeps the same members whatever is
// set.
void write(json::Writer& w, std::string_view name, const std::optional<std::string>& v) {
  w.key(name);
  v ? w.string(*v) : w.null();
}

void write(json::Writer& w, std::string_view name, const std::optional<bool>& v) {
  w.key(name);
  v ? w.boolean(*v) : w.null();
}

void write(json::Writer& w, std::string_view name, const std::optional<std::uint16_t>& v) {
  w.key(name);
  v ? w.u64(*v) : w.null();
}

}  // namespace

void SettingsPatch::serialize(json::Writer& w, std::string_view member) const {
  // Writes a member, not a whole document, so the caller must have an object open in w.
  w.key(member).begin_object();
  write(w, "tld", tld);
  write(w, "default_php", default_php);
  write(w, "auto_start", auto_start);
  write(w, "http_port", http_port);
  write(w, "https_port", https_port);
  write(w, "dns_port", dns_port);
  write(w, "mail_enabled", mail_enabled);
  write(w, "mail_port", mail_port);
  w.end_object();
}

}  // namespace pelto::ipc
