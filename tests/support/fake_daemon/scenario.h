#pragma once

// The scenario of the fake daemon: what it answers to each request command.
// See tests/support/README.md for the file format.

#include <chrono>
#include <cstddef>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelto::fake_daemon {

struct Reply {
  enum class Kind {
    line,   // send `bytes`, then a line feed unless `newline` is false, then close
    never,  // keep the connection open and send nothing
    close,  // close the connection without sending a byte
  };
  Kind kind = Kind::line;
  std::string bytes;
  bool newline = true;
  std::chrono::milliseconds delay{0};
  bool exit = false;  // the daemon stops once this reply is sent, as on SIGTERM
};

struct Case;

// How one command is answered: with its replies, used in order (the last one
// repeats), or, when `by` names a member of the request, by the rule of the
// case that member's value picks.
struct Rule {
  std::vector<Reply> replies;
  std::string by;
  std::vector<Case> cases;
  // For a value without a case; without it such a request is answered as a
  // command without a rule of its own.
  std::unique_ptr<Rule> otherwise;
};

// A value of the member a rule answers by: a string's own text, any other
// value's compact JSON text (6, true, null).
struct Case {
  std::string value;
  Rule rule;
};

struct Scenario {
  std::map<std::string, Rule, std::less<>> commands;
  std::optional<Rule> fallback;  // for commands without a rule of their own
};

std::expected<Scenario, std::string> parse_scenario(std::string_view text);

// The rule whose replies answer `request_line`: the one of its command, else
// the default, each followed through the cases of rules that answer by a
// member. Null when neither leads to replies.
const Rule* rule_for(const Scenario& scenario, std::string_view request_line);

// The reply used when neither the command nor "default" has a rule.
Reply unscripted_reply(std::string_view command);

// The `cmd` member of a request line, or "" when the line has none.
std::string command_of(std::string_view request_line);

// Decoders for raw lines given in the scenario.
std::optional<std::string> decode_hex(std::string_view text);
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace pelto::fake_daemon
