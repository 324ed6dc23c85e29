// Picks the tray: a StatusNotifierItem when the session bus has a watcher with
// a host, else the status icon. Also decodes the compiled-in icon.
#include <span>

#include "shell/app_state.h"
#include "shell/tray_icon.h"
#include "shell/window_policy.h"

namespace pelto::shell {
namespace {

// Serves as the bus name and, in the property call, also as the interface name.
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

// Asks the bus daemon, not the watcher, so the question does not start one. An error or no answer
// within 2000 ms counts as absent.
bool watcher_present(GDBusConnection* bus) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", kWatcher), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
      nullptr);
  if (reply == nullptr) return false;
  gboolean has_owner = FALSE;
  g_variant_get(reply, "(b)", &has_owner);
  g_variant_unref(reply);
  return has_owner != FALSE;
}

// A watcher may run with no panel to show items, hence this second question. A failed call counts
// as no host.
bool host_registered(GDBusConnection* bus) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kWatcher, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kWatcher, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (reply == nullptr) return false;
  GVariant* value = nullptr;
  // The property arrives wrapped in a variant; unpacking it gives a new reference, released below.
  g_variant_get(reply, "(v)", &value);
  const bool registered =
      g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value) != FALSE;
  g_variant_unref(value);
  g_variant_unref(reply);
  return registered;
}

}  // namespace

// The caller owns the returned reference and must release it; null means that the icon could not
// be decoded.
GdkPixbuf* tray_icon_pixbuf() {
  const auto png = tray_icon_png();
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return nullptr;
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    // The loader owns the pixbuf, so without this reference the unref below would free it.
    if (pixbuf != nullptr) g_object_ref(pixbuf);
  }
  g_object_unref(loader);
  return pixbuf;
}

// Falls back to the status icon when there is no bus, when the policy picks it, or when the
// notifier fails to start. Both questions are asked before the choice and each blocks for up to 2
// s, so start-up can wait 4 s on them.
std::unique_ptr<Tray> create_tray(AppState& state) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  std::unique_ptr<Tray> tray;
  if (bus != nullptr && choose_tray_backend(watcher_present(bus), host_registered(bus)) ==
                            TrayBackend::kStatusNotifier) {
    tray = create_status_notifier(state, bus);
  }
  // The notifier took its own reference, so this one can go whichever tray was made.
  if (bus != nullptr) g_object_unref(bus);
  if (!tray) tray = create_status_icon(state);
  return tray;
}

}  // namespace pelto::shell
