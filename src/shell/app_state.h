// What the GTK parts of the shell share while the application runs; main
// thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/app.h"
#include "shell/context.h"
#include "shell/updater_calls.h"
#include "shell/window_policy.h"
#include "update/updater.h"

namespace pelto::shell {

class Tray {
 public:
  virtual ~Tray() = default;
};

struct AppState {
  AppContext context;
  CommandHandler handler;
  bool automation = false;
  GtkApplication* app = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebContext* web_context = nullptr;
  WebKitWebView* view = nullptr;
  // From the shell's own load of its page until the main frame commits it.
  bool loading_page = false;
  std::unique_ptr<Tray> tray;
  int exit_status = 0;
  update::UpdaterSettings updater;
  std::shared_ptr<OfferedUpdates> offered_updates = std::make_shared<OfferedUpdates>();
};

// window.cc
GtkWindow* create_main_window(AppState& state);
void show_main_window(AppState& state);
void quit_application(AppState& state, int status);
void apply_window_action(AppState& state, WindowAction action);

// webview.cc
WebKitWebContext* create_web_context(AppState& state);
WebKitWebView* create_web_view(AppState& state);

// scheme.cc
void register_asset_scheme(WebKitWebContext* context, const AssetTable& assets);

// bridge.cc
void install_bridge(AppState& state, WebKitUserContentManager* manager);

// updater_bridge.cc: the updater's calls, run off the main thread.
void run_update_check(AppState& state, Reply reply);
void run_update_install(AppState& state, const DownloadRequest& request, Reply reply);

// tray.cc: the StatusNotifierItem when a host is there, else the status icon.
std::unique_ptr<Tray> create_tray(AppState& state);
std::unique_ptr<Tray> create_status_notifier(AppState& state, GDBusConnection* bus);
std::unique_ptr<Tray> create_status_icon(AppState& state);
GdkPixbuf* tray_icon_pixbuf();

}  // namespace pelto::shell
