/*
 * Shows GTK dialogs without blocking: a run function creates the dialog, connects a response
 * handler and returns, and the main loop later calls the handler with the user's choice. A
 * heap-allocated DialogJob carries the Reply across that gap. The handler takes ownership of the
 * job, answers and then releases the dialog, so it must run only once per dialog. set_popup_theme
 * stands apart and changes a setting of GTK itself.
 */
#include "shell/dialogs.h"

#include <memory>
#include <vector>

#include "shell/texts.h"

namespace pelto::shell {
namespace {

// The open dialog's handler reads multiple, the message dialog's handler reads buttons.
struct DialogJob {
  Reply reply;
  bool multiple = false;
  MessageButtons buttons = MessageButtons::kOk;
};

void on_open_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<DialogJob> job(static_cast<DialogJob*>(data));
  // Stays null for a response other than accept, which dumps as the text null.
  nlohmann::json result = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    std::vector<std::string> paths;
    // The list and its strings belong to this function, so the paths are copied before both are
    // freed.
    for (GSList* f = files; f != nullptr; f = f->next)
      paths.emplace_back(static_cast<char*>(f->data));
    g_slist_free_full(files, g_free);
    // With multiple, a single chosen /a still answers ["/a"]; without it the answer is "/a".
    if (job->multiple) {
      result = paths;
    } else if (!paths.empty()) {
      result = paths.front();
    }
  }
  // A file name need not be valid UTF-8, and the default dump would throw inside a GTK signal
  // handler; bad bytes become U+FFFD.
  job->reply({true, result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
  g_object_unref(dialog);
}

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<DialogJob> job(static_cast<DialogJob*>(data));
  // Closing the window arrives as another response code and so counts as the negative choice.
  const bool affirmative = response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES;
  job->reply({true, nlohmann::json(std::string(message_answer(job->buttons, affirmative))).dump()});
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

void run_open_dialog(GtkWindow* parent, const OpenDialogRequest& request, Reply reply) {
  const auto action =
      request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      request.title.empty() ? nullptr : request.title.c_str(), parent, action, nullptr, nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), request.multiple ? TRUE : FALSE);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  auto* job = new DialogJob{std::move(reply), request.multiple, MessageButtons::kOk};
  g_signal_connect(dialog, "response", G_CALLBACK(on_open_response), job);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void run_message_dialog(GtkWindow* parent, const MessageDialogRequest& request, Reply reply) {
  GtkMessageType type = GTK_MESSAGE_INFO;
  if (request.kind == MessageKind::kWarning) type = GTK_MESSAGE_WARNING;
  if (request.kind == MessageKind::kError) type = GTK_MESSAGE_ERROR;
  GtkButtonsType buttons = GTK_BUTTONS_OK;
  if (request.buttons == MessageButtons::kOkCancel) buttons = GTK_BUTTONS_OK_CANCEL;
  if (request.buttons == MessageButtons::kYesNo) buttons = GTK_BUTTONS_YES_NO;
  // Passed through "%s" so that a percent sign in the message is not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, buttons, "%s",
                                             request.message.c_str());
  if (!request.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
  auto* job = new DialogJob{std::move(reply), false, request.buttons};
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), job);
  gtk_widget_show(dialog);
}

void set_popup_theme(PopupTheme theme) {
  constexpr const char* kPreferDark = "gtk-application-prefer-dark-theme";
  GtkSettings* settings = gtk_settings_get_default();
  if (theme == PopupTheme::kDesktop) {
    gtk_settings_reset_property(settings, kPreferDark);  // the desktop's own value again
  } else {
    g_object_set(settings, kPreferDark, theme == PopupTheme::kDark ? TRUE : FALSE, nullptr);
  }
}

}  // namespace pelto::shell
