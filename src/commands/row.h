#pragma once

// One row of the command table, and the templates that turn a row's
// declaration (its arguments and its body) into the function the registry
// runs.
//
//   task<Args<Arg<TextList, "paths">>, SiteActivity>("site_activity")
//
// declares a command that runs as a task: it reads `paths` from the page's
// argument object, stops at the first argument that cannot be read (and
// answers with its invalid-arguments text), and otherwise awaits
// `SiteActivity::run(ctx, paths)`, whose Outcome answers the call.

#include <algorithm>
#include <asio/awaitable.hpp>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "commands/args.h"
#include "commands/outcome.h"

namespace pelto::commands {

class Context;

enum class RunsAs { kTask, kSynchronous };

struct CommandRow {
  std::string_view name;
  RunsAs runs;
  // kTask: the command, awaited on the runtime. The arguments outlive it.
  asio::awaitable<Outcome> (*task)(Context&, std::string_view command, const nlohmann::json& args);
  // kSynchronous: the command, run on the calling thread.
  Outcome (*run)(Context&, std::string_view command, const nlohmann::json& args);
};

// An argument key as a template parameter.
template <std::size_t N>
struct Key {
  char text[N]{};
  constexpr Key(const char (&s)[N]) { std::copy_n(s, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// One argument: its type (args.h) and its key.
template <class Type, Key K>
struct Arg {
  using ArgType = Type;
  using Value = typename Type::Value;
  static constexpr std::string_view kKey = K.view();
};

// The arguments of a command, read in this order.
template <class... A>
struct Args {
  using Values = std::tuple<typename A::Value...>;

  static Converted<Values> read(std::string_view command, const nlohmann::json& args) {
    std::tuple<std::optional<typename A::Value>...> slots;
    std::string error;
    auto read_one = [&]<std::size_t I>() {
      using One = std::tuple_element_t<I, std::tuple<A...>>;
      auto value = read_arg<typename One::ArgType>(command, args, One::kKey);
      if (!value) {
        error = std::move(value.error());
        return false;
      }
      std::get<I>(slots).emplace(std::move(*value));
      return true;
    };
    const bool ok = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return (read_one.template operator()<I>() && ...);
    }
    (std::index_sequence_for<A...>{});
    if (!ok) return std::unexpected(std::move(error));
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return Values{std::move(*std::get<I>(slots))...};
    }
    (std::index_sequence_for<A...>{});
  }
};

using NoArgs = Args<>;

// An awaitable that answers `outcome` when awaited: what a row's task
// returns when its arguments cannot be read.
asio::awaitable<Outcome> answer_now(Outcome outcome);

// A task row: Body::run(Context&, values...) returns asio::awaitable<Outcome>.
// Not a coroutine itself: the arguments are read when the task is created,
// and the body's own coroutine is the task.
template <class ArgList, class Body>
asio::awaitable<Outcome> run_task_body(Context& ctx, std::string_view command,
                                       const nlohmann::json& args) {
  auto values = ArgList::read(command, args);
  if (!values) return answer_now(Outcome{false, std::move(values.error())});
  return std::apply([&](auto&&... v) { return Body::run(ctx, std::move(v)...); },
                    std::move(*values));
}

// A synchronous row: Body::run(Context&, values...) returns Outcome.
template <class ArgList, class Body>
Outcome run_sync_body(Context& ctx, std::string_view command, const nlohmann::json& args) {
  auto values = ArgList::read(command, args);
  if (!values) return Outcome{false, std::move(values.error())};
  return std::apply([&](auto&&... v) { return Body::run(ctx, std::move(v)...); },
                    std::move(*values));
}

template <class ArgList, class Body>
constexpr CommandRow task(std::string_view name) {
  return {name, RunsAs::kTask, &run_task_body<ArgList, Body>, nullptr};
}

template <class ArgList, class Body>
constexpr CommandRow synchronous(std::string_view name) {
  return {name, RunsAs::kSynchronous, nullptr, &run_sync_body<ArgList, Body>};
}

}  // namespace pelto::commands
