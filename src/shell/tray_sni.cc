// The tray as a StatusNotifierItem on the session bus, its menu over dbusmenu.
#include <libdbusmenu-glib/client.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "shell/app_state.h"
#include "shell/texts.h"
#include "shell/window_policy.h"

namespace pelto::shell {
namespace {

// Registration tells the watcher just the bus name, so the object has to be at this conventional
// path.
constexpr const char* kItemPath = "/StatusNotifierItem";
// Used for the menu server and for the `Menu` property; a host finds the menu only if both agree.
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

// GDBus checks calls against this description before the callbacks run, so a property or method
// must be listed here as well as handled in `on_get_property` or `on_method`. The properties are
// all read-only, which is why no setter is given.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// The icon as the item protocol wants it: ARGB32 pixels in network byte order.
GVariant* icon_pixmaps() {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  // If the icon cannot be decoded the array stays empty, which is still a valid value of the
  // property's type.
  if (GdkPixbuf* pixbuf = tray_icon_pixbuf()) {
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    std::vector<guint8> argb;
    // Four bytes a pixel: a 44 x 44 icon takes 7744.
    argb.reserve(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Rows are found by the stride, which may be larger than width times channels because of
        // padding.
        const guint8* p = pixels + y * stride + x * channels;
        // GdkPixbuf stores R, G, B, A and the protocol wants alpha first: 10 20 30 FF becomes FF
        // 10 20 30. Without an alpha channel the pixel counts as opaque.
        argb.push_back(channels == 4 ? p[3] : 0xFF);
        argb.insert(argb.end(), {p[0], p[1], p[2]});
      }
    }
    // Copies the pixels, so `argb` may go out of scope; the new floating reference is taken over
    // by the builder.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&builder, "(ii@ay)", width, height, bytes);
    g_object_unref(pixbuf);
  }
  return g_variant_builder_end(&builder);
}

// The element type is given because an array without children has nothing to infer it from.
GVariant* empty_pixmaps() {
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

class StatusNotifierTray;

// What a menu entry's signal handler needs: the tray to act on and the entry's id, which is a view
// and not a copy.
struct MenuHit {
  StatusNotifierTray* tray;
  std::string_view id;
};

// Owns all that the item has on the bus. The GLib callbacks hold a raw pointer to this object, so
// it must stay at one address, which the deleted copies help to ensure, and must undo its
// registrations before it goes.
class StatusNotifierTray : public Tray {
 public:
  StatusNotifierTray(AppState& state, GDBusConnection* bus)
      : state_(state), bus_(G_DBUS_CONNECTION(g_object_ref(bus))) {
    // The process id makes the name unique on the session bus: process 4321 gets
    // "org.kde.StatusNotifierItem-4321-1".
    bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
  }
  // Also cleans up after a `start` that stopped halfway: a zero id or null pointer marks a step
  // not reached. The watch ends first so that the item is not registered again during teardown,
  // and the connection is released last because the steps before it use it. `hits_` is destroyed
  // after this body, so it outlasts the unref of the menu server.
  ~StatusNotifierTray() override {
    if (watch_ != 0) g_bus_unwatch_name(watch_);
    if (owner_ != 0) g_bus_unown_name(owner_);
    if (registration_ != 0) g_dbus_connection_unregister_object(bus_, registration_);
    if (server_ != nullptr) g_object_unref(server_);
    if (info_ != nullptr) g_dbus_node_info_unref(info_);
    g_object_unref(bus_);
  }
  StatusNotifierTray(const StatusNotifierTray&) = delete;
  StatusNotifierTray& operator=(const StatusNotifierTray&) = delete;

  // Exports the object and builds the menu before taking the name and watching for the watcher, so
  // that a host reacting to the registration finds both in place. A false return makes
  // `create_status_notifier` give null, and `create_tray` then uses the status icon.
  bool start() {
    info_ = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    if (info_ == nullptr) return false;
    static const GDBusInterfaceVTable vtable{on_method, on_get_property, nullptr, {}};
    registration_ = g_dbus_connection_register_object(bus_, kItemPath, info_->interfaces[0],
                                                      &vtable, this, nullptr, nullptr);
    if (registration_ == 0) return false;
    build_menu();
    owner_ = g_bus_own_name_on_connection(bus_, bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                          nullptr, nullptr, nullptr, nullptr);
    // Registers now and again whenever the watcher comes back (a restarted panel).
    watch_ = g_bus_watch_name_on_connection(bus_, kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                            on_watcher_appeared, nullptr, this, nullptr);
    return true;
  }

 private:
  void build_menu() {
    server_ = dbusmenu_server_new(kMenuPath);
    DbusmenuMenuitem* root = dbusmenu_menuitem_new();
    for (const auto& item : kTrayMenu) {
      DbusmenuMenuitem* entry = dbusmenu_menuitem_new();
      // An entry without an id is a separator; it gets no handler and no MenuHit.
      if (item.id.empty()) {
        dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_TYPE,
                                       DBUSMENU_CLIENT_TYPES_SEPARATOR);
      } else {
        dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_LABEL,
                                       std::string(item.label).c_str());
        // Each hit is allocated on its own because the signal keeps its address; hits stored
        // directly in the vector would move when it grows.
        hits_.push_back(std::make_unique<MenuHit>(MenuHit{this, item.id}));
        g_signal_connect(entry, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_item),
                         hits_.back().get());
      }
      dbusmenu_menuitem_child_append(root, entry);
      // The parent holds its own reference after the append, so the local one is dropped.
      g_object_unref(entry);
    }
    dbusmenu_server_set_root(server_, root);
    g_object_unref(root);
  }

  // Runs on each appearance of the watcher's name. The call is asynchronous and its result is
  // ignored, so a slow or failing watcher does not block the main loop.
  static void on_watcher_appeared(GDBusConnection* bus, const gchar*, const gchar*, gpointer data) {
    auto* self = static_cast<StatusNotifierTray*>(data);
    g_dbus_connection_call(bus, kWatcher, "/StatusNotifierWatcher", kWatcher,
                           "RegisterStatusNotifierItem",
                           g_variant_new("(s)", self->bus_name_.c_str()), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  }

  static void on_item(DbusmenuMenuitem*, guint, gpointer data) {
    auto* hit = static_cast<MenuHit*>(data);
    // The id is turned into an action by the window policy; this handler just applies it.
    apply_window_action(hit->tray->state_, tray_menu_action(hit->id));
  }

  static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                        gpointer data) {
    auto* self = static_cast<StatusNotifierTray*>(data);
    // Activate is the primary click (the left button released): it shows the
    // window. The host opens the menu itself; the other clicks do nothing.
    if (g_strcmp0(method, "Activate") == 0 &&
        tray_click_action(MouseButton::kLeft, true) == WindowAction::kShow) {
      show_main_window(self->state_);
    }
    // Every method is answered, also those that do nothing, since a caller would otherwise wait
    // until its timeout. Null stands for the empty result that all four methods declare.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  // Values are built afresh for each read, so the icon is decoded again whenever a host asks for
  // IconPixmap. The returned floating reference is taken over by GDBus.
  static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* name, GError** error, gpointer) {
    const std::string_view p = name;
    if (p == "Category") return g_variant_new_string("ApplicationStatus");
    if (p == "Id") return g_variant_new_string("pelto-tray");
    if (p == "Title") return g_variant_new_string(std::string(texts::kTooltip).c_str());
    if (p == "Status") return g_variant_new_string("Active");
    if (p == "WindowId") return g_variant_new_int32(0);
    if (p == "IconPixmap") return icon_pixmaps();
    if (p == "OverlayIconPixmap" || p == "AttentionIconPixmap") return empty_pixmaps();
    if (p == "IconName" || p == "OverlayIconName" || p == "AttentionIconName" ||
        p == "AttentionMovieName") {
      return g_variant_new_string("");
    }
    if (p == "ToolTip") {
      // The "@" takes a ready-made GVariant for the pixmap array; the values must follow the
      // (sa(iiay)ss) order of the introspection data.
      return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(),
                           std::string(texts::kTooltip).c_str(), "");
    }
    // FALSE tells the host that the item accepts Activate and is not merely a menu.
    if (p == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (p == "Menu") return g_variant_new_object_path(kMenuPath);
    // GDBus needs either a value or an error, so the null return must come with `error` set.
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    return nullptr;
  }

  // A reference, so the AppState must outlive the tray and its callbacks.
  AppState& state_;
  GDBusConnection* bus_;
  std::string bus_name_;
  GDBusNodeInfo* info_ = nullptr;
  guint registration_ = 0;
  guint owner_ = 0;
  guint watch_ = 0;
  DbusmenuServer* server_ = nullptr;
  std::vector<std::unique_ptr<MenuHit>> hits_;
};

}  // namespace

// On failure the half-started tray is destroyed here, which undoes the steps that had succeeded.
std::unique_ptr<Tray> create_status_notifier(AppState& state, GDBusConnection* bus) {
  auto tray = std::make_unique<StatusNotifierTray>(state, bus);
  if (!tray->start()) return nullptr;
  return tray;
}

}  // namespace pelto::shell
