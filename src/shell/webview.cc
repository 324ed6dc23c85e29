// The web context (storage, URI scheme, automation) and the one web view.
#include <string>
#include <string_view>

#include "shell/app_state.h"
#include "shell/origin.h"

namespace pelto::shell {
namespace {

WebKitWebView* view_for_automation(WebKitAutomationSession*, gpointer data) {
  return static_cast<AppState*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& state = *static_cast<AppState*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "pelto-gui");
  webkit_application_info_set_version(info, static_cast<guint64>(state.context.version.major),
                                      static_cast<guint64>(state.context.version.minor),
                                      static_cast<guint64>(state.context.version.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(view_for_automation), data);
}

std::string start_uri(const AppState& state) {
  return std::string(kOrigin) + "/" + std::string(state.context.window.page);
}

// The shell's own loads of its page, the only navigations to our origin.
void load_page(WebKitWebView* view, AppState& state) {
  state.loading_page = true;
  webkit_web_view_load_uri(view, start_uri(state).c_str());
}

void go_back_to_page(WebKitWebView* view, AppState& state) {
  state.loading_page = true;
  webkit_web_view_go_back(view);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      const bool loading_page = static_cast<AppState*>(data)->loading_page;
      if (uri != nullptr && navigation_allowed(uri, loading_page)) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      break;
  }
  return FALSE;
}

// Navigation decisions cannot tell the main frame from a frame, so an empty or
// inline document allowed for frames may still replace the page. Once it has,
// the page comes back: from the back-forward cache as it was when it can, else
// loaded anew.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto& state = *static_cast<AppState*>(data);
  state.loading_page = false;
  const char* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr || main_frame_may_show(uri)) return;
  if (webkit_web_view_can_go_back(view)) {
    go_back_to_page(view, state);
  } else {
    load_page(view, state);
  }
}

// The page asked to close its window (under automation: the driver ended its
// session). The window only hides; a driven test instance ends instead.
void on_close(WebKitWebView*, gpointer data) {
  auto& state = *static_cast<AppState*>(data);
  if (state.automation) {
    quit_application(state, 0);
  } else if (state.window != nullptr) {
    gtk_widget_hide(GTK_WIDGET(state.window));
  }
}

// No other windows: a request for one gets none.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

// The page may use the clipboard; every other permission is refused.
gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  const char* uri = webkit_web_view_get_uri(view);
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request) && uri != nullptr && is_own_origin(uri)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

// PELTO_WEBKIT_COMPOSITING=1 leaves WebKit's own policy in place, so that the
// window benchmark can measure both ways of drawing side by side.
bool keep_webkit_compositing() {
  const char* value = g_getenv("PELTO_WEBKIT_COMPOSITING");
  return value != nullptr && std::string_view(value) == "1";
}

}  // namespace

WebKitWebContext* create_web_context(AppState& state) {
  // A fixed place, so that the page's local storage outlives the process.
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), "pelto", nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), "pelto", nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  register_asset_scheme(context, *state.context.assets);
  if (state.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &state);
  }
  return context;
}

WebKitWebView* create_web_view(AppState& state) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  install_bridge(state, content);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // A control panel's page gains nothing from GPU compositing, which costs ~130 MB here.
  if (!keep_webkit_compositing()) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", state.web_context,
                                            "user-content-manager", content, "settings", settings,
                                            "is-controlled-by-automation",
                                            state.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  // Until the page paints, the view shows the splash's colour, not white.
  GdkRGBA background{};
  if (gdk_rgba_parse(&background, std::string(state.context.window.background).c_str())) {
    webkit_web_view_set_background_color(view, &background);
  }

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &state);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &state);
  g_signal_connect(view, "close", G_CALLBACK(on_close), &state);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), &state);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);
  load_page(view, state);
  return view;
}

}  // namespace pelto::shell
