// A StatusNotifierWatcher with one host, for the tray test: owns
// org.kde.StatusNotifierWatcher on the session bus, prints "ready" once it
// does, and "registered <service>" for every item that registers.
#include <gio/gio.h>

#include <cstdio>
#include <string>

namespace {

// Stands in for the desktop's tray watcher and reports what happens as lines on stdout. main asks
// for the bus name; GLib then calls on_bus to export the object and, once the name is owned,
// on_name. After that the main loop passes method calls to on_method and property reads to on_get,
// which share g_item. The names in this XML must match the strings those two compare.
constexpr const char* kXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  </interface>
</node>)xml";

// Holds only the latest registered service; empty means that none has registered yet.
std::string g_item;

void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
               GVariant* params, GDBusMethodInvocation* invocation, gpointer) {
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    // The & in the format borrows the string from params, so it is copied into g_item to outlive
    // the call.
    const gchar* service = nullptr;
    g_variant_get(params, "(&s)", &service);
    g_item = service;
    std::printf("registered %s\n", service);
    // Stdout to a pipe is buffered in blocks, so without the flush a waiting reader would not see
    // the line.
    std::fflush(stdout);
  }
  // Both methods get an empty reply, so registering a host succeeds without being recorded.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                 GError**, gpointer) {
  if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  // The one readable property left is the item list, with zero or one entry.
  const gchar* items[] = {g_item.c_str(), nullptr};
  return g_variant_new_strv(items, g_item.empty() ? 0 : 1);
}

void on_bus(GDBusConnection* bus, const gchar*, gpointer) {
  static const GDBusInterfaceVTable vtable{on_method, on_get, nullptr, {}};
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kXml, nullptr);
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", info->interfaces[0], &vtable,
                                    nullptr, nullptr, nullptr);
  // The registration holds its own reference to the interface description, so the parsed tree can
  // be released here.
  g_dbus_node_info_unref(info);
}

void on_name(GDBusConnection*, const gchar*, gpointer) {
  std::printf("ready\n");
  std::fflush(stdout);
}

}  // namespace

int main() {
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                 on_bus, on_name, nullptr, nullptr, nullptr);
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
