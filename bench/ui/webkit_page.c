/* Loads one page in a WebKitGTK web view drawn as the application draws it
 * (hardware acceleration policy never, 1100x720), with a script run before
 * the page's own (the in-page native stand-in and the timing observer), and
 * prints the page's timings as JSON once `window.__paintedAt` is set.
 *
 *   webkit_page URL SCRIPT_FILE
 *
 * Built by bench/ui/run.mjs --webkit; runs under an X server. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

static const char* kTimes =
    "window.__paintedAt === undefined ? '' : JSON.stringify({total: window.__shownAt,"
    " table: window.__shownAt - window.__sitesAt, painted: window.__paintedAt,"
    " first: window.__firstPaintedAt})";

static void on_result(GObject* view, GAsyncResult* result, gpointer data) {
  (void)data;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, NULL);
  if (value == NULL) return;
  char* text = jsc_value_to_string(value);
  if (text != NULL && text[0] != '\0') {
    printf("%s\n", text);
    fflush(stdout);
    exit(0);
  }
  g_free(text);
  g_object_unref(value);
}

static gboolean poll_times(gpointer view) {
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), kTimes, -1, NULL, NULL, NULL, on_result,
                                      NULL);
  return G_SOURCE_CONTINUE;
}

static gboolean give_up(gpointer data) {
  (void)data;
  fprintf(stderr, "webkit_page: no timings within 30 s\n");
  exit(1);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: webkit_page URL SCRIPT_FILE\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  char* script = NULL;
  if (!g_file_get_contents(argv[2], &script, NULL, NULL)) {
    fprintf(stderr, "webkit_page: cannot read %s\n", argv[2]);
    return 2;
  }
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_add_script(
      content, webkit_user_script_new(script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1100, 720);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  g_timeout_add(50, poll_times, view);
  g_timeout_add_seconds(30, give_up, NULL);
  gtk_main();
  return 0;
}
