// pelto-bridge: the command layer without a window.
//
// Reads one call per line on standard input,
//   {"id":1,"cmd":"list_sites","args":{}}
// runs it through invoke_handler exactly as the window does, and writes one
// line per answer, in the order the answers come:
//   {"id":1,"ok":true,"value":[...]}
//   {"id":1,"ok":false,"error":"daemon unreachable: ..."}
// A line that is not such a call is answered {"id":null,"ok":false,"error":"..."}.
// At the end of input it waits until every call has been answered, then exits.
// PELTO_HOME and HOME are taken from the environment, as the application does.

#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "commands/context.h"
#include "commands/invoke.h"
#include "commands/texts.h"
#include "json/writer.h"

namespace {

constexpr std::string_view kNotJson = "not a call: the line is not JSON";
constexpr std::string_view kNotCall =
    "not a call: expected an object with a number or string \"id\", a string \"cmd\" and an "
    "object \"args\"";

class Output {
 public:
  void answer(const std::string& id, const pelto::commands::Outcome& outcome) {
    std::string line;
    pelto::json::Writer w(line);
    w.begin_object().key("id").raw(id).key("ok").boolean(outcome.ok);
    if (outcome.ok) {
      w.key("value").raw(outcome.text);
    } else {
      w.key("error").string(outcome.text);
    }
    w.end_object();
    line.push_back('\n');
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }

  void start() {
    std::lock_guard lock(mutex_);
    ++pending_;
  }

  void finish() {
    std::lock_guard lock(mutex_);
    if (--pending_ == 0) idle_.notify_all();
  }

  void wait_idle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  long pending_ = 0;
};

}  // namespace

int main() {
  using pelto::commands::Outcome;
  pelto::commands::Context ctx;
  Output out;

  std::string line;
  while (std::getline(std::cin, line)) {
    nlohmann::json call = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (call.is_discarded()) {
      out.answer("null", Outcome{false, std::string(kNotJson)});
      continue;
    }
    const auto id = call.is_object() ? call.find("id") : call.end();
    const auto cmd = call.is_object() ? call.find("cmd") : call.end();
    const auto args = call.is_object() ? call.find("args") : call.end();
    const bool well_formed = call.is_object() && id != call.end() &&
                             (id->is_number() || id->is_string()) && cmd != call.end() &&
                             cmd->is_string() && (args == call.end() || args->is_object());
    if (!well_formed) {
      out.answer("null", Outcome{false, std::string(kNotCall)});
      continue;
    }
    const std::string id_text = id->dump();
    const std::string name = cmd->get<std::string>();
    nlohmann::json arguments = args == call.end() ? nlohmann::json::object() : std::move(*args);

    out.start();
    const bool known = pelto::commands::invoke_handler(ctx, name, std::move(arguments),
                                                       [&out, id_text](Outcome outcome) {
                                                         out.answer(id_text, outcome);
                                                         out.finish();
                                                       });
    if (!known) {
      out.answer(id_text, Outcome{false, pelto::commands::texts::command_not_found(name)});
      out.finish();
    }
  }
  out.wait_idle();
  return 0;
}
