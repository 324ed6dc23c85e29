/*
 * Turns one request into either a reply payload or a single error text. daemon_action builds on
 * daemon_call, which finds the socket, awaits one exchange and leaves the verdict on the reply to
 * response_outcome.
 */
#include "ipc/daemon_call.h"

#include "ipc/client.h"
#include "ipc/home.h"
#include "ipc/texts.h"

namespace pelto::ipc {

std::expected<ResponseData, std::string> response_outcome(Response response) {
  if (response.ok) {
    if (response.data) return std::move(*response.data);
    return std::unexpected(std::string(texts::kEmptyDaemonResponse));
  }
  // Presence decides here, not content: an error of "" is returned as "" and does not fall through
  // to the next text.
  if (response.error) return std::unexpected(std::move(*response.error));
  return std::unexpected(std::string(texts::kUnknownDaemonError));
}

asio::awaitable<std::expected<ResponseData, std::string>> daemon_call(Request request) {
  const auto home = pelto_home();
  if (!home) co_return std::unexpected(home.error());
  // `request` lives in this coroutine's frame and the temporary path lasts until the await ends,
  // so both references stay valid while it is suspended.
  auto response = co_await ipc_request(daemon_socket_path(*home), request);
  if (!response) {
    co_return std::unexpected(std::string(texts::kDaemonUnreachable) +
                              response.error().to_string());
  }
  co_return response_outcome(std::move(*response));
}

asio::awaitable<std::expected<std::string, std::string>> daemon_action(Request request) {
  auto data = co_await daemon_call(std::move(request));
  if (!data) co_return std::unexpected(std::move(data.error()));
  if (auto* message = data->get_if<ResponseDataVariant::kMessage>()) co_return std::move(*message);
  co_return std::string(texts::kActionOk);
}

}  // namespace pelto::ipc
