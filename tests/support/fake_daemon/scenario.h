#pragma once

// The scenario of the fake daemon: what it answers to each request command.
// See tests/support/README.md for the file format.

#include <chrono>
#include <cstddef>
#include <expected>
#include <map>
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
};

// The replies for one command, used in order; the last one repeats.
struct Rule {
  std::vector<Reply> replies;
};

struct Scenario {
  std::map<std::string, Rule, std::less<>> commands;
  std::optional<Rule> fallback;  // for commands without a rule of their own
};

std::expected<Scenario, std::string> parse_scenario(std::string_view text);

// The reply used when neither the command nor "default" has a rule.
Reply unscripted_reply(std::string_view command);

// The `cmd` member of a request line, or "" when the line has none.
std::string command_of(std::string_view request_line);

// Decoders for raw lines given in the scenario.
std::optional<std::string> decode_hex(std::string_view text);
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace pelto::fake_daemon
