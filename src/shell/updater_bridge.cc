// The updater behind the page's calls: the network and the install run on a
// thread of their own; the download's events reach the page's channel on the
// main thread, all of them before the call's answer.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "shell/app_state.h"
#include "shell/relaunch.h"
#include "update/texts.h"

namespace pelto::shell {
namespace {

void on_main_thread(std::function<void()> fn) {
  auto* task = new std::function<void()>(std::move(fn));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// One download's channel to the page; main thread only. The answer waits until
// every event handed to the page has been run there.
class PageChannel : public std::enable_shared_from_this<PageChannel> {
 public:
  PageChannel(WebKitWebView* view, std::int64_t id, Reply reply)
      : view_(view != nullptr ? WEBKIT_WEB_VIEW(g_object_ref(view)) : nullptr),
        id_(id),
        reply_(std::move(reply)) {}
  ~PageChannel() {
    if (view_ != nullptr) g_object_unref(view_);
  }
  PageChannel(const PageChannel&) = delete;
  PageChannel& operator=(const PageChannel&) = delete;

  void send(const std::string& event_json) {
    if (view_ == nullptr) return;
    const std::string script = channel_script(id_, next_index_++, event_json);
    ++pending_;
    auto* self = new std::shared_ptr<PageChannel>(shared_from_this());
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::shared_ptr<PageChannel>> channel(
              static_cast<std::shared_ptr<PageChannel>*>(data));
          if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view),
                                                                           result, nullptr)) {
            g_object_unref(value);
          }
          --(*channel)->pending_;
          (*channel)->maybe_answer();
        },
        self);
  }

  void finish(Outcome outcome) {
    outcome_ = std::move(outcome);
    maybe_answer();
  }

 private:
  void maybe_answer() {
    if (pending_ > 0 || !outcome_ || answered_) return;
    answered_ = true;
    reply_(std::move(*outcome_));
  }

  WebKitWebView* view_;
  std::int64_t id_;
  Reply reply_;
  std::size_t next_index_ = 0;
  int pending_ = 0;
  std::optional<Outcome> outcome_;
  bool answered_ = false;
};

}  // namespace

void run_update_check(AppState& state, Reply reply) {
  std::thread([offered = state.offered_updates, settings = state.updater,
               current = std::string(state.context.version_text), reply = std::move(reply)] {
    auto checked = update::check_for_update(settings, current);
    // Kept and answered on the main thread, in the order the page is answered.
    on_main_thread([offered, reply, checked = std::move(checked)]() mutable {
      auto answer = check_answer(*offered, std::move(checked));
      reply(answer ? Outcome{true, std::move(*answer)} : Outcome{false, std::move(answer.error())});
    });
  }).detach();
}

void run_update_install(AppState& state, const DownloadRequest& request, Reply reply) {
  auto offered = state.offered_updates->find(request.rid);
  if (!offered) {
    reply({false, std::string(update::texts::kUnknownUpdate)});
    return;
  }
  // One install at a time: two would race to replace the same file.
  static std::atomic<bool> installing{false};
  if (installing.exchange(true)) {
    reply({false, std::string(update::texts::kInstallRunning)});
    return;
  }
  auto channel = std::make_shared<PageChannel>(state.view, request.channel, std::move(reply));
  std::thread([channel, settings = state.updater, offered = std::move(*offered),
               executable = running_executable()] {
    const auto sink = [&channel](const update::DownloadEvent& event) {
      on_main_thread([channel, json = channel_event_json(event)] { channel->send(json); });
    };
    auto result = update::download_and_install(settings, offered, executable, sink);
    installing = false;
    on_main_thread([channel, outcome = result ? Outcome{true, "null"}
                                              : Outcome{false, result.error()}]() mutable {
      channel->finish(std::move(outcome));
    });
  }).detach();
}

}  // namespace pelto::shell
