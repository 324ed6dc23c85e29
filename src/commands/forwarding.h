#pragma once

// The commands that forward one request to the daemon.
//
// A data row names its request and the one reply variant it accepts:
//   data<Args<Arg<U64, "id">>, ipc::cmd::MailGet, ResponseDataVariant::kMailMessage>("mail_get")
// it builds the request from its arguments (in order, field by field),
// awaits daemon_call once, fails with "unexpected response" on any other
// variant, and writes the variant's content in page form.
//
// An action row names its request only:
//   action<Args<Arg<Text, "path">>, ipc::cmd::Park>("park_dir")
// it awaits daemon_action once and answers the message text (or "ok") as a
// JSON string.

#include <string>
#include <utility>

#include "commands/row.h"
#include "commands/texts.h"
#include "ipc/daemon_call.h"
#include "ipc/page_form.h"
#include "ipc/request.h"
#include "ipc/response.h"

namespace pelto::commands {

// How a data row writes the content of its variant.
struct WritePageForm {
  template <class Content>
  static std::string write(const Content& content) {
    return ipc::page_json(content);
  }
};

// A replay result: [status,duration_ms].
struct WriteReplayResult {
  static std::string write(const ipc::Replayed& replayed) {
    return ipc::serialize_replay_result(replayed);
  }
};

// The payload is only acknowledged: null, whatever it says.
struct WriteNull {
  template <class Content>
  static std::string write(const Content&) {
    return "null";
  }
};

// A request whose one field is always sent as null: site_fit asks about
// every site, debug_status only reads the state.
template <class Command>
struct WithNullField {
  static ipc::Request build() { return ipc::Request(Command(std::nullopt)); }
};

// The request of a row: the command built from the arguments in order, or
// the row's own builder.
template <class Request, class... Values>
ipc::Request make_request(Values&&... values) {
  if constexpr (requires { Request::build(std::forward<Values>(values)...); }) {
    return Request::build(std::forward<Values>(values)...);
  } else {
    return ipc::Request(Request(std::forward<Values>(values)...));
  }
}

template <class Request, ipc::ResponseDataVariant Variant, class Writer>
struct DataCommand {
  template <class... Values>
  static asio::awaitable<Outcome> run(Context&, Values... values) {
    ipc::Request request = make_request<Request>(std::move(values)...);
    auto reply = co_await ipc::daemon_call(std::move(request));
    if (!reply) co_return Outcome{false, std::move(reply.error())};
    const auto* content = reply->template get_if<Variant>();
    if (content == nullptr) co_return Outcome{false, std::string(texts::kUnexpectedResponse)};
    co_return Outcome{true, Writer::write(*content)};
  }
};

template <class Request>
struct ActionCommand {
  template <class... Values>
  static asio::awaitable<Outcome> run(Context&, Values... values) {
    ipc::Request request = make_request<Request>(std::move(values)...);
    auto text = co_await ipc::daemon_action(std::move(request));
    if (!text) co_return Outcome{false, std::move(text.error())};
    co_return Outcome{true, ipc::page_json(*text)};
  }
};

template <class ArgList, class Request, ipc::ResponseDataVariant Variant,
          class Writer = WritePageForm>
constexpr CommandRow data(std::string_view name) {
  return task<ArgList, DataCommand<Request, Variant, Writer>>(name);
}

template <class ArgList, class Request>
constexpr CommandRow action(std::string_view name) {
  return task<ArgList, ActionCommand<Request>>(name);
}

}  // namespace pelto::commands
