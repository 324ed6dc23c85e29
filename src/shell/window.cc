// The one window `main`: close hides it, Ctrl+W hides it, Ctrl+Q quits.
#include <string>
#include <string_view>

#include "shell/app_state.h"
#include "shell/window_policy.h"

namespace pelto::shell {

// Carries out what the policy functions decide, for keys, close requests and tray menu entries
// alike. A new WindowAction needs its case here.
void apply_window_action(AppState& state, WindowAction action) {
  switch (action) {
    case WindowAction::kShow:
      show_main_window(state);
      break;
    case WindowAction::kHide:
      if (state.window != nullptr) gtk_widget_hide(GTK_WIDGET(state.window));
      break;
    case WindowAction::kQuit:
      quit_application(state, 0);
      break;
    case WindowAction::kNone:
      break;
  }
}

namespace {

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  // Left unhandled, the event would make GTK destroy the window along with the web view in it, and
  // the tray would have nothing to bring back.
  apply_window_action(*static_cast<AppState*>(data), kOnCloseRequest);
  return TRUE;  // the close is prevented
}

gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  // Lock keys are masked out, so Num Lock does not get in the way of a shortcut. Super is not
  // passed on either: Ctrl+Super+W still hides the window.
  const guint mods =
      static_cast<guint>(event->state) & static_cast<guint>(gtk_accelerator_get_default_mod_mask());
  const WindowAction action =
      key_action(gdk_keyval_to_lower(event->keyval), (mods & GDK_CONTROL_MASK) != 0,
                 (mods & GDK_SHIFT_MASK) != 0, (mods & GDK_MOD1_MASK) != 0);
  // FALSE lets the key travel on to the focused web view; a shortcut handled below never gets
  // there.
  if (action == WindowAction::kNone) return FALSE;
  apply_window_action(*static_cast<AppState*>(data), action);
  return TRUE;
}

// The X window's own background: the server fills the window with it the
// moment it is mapped, before GTK or the web view has drawn anything.
void on_realize(GtkWidget* widget, gpointer data) {
  GdkRGBA colour{};
  if (!gdk_rgba_parse(&colour, static_cast<const char*>(data))) return;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_rgba(gtk_widget_get_window(widget), &colour);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

// The window's background, drawn until the web view has anything to show.
void paint_background(GtkWidget* widget, std::string_view colour) {
  GtkCssProvider* css = gtk_css_provider_new();
  const std::string rule = "window { background-color: " + std::string(colour) + "; }";
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  // A provider added to one style context styles that widget alone, not its children.
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  // The handler may run after the caller's view is gone and needs a terminated string, so it gets
  // a copy, freed with the closure. Connected after, it finds the GdkWindow that GTK's own realize
  // step creates.
  g_signal_connect_data(
      widget, "realize", G_CALLBACK(on_realize), g_strndup(colour.data(), colour.size()),
      [](gpointer text, GClosure*) { g_free(text); }, G_CONNECT_AFTER);
}

}  // namespace

// Needs state.app and state.view to be set. The window comes back hidden and is not stored in
// state.window; until that is set, show_main_window does nothing.
GtkWindow* create_main_window(AppState& state) {
  const WindowSettings& ws = state.context.window;
  GtkWidget* widget = gtk_application_window_new(state.app);
  auto* window = GTK_WINDOW(widget);
  gtk_window_set_title(window, std::string(ws.title).c_str());
  gtk_window_set_default_size(window, ws.width, ws.height);
  GdkGeometry geometry{};
  geometry.min_width = ws.min_width;
  geometry.min_height = ws.min_height;
  // The flag limits the hints to the minimum size; the zeroed fields are ignored.
  gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  if (ws.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (GdkPixbuf* icon = tray_icon_pixbuf()) {
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
  }
  paint_background(widget, ws.background);
  gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(state.view));
  g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), &state);
  g_signal_connect(widget, "key-press-event", G_CALLBACK(on_key), &state);
  return window;
}

// Works from each state the window can be in: hidden, minimised or behind others.
void show_main_window(AppState& state) {
  if (state.window == nullptr) return;
  gtk_widget_show_all(GTK_WIDGET(state.window));
  gtk_window_deiconify(state.window);
  gtk_window_present(state.window);
}

void quit_application(AppState& state, int status) {
  // g_application_quit takes no status, so it is kept in the state.
  state.exit_status = status;
  g_application_quit(G_APPLICATION(state.app));
}

}  // namespace pelto::shell
