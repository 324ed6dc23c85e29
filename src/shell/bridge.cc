// The page's calls: the script message handler `pelto`, answered with a reply.
#include <atomic>
#include <exception>
#include <memory>

#include "commands/texts.h"
#include "shell/app_state.h"
#include "shell/bridge_scripts.h"
#include "shell/call.h"
#include "shell/dialogs.h"
#include "shell/origin.h"
#include "shell/relaunch.h"
#include "shell/shell_calls.h"
#include "shell/texts.h"

namespace pelto::shell {
namespace {

// One page call's answer channel. Copies of the Reply share it; the first
// answer wins, from any thread, and is handed to WebKit on the main thread.
class ReplySlot {
 public:
  ReplySlot(WebKitScriptMessageReply* reply, JSCContext* js)
      : reply_(webkit_script_message_reply_ref(reply)), js_(JSC_CONTEXT(g_object_ref(js))) {}
  ReplySlot(const ReplySlot&) = delete;
  ReplySlot& operator=(const ReplySlot&) = delete;
  ~ReplySlot() {
    if (!answered_.exchange(true)) post(envelope_error(kNoAnswer));
  }

  void answer(bool ok, std::string text) {
    if (answered_.exchange(true)) return;
    post(ok ? envelope_ok(text) : envelope_error(text));
  }

 private:
  struct Delivery {
    WebKitScriptMessageReply* reply;
    JSCContext* js;
    std::string envelope;
  };

  static gboolean deliver(gpointer data) {
    std::unique_ptr<Delivery> d(static_cast<Delivery*>(data));
    JSCValue* value = jsc_value_new_string(d->js, d->envelope.c_str());
    webkit_script_message_reply_return_value(d->reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(d->reply);
    g_object_unref(d->js);
    return G_SOURCE_REMOVE;
  }

  void post(std::string envelope) {
    auto* d = new Delivery{reply_, js_, std::move(envelope)};
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, deliver, d, nullptr);
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* js_;
  std::atomic<bool> answered_{false};
};

void dispatch(AppState& state, PageCall call, Reply reply) {
  switch (classify_call(call.cmd)) {
    case ShellCall::kNone:
      try {
        if (!state.handler || !state.handler(call.cmd, std::move(call.args), reply)) {
          reply(false, commands::texts::command_not_found(call.cmd));
        }
      } catch (const std::exception& e) {
        reply(false, e.what());
      }
      return;
    case ShellCall::kAppVersion:
      reply(true, nlohmann::json(std::string(state.context.version_text)).dump());
      return;
    case ShellCall::kDialogOpen:
      if (auto req = read_open_dialog(call.cmd, call.args)) {
        run_open_dialog(state.window, *req, std::move(reply));
      } else {
        reply(false, req.error());
      }
      return;
    case ShellCall::kDialogMessage:
      if (auto req = read_message_dialog(call.cmd, call.args)) {
        run_message_dialog(state.window, *req, std::move(reply));
      } else {
        reply(false, req.error());
      }
      return;
    case ShellCall::kProcessRestart:
      reply(false, restart_application());  // returns only when the relaunch failed
      return;
    case ShellCall::kUpdaterCheck:
      run_update_check(state, std::move(reply));
      return;
    case ShellCall::kUpdaterDownloadAndInstall:
      if (auto req = read_download_request(call.cmd, call.args)) {
        run_update_install(state, *req, std::move(reply));
      } else {
        reply(false, req.error());
      }
      return;
    case ShellCall::kNotAllowed:
      reply(false, command_not_allowed(call.cmd));
      return;
  }
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto& state = *static_cast<AppState*>(data);
  auto slot = std::make_shared<ReplySlot>(reply, jsc_value_get_context(value));
  Reply answer = [slot](bool ok, std::string text) { slot->answer(ok, std::move(text)); };

  const char* uri = state.view != nullptr ? webkit_web_view_get_uri(state.view) : nullptr;
  if (!sender_allowed(uri != nullptr ? uri : "", /*main_frame=*/true)) {
    answer(false, std::string(kRefusedSender));
    return TRUE;
  }
  if (!jsc_value_is_string(value)) {
    answer(false, invalid_call("the message is not a string"));
    return TRUE;
  }
  // Read with its length: a C string would end at the first NUL.
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const auto* message = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  auto call = parse_call(std::string_view(message != nullptr ? message : "", size));
  g_bytes_unref(bytes);
  if (!call) {
    answer(false, call.error());
    return TRUE;
  }
  dispatch(state, std::move(*call), std::move(answer));
  return TRUE;
}

}  // namespace

void install_bridge(AppState& state, WebKitUserContentManager* manager) {
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), &state);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeHandler,
                                                                         kBridgeWorld);
  const auto add = [manager](const char* source, const char* world) {
    WebKitUserScript* script =
        world == nullptr
            ? webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeAllowList,
                                     nullptr)
            : webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               kBridgeAllowList, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
  };
  add(kPageScript, nullptr);
  add(kRelayScript, kBridgeWorld);
}

}  // namespace pelto::shell
