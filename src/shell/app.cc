#include "shell/app.h"

#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "shell/app_state.h"
#include "shell/relaunch.h"
#include "shell/texts.h"
#include "update/staged_executable.h"

namespace pelto::shell {
namespace {

void on_startup(GApplication*, gpointer data) {
  auto& state = *static_cast<AppState*>(data);
  // The application lives on in the tray while its window is hidden.
  g_application_hold(G_APPLICATION(state.app));
  state.web_context = create_web_context(state);
  state.view = create_web_view(state);
  state.window = create_main_window(state);
  state.tray = create_tray(state);
  // What an update cut short in an earlier run left beside the executable.
  update::remove_leftovers(running_executable());
}

// The first start and every later start of a second instance show the window.
void on_activate(GApplication*, gpointer data) {
  show_main_window(*static_cast<AppState*>(data));
}

// The proxy the desktop names for `url` (its proxy settings, or the *_proxy
// variables), or none for a direct connection or when it cannot tell.
std::optional<std::string> system_proxy(const std::string& url) {
  GError* error = nullptr;
  gchar** proxies =
      g_proxy_resolver_lookup(g_proxy_resolver_get_default(), url.c_str(), nullptr, &error);
  if (proxies == nullptr) {
    g_clear_error(&error);
    return std::nullopt;
  }
  std::optional<std::string> proxy;
  if (proxies[0] != nullptr && std::string_view(proxies[0]) != "direct://") proxy = proxies[0];
  g_strfreev(proxies);
  return proxy;
}

// The updater's settings from the configuration. A test run under automation
// may point it at its own server, key and certificate authority.
update::UpdaterSettings updater_settings(const AppContext& context, bool automation) {
  update::UpdaterSettings settings;
  settings.endpoint = context.updater.endpoint;
  settings.public_key = context.updater.public_key;
  settings.proxy_for = system_proxy;
  if (!automation) return settings;
  // A driven window asks no server but the test's own.
  const char* endpoint = g_getenv("PELTO_TEST_UPDATE_ENDPOINT");
  settings.endpoint = endpoint != nullptr ? endpoint : "https://127.0.0.1:9/pelto/latest.json";
  if (const char* v = g_getenv("PELTO_TEST_UPDATE_PUBLIC_KEY")) settings.public_key = v;
  if (const char* v = g_getenv("PELTO_TEST_UPDATE_CA_FILE")) settings.ca_file = v;
  return settings;
}

}  // namespace

int app_main(int argc, char** argv, const AssetTable& assets, CommandHandler handler) {
  bool automation = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) automation = true;
  }
  prepare_relaunch(argc, argv);

  auto context = build_context_on_thread(assets);
  if (!context) {
    std::cerr << context.error() << std::endl;
    return 101;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    std::cerr << texts::kRunFailed << texts::kNoDisplay << " \""
              << (display != nullptr ? display : "") << "\"" << std::endl;
    return 101;
  }

  AppState state;
  state.context = *context;
  state.handler = std::move(handler);
  state.automation = automation;
  state.updater = updater_settings(state.context, automation);
  // A test run under automation is its own instance; a normal start defers to
  // the running one.
  const auto flags = automation ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
  state.app = gtk_application_new(std::string(state.context.identifier).c_str(), flags);
  g_signal_connect(state.app, "startup", G_CALLBACK(on_startup), &state);
  g_signal_connect(state.app, "activate", G_CALLBACK(on_activate), &state);

  char* run_argv[] = {argv[0], nullptr};
  const int rc = g_application_run(G_APPLICATION(state.app), 1, run_argv);
  if (rc != 0) {
    std::cerr << texts::kRunFailed << texts::kRunEndedWithStatus << rc << std::endl;
    return 101;
  }
  return state.exit_status;
}

}  // namespace pelto::shell
