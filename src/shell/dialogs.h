// The shell's native dialogs, as the page calls them.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "shell/app.h"
#include "shell/shell_calls.h"

namespace pelto::shell {

// Answers the chosen path (a JSON string; an array when `multiple`), or null
// when the user cancels.
void run_open_dialog(GtkWindow* parent, const OpenDialogRequest& request, Reply reply);

// Answers the label of the chosen button as a JSON string.
void run_message_dialog(GtkWindow* parent, const MessageDialogRequest& request, Reply reply);

// Makes GTK prefer its dark or light variant for everything it draws from now
// on, or gives the choice back to the desktop's settings.
void set_popup_theme(PopupTheme theme);

}  // namespace pelto::shell
