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
//
// A row's own code only reads its arguments and builds its request; the
// awaiting is done by one coroutine for all data rows and one for all action
// rows (forwarding.cc).

#include <string>
#include <utility>

#include "commands/row.h"
#include "ipc/page_form.h"
#include "ipc/request.h"
#include "ipc/response.h"

namespace pelto::commands {

// How a data row writes the content of its variant V; called only with a
// payload of that variant.
struct WritePageForm {
  template <ipc::ResponseDataVariant V>
  static std::string write(const ipc::ResponseData& data) {
    static_assert(ipc::has_page_form<ipc::ResponseDataContentOf<V>>(),
                  "this variant is never written to the page");
    return *ipc::content_page_json(data);
  }
};

// A replay result: [status,duration_ms].
struct WriteReplayResult {
  template <ipc::ResponseDataVariant V>
  static std::string write(const ipc::ResponseData& data) {
    return ipc::serialize_replay_result(*data.get_if<V>());
  }
};

// The payload is only acknowledged: null, whatever it says.
struct WriteNull {
  template <ipc::ResponseDataVariant V>
  static std::string write(const ipc::ResponseData&) {
    return "null";
  }
};

// A request whose one field is always sent as null: site_fit asks about
// every site, debug_status only reads the state.
template <class Command>
struct WithNullField {
  static Command build() { return Command(std::nullopt); }
};

// The command of a row: built from the arguments in order, or by the row's
// own builder.
template <class Request, class... Values>
auto make_command(Values&&... values) {
  if constexpr (requires { Request::build(std::forward<Values>(values)...); }) {
    return Request::build(std::forward<Values>(values)...);
  } else {
    return Request(std::forward<Values>(values)...);
  }
}

// The request of a row read from the page's arguments, or the text of the
// first argument that cannot be read.
template <class ArgList, class Request>
Converted<ipc::Request> read_request(std::string_view command, const nlohmann::json& args) {
  auto values = ArgList::read(command, args);
  if (!values) return std::unexpected(std::move(values.error()));
  return std::apply(
      [](auto&&... v) {
        return Converted<ipc::Request>(std::in_place, make_command<Request>(std::move(v)...));
      },
      std::move(*values));
}

using ReplyWriter = std::string (*)(const ipc::ResponseData&);

// The task of every data row: awaits daemon_call once and writes a payload
// of `variant`; fails with the request's error or on any other variant.
asio::awaitable<Outcome> forward_data(Converted<ipc::Request> request,
                                      ipc::ResponseDataVariant variant, ReplyWriter write);

// The task of every action row: awaits daemon_action once.
asio::awaitable<Outcome> forward_action(Converted<ipc::Request> request);

template <class ArgList, class Request, ipc::ResponseDataVariant Variant, class Writer>
asio::awaitable<Outcome> run_data(Context&, std::string_view command, const nlohmann::json& args) {
  return forward_data(read_request<ArgList, Request>(command, args), Variant,
                      &Writer::template write<Variant>);
}

template <class ArgList, class Request>
asio::awaitable<Outcome> run_action(Context&, std::string_view command,
                                    const nlohmann::json& args) {
  return forward_action(read_request<ArgList, Request>(command, args));
}

template <class ArgList, class Request, ipc::ResponseDataVariant Variant,
          class Writer = WritePageForm>
constexpr CommandRow data(std::string_view name) {
  return {name, RunsAs::kTask, &run_data<ArgList, Request, Variant, Writer>, nullptr};
}

template <class ArgList, class Request>
constexpr CommandRow action(std::string_view name) {
  return {name, RunsAs::kTask, &run_action<ArgList, Request>, nullptr};
}

}  // namespace pelto::commands
