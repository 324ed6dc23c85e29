// Running one call of a command: its task on the runtime, or the synchronous
// command at once, with the answer given exactly once.

#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

#include "commands/answer.h"
#include "commands/command_table.h"
#include "commands/context.h"
#include "commands/row.h"
#include "commands/texts.h"

namespace pelto::commands {

namespace {

std::string what_of(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

// The task of one call: owns the arguments and the answer for as long as the
// command runs. Whatever happens, the answer is given once: by the command,
// by the catch below, or by the Answer's destructor if the task is dropped.
asio::awaitable<void> run_call(Context& ctx, CommandRow row, nlohmann::json args, Answer answer) {
  std::exception_ptr error;
  try {
    Outcome outcome = co_await row.task(ctx, row.name, args);
    answer(std::move(outcome));
  } catch (...) {
    error = std::current_exception();
  }
  if (error) answer.fail(texts::command_failed(row.name, what_of(error)));
}

}  // namespace

void start_command(Context& ctx, const CommandRow& row, nlohmann::json&& args, Reply reply) {
  Answer answer(row.name, std::move(reply));
  if (row.runs == RunsAs::kSynchronous) {
    try {
      answer(row.run(ctx, row.name, args));
    } catch (...) {
      answer.fail(texts::command_failed(row.name, what_of(std::current_exception())));
    }
    return;
  }
  ctx.runtime().spawn(run_call(ctx, row, std::move(args), std::move(answer)));
}

}  // namespace pelto::commands
