// The page's calls: the script message handler `pelto`, answered with a reply.
#include <atomic>
#include <exception>
#include <memory>

#include "commands/texts.h"
#include "shell/app_state.h"
#include "shell/bridge_scripts.h"
#include "shell/call.h"
#include "shell/origin.h"
#include "shell/shell_call_table.h"
#include "shell/texts.h"

namespace pelto::shell {
namespace {

// One page call's answer channel. Copies of the Reply share it; the first
// answer wins, from any thread, and is handed to WebKit on the main thread.
// It keeps the reply (and nothing of the page's script context) until then;
// a page that was reloaded or closed meanwhile is no longer waiting for it,
// and the engine drops the answer.
//
// The envelope crosses as the reply's message text, which the relay passes on
// (kRelayScript), not as a script value. A value belongs in the script context
// the engine keeps for its messages, which it makes and drops on its own
// schedule (after ten idle seconds) and does not hand out. Made in a context
// of ours, a value puts a second script VM on this thread beside the engine's,
// and with late answers the engine's allocator ended the program minutes
// later. A text needs no script context on this side at all.
class ReplySlot {
 public:
  explicit ReplySlot(WebKitScriptMessageReply* reply)
      : reply_(webkit_script_message_reply_ref(reply)) {}
  ReplySlot(const ReplySlot&) = delete;
  ReplySlot& operator=(const ReplySlot&) = delete;
  ~ReplySlot() {
    if (!answered_.exchange(true)) post(envelope_error(texts::kNoAnswer));
  }

  void answer(Outcome outcome) {
    if (answered_.exchange(true)) return;
    post(outcome.ok ? envelope_ok(outcome.text) : envelope_error(outcome.text));
  }

 private:
  struct Delivery {
    WebKitScriptMessageReply* reply;
    std::string envelope;
  };

  static gboolean deliver(gpointer data) {
    std::unique_ptr<Delivery> d(static_cast<Delivery*>(data));
    webkit_script_message_reply_return_error_message(d->reply, d->envelope.c_str());
    webkit_script_message_reply_unref(d->reply);
    return G_SOURCE_REMOVE;
  }

  void post(std::string envelope) {
    auto* d = new Delivery{reply_, std::move(envelope)};
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, deliver, d, nullptr);
  }

  WebKitScriptMessageReply* reply_;
  std::atomic<bool> answered_{false};
};

void dispatch(AppState& state, PageCall call, Reply reply) {
  if (const ShellCallRow* row = find_shell_call(call.cmd)) {
    row->call(state, call.cmd, call.args, std::move(reply));
  } else if (is_shell_call(call.cmd)) {
    reply({false, texts::command_not_allowed(call.cmd)});
  } else {
    try {
      if (!state.handler || !state.handler(call.cmd, std::move(call.args), reply)) {
        reply({false, commands::texts::command_not_found(call.cmd)});
      }
    } catch (const std::exception& e) {
      reply({false, e.what()});
    }
  }
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto& state = *static_cast<AppState*>(data);
  auto slot = std::make_shared<ReplySlot>(reply);
  Reply answer = [slot](Outcome outcome) { slot->answer(std::move(outcome)); };

  const char* uri = state.view != nullptr ? webkit_web_view_get_uri(state.view) : nullptr;
  if (!sender_allowed(uri != nullptr ? uri : "", /*main_frame=*/true)) {
    answer({false, std::string(texts::kRefusedSender)});
    return TRUE;
  }
  if (!jsc_value_is_string(value)) {
    answer({false, texts::invalid_call(texts::kMessageNotString)});
    return TRUE;
  }
  // Read with its length: a C string would end at the first NUL.
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const auto* message = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  auto call = parse_call(std::string_view(message != nullptr ? message : "", size));
  g_bytes_unref(bytes);
  if (!call) {
    answer({false, call.error()});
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
