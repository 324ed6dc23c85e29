/*
 * Passes converted requests to the daemon and turns replies into outcomes; arguments that failed
 * to convert end the call before anything is sent.
 */
#include "commands/forwarding.h"

#include "commands/texts.h"
#include "ipc/daemon_call.h"

namespace pelto::commands {

asio::awaitable<Outcome> forward_data(Converted<ipc::Request> request,
                                      ipc::ResponseDataVariant variant, ReplyWriter write) {
  if (!request) co_return Outcome{false, std::move(request.error())};
  auto reply = co_await ipc::daemon_call(std::move(*request));
  if (!reply) co_return Outcome{false, std::move(reply.error())};
  // `write` gets the whole reply, so its variant is checked first: a writer sees only the kind it
  // was paired with.
  if (reply->variant() != variant) {
    co_return Outcome{false, std::string(texts::kUnexpectedResponse)};
  }
  co_return Outcome{true, write(*reply)};
}

asio::awaitable<Outcome> forward_action(Converted<ipc::Request> request) {
  if (!request) co_return Outcome{false, std::move(request.error())};
  auto text = co_await ipc::daemon_action(std::move(*request));
  if (!text) co_return Outcome{false, std::move(text.error())};
  co_return Outcome{true, ipc::page_json(*text)};
}

}  // namespace pelto::commands
