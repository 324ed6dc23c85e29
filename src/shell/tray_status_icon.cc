// The tray on desktops without a StatusNotifier host: an XEmbed status icon.
#include "shell/app_state.h"
#include "shell/texts.h"
#include "shell/window_policy.h"

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace pelto::shell {
namespace {

// GDK counts 1 as left, 2 as middle and 3 as right. Higher numbers, such as 8 for a side button,
// come out as kRight too, which tray_click_action answers with kNone.
MouseButton button_of(guint button) {
  if (button == 1) return MouseButton::kLeft;
  if (button == 2) return MouseButton::kMiddle;
  return MouseButton::kRight;
}

class StatusIconTray;

// A signal handler gets one data pointer, so this pairs the tray with the id of the entry chosen.
// The id views a string literal in kTrayMenu and needs no copy.
struct MenuHit {
  StatusIconTray* tray;
  std::string_view id;
};

class StatusIconTray : public Tray {
 public:
  explicit StatusIconTray(AppState& state) : state_(state) {
    GdkPixbuf* icon = tray_icon_pixbuf();
    icon_ = icon != nullptr ? gtk_status_icon_new_from_pixbuf(icon) : gtk_status_icon_new();
    // The status icon holds its own reference to the pixbuf, so ours is dropped here.
    if (icon != nullptr) g_object_unref(icon);
    gtk_status_icon_set_tooltip_text(icon_, std::string(texts::kTooltip).c_str());
    gtk_status_icon_set_title(icon_, std::string(texts::kTooltip).c_str());
    gtk_status_icon_set_name(icon_, "pelto-tray");
    g_signal_connect(icon_, "button-release-event", G_CALLBACK(on_release), this);
    g_signal_connect(icon_, "popup-menu", G_CALLBACK(on_popup), this);

    menu_ = gtk_menu_new();
    // A new widget's reference is floating. Sinking it makes the tray an owner, which the
    // destructor's unref balances.
    g_object_ref_sink(menu_);
    for (const auto& item : kTrayMenu) {
      GtkWidget* widget = nullptr;
      if (item.id.empty()) {
        widget = gtk_separator_menu_item_new();
      } else {
        widget = gtk_menu_item_new_with_label(std::string(item.label).c_str());
        // Each hit has its own heap block, so the address given to the signal stays valid when the
        // vector grows.
        hits_.push_back(std::make_unique<MenuHit>(MenuHit{this, item.id}));
        g_signal_connect(widget, "activate", G_CALLBACK(on_item), hits_.back().get());
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_), widget);
    }
    gtk_widget_show_all(menu_);
  }
  ~StatusIconTray() override {
    // Destroyed before the members go, so that no menu item is left pointing at a freed MenuHit.
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
    g_object_unref(icon_);
  }
  StatusIconTray(const StatusIconTray&) = delete;
  StatusIconTray& operator=(const StatusIconTray&) = delete;

 private:
  static gboolean on_release(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<StatusIconTray*>(data);
    // The signal fires on release only, hence the fixed true. Other buttons return FALSE and stay
    // open to further handling.
    if (tray_click_action(button_of(event->button), true) == WindowAction::kShow) {
      show_main_window(self->state_);
      return TRUE;
    }
    return FALSE;
  }
  static void on_popup(GtkStatusIcon*, guint, guint, gpointer data) {
    auto* self = static_cast<StatusIconTray*>(data);
    // Without an event of its own to pass, the null makes GTK use the one being handled.
    gtk_menu_popup_at_pointer(GTK_MENU(self->menu_), nullptr);
  }
  static void on_item(GtkMenuItem*, gpointer data) {
    auto* hit = static_cast<MenuHit*>(data);
    apply_window_action(hit->tray->state_, tray_menu_action(hit->id));
  }

  AppState& state_;
  GtkStatusIcon* icon_ = nullptr;
  GtkWidget* menu_ = nullptr;
  std::vector<std::unique_ptr<MenuHit>> hits_;
};

}  // namespace

std::unique_ptr<Tray> create_status_icon(AppState& state) {
  return std::make_unique<StatusIconTray>(state);
}

}  // namespace pelto::shell

G_GNUC_END_IGNORE_DEPRECATIONS
