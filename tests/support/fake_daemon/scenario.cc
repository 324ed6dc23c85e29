/*
 * Turns the text of a scenario into a tree of rules and finds the rule that answers a request
 * line. Parsing descends from the commands and the default through rules and cases to single
 * replies, and stops at the first error, whose message carries the path to the faulty spot. Lookup
 * parses the request, takes its command's rule and follows cases until it reaches a rule that
 * holds replies. No state is kept here: the rule returned points into the caller's Scenario, so it
 * is valid just as long as that Scenario is, and counting the replies used is left to the caller.
 */
#include "fake_daemon/scenario.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace pelto::fake_daemon {
namespace {

// Keeps members in the order the file gives them, so a reply goes out exactly
// as written.
using Json = nlohmann::ordered_json;
using Error = std::string;

std::expected<Reply, Error> parse_reply(const Json& spec, std::string_view where) {
  const std::string at(where);
  // The short form carries no options; a delay or "exit" with one of these needs the object form,
  // such as {"close": true, "delay_ms": 200}.
  if (spec.is_string()) {
    const auto& word = spec.get_ref<const std::string&>();
    Reply reply;
    if (word == "never" || word == "close") {
      reply.kind = word == "never" ? Reply::Kind::never : Reply::Kind::close;
      return reply;
    }
    return std::unexpected(at + ": a reply given as a string must be \"never\" or \"close\"");
  }
  if (!spec.is_object()) return std::unexpected(at + ": a reply must be an object or a string");

  Reply reply;
  // Counts the members that say what to send. {"delay_ms": 5} leaves it at 0 and {"reply": 1,
  // "raw": "x"} brings it to 2; both are refused after the loop, which makes the order of members
  // irrelevant.
  int forms = 0;
  for (const auto& [key, value] : spec.items()) {
    if (key == "reply") {
      reply.bytes = value.dump();
      ++forms;
    } else if (key == "raw" || key == "raw_hex" || key == "raw_base64") {
      if (!value.is_string()) return std::unexpected(at + ": \"" + key + "\" must be a string");
      const auto& text = value.get_ref<const std::string&>();
      // Plain text is wrapped in an optional so that the three branches share a type; just the two
      // decoders can come back empty.
      std::optional<std::string> bytes = key == "raw"       ? std::optional(text)
                                         : key == "raw_hex" ? decode_hex(text)
                                                            : decode_base64(text);
      if (!bytes) return std::unexpected(at + ": \"" + key + "\" does not decode");
      reply.bytes = std::move(*bytes);
      ++forms;
    } else if (key == "never" || key == "close") {
      // Compared as JSON values, so 1 and "true" are refused as well as false.
      if (value != true) return std::unexpected(at + ": \"" + key + "\" must be true");
      reply.kind = key == "never" ? Reply::Kind::never : Reply::Kind::close;
      ++forms;
    } else if (key == "delay_ms") {
      // The parser stores non-negative integers as unsigned, so this one test turns away -5, 1.5
      // and "5".
      if (!value.is_number_unsigned()) {
        return std::unexpected(at + ": \"delay_ms\" must be a non-negative integer");
      }
      reply.delay = std::chrono::milliseconds(value.get<std::int64_t>());
    } else if (key == "no_newline") {
      if (!value.is_boolean()) return std::unexpected(at + ": \"no_newline\" must be a boolean");
      reply.newline = !value.get<bool>();
    } else if (key == "exit") {
      if (!value.is_boolean()) return std::unexpected(at + ": \"exit\" must be a boolean");
      reply.exit = value.get<bool>();
    } else {
      return std::unexpected(at + ": unknown member \"" + key + "\"");
    }
  }
  if (forms != 1) {
    return std::unexpected(at +
                           ": give exactly one of reply, raw, raw_hex, raw_base64, never, close");
  }
  return reply;
}

// Declared ahead because parse_rule and parse_choice call each other, which lets a case hold
// another rule with "by".
std::expected<Rule, Error> parse_rule(const Json& spec, std::string_view where);

// {"by": "id", "cases": {"6": RULE, ...}, "otherwise": RULE}
std::expected<Rule, Error> parse_choice(const Json& spec, std::string_view where) {
  const std::string at(where);
  Rule rule;
  const auto by = spec.find("by");
  // The iterator needs no check against end(), as parse_rule comes here just when "by" is present.
  // An empty name is refused because an empty `by` is how follow() recognises a rule that holds
  // replies.
  if (!by->is_string() || by->get_ref<const std::string&>().empty()) {
    return std::unexpected(at + ": \"by\" must be a member name");
  }
  rule.by = by->get<std::string>();
  const auto cases = spec.find("cases");
  if (cases == spec.end() || !cases->is_object()) {
    return std::unexpected(at + ": \"cases\" must be an object");
  }
  for (const auto& [key, value] : spec.items()) {
    if (key != "by" && key != "cases" && key != "otherwise") {
      return std::unexpected(
          at + ": a rule with \"by\" takes only \"cases\" and \"otherwise\", not \"" + key + "\"");
    }
  }
  for (const auto& [value, case_spec] : cases->items()) {
    // The path grows with each level, so an error in the case for 1 under "mail_get" is reported
    // at commands.mail_get.cases.1.
    auto case_rule = parse_rule(case_spec, at + ".cases." + value);
    if (!case_rule) return std::unexpected(case_rule.error());
    rule.cases.push_back({value, std::move(*case_rule)});
  }
  if (const auto otherwise = spec.find("otherwise"); otherwise != spec.end()) {
    auto otherwise_rule = parse_rule(*otherwise, at + ".otherwise");
    if (!otherwise_rule) return std::unexpected(otherwise_rule.error());
    rule.otherwise = std::make_unique<Rule>(std::move(*otherwise_rule));
  }
  return rule;
}

std::expected<Rule, Error> parse_rule(const Json& spec, std::string_view where) {
  // Tested before "sequence", so a rule with both is refused by parse_choice as having an extra
  // member.
  if (spec.is_object() && spec.contains("by")) return parse_choice(spec, where);
  Rule rule;
  if (spec.is_object() && spec.contains("sequence")) {
    // A rule returned from below this point has at least one reply. The daemon relies on that when
    // it takes replies.size() - 1 as the last position.
    if (spec.size() != 1 || !spec["sequence"].is_array() || spec["sequence"].empty()) {
      return std::unexpected(std::string(where) +
                             ": \"sequence\" must be the only member, a non-empty array");
    }
    std::size_t i = 0;
    for (const auto& item : spec["sequence"]) {
      auto reply = parse_reply(item, std::string(where) + "[" + std::to_string(i++) + "]");
      if (!reply) return std::unexpected(reply.error());
      rule.replies.push_back(std::move(*reply));
    }
    return rule;
  }
  auto reply = parse_reply(spec, where);
  if (!reply) return std::unexpected(reply.error());
  rule.replies.push_back(std::move(*reply));
  return rule;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The padding sign is no digit here; decode_base64 deals with it before calling.
int base64_digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The request line as a JSON object; null when it is not one.
nlohmann::json parse_request(std::string_view request_line) {
  // With exceptions off, malformed text yields a discarded value, which is not an object and so
  // becomes null like a valid array or number.
  auto doc = nlohmann::json::parse(request_line, nullptr, /*allow_exceptions=*/false);
  return doc.is_object() ? doc : nullptr;
}

// The request's `cmd`, or "" when it has none.
std::string command_in(const nlohmann::json& request) {
  if (!request.is_object()) return {};
  const auto cmd = request.find("cmd");
  return cmd != request.end() && cmd->is_string() ? cmd->get<std::string>() : std::string();
}

// The text a case gives for a member's value: a string's own text, any other
// value's compact JSON. None for a member the request lacks.
std::optional<std::string> case_value(const nlohmann::json& request, const std::string& member) {
  if (!request.is_object()) return std::nullopt;
  const auto value = request.find(member);
  if (value == request.end()) return std::nullopt;
  // The number 1 and the string "1" both give the text 1 and so pick the same case.
  return value->is_string() ? value->get<std::string>() : value->dump();
}

// Follows `rule` through its cases to the rule that holds the replies; null
// when a value has no case and the rule no "otherwise".
const Rule* follow(const Rule& rule, const nlohmann::json& request) {
  const Rule* at = &rule;
  // An empty `by` ends the walk at a rule with replies. A member the request lacks gives no value,
  // which equals no case's text, so such a request takes "otherwise" just as an unlisted value
  // does.
  while (at != nullptr && !at->by.empty()) {
    const auto value = case_value(request, at->by);
    const auto picked = std::find_if(at->cases.begin(), at->cases.end(),
                                     [&](const Case& c) { return c.value == value; });
    at = picked != at->cases.end() ? &picked->rule : at->otherwise.get();
  }
  return at;
}

}  // namespace

std::expected<Scenario, std::string> parse_scenario(std::string_view text) {
  const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  // Both top-level members are optional: {} is a valid scenario in which each request gets the
  // unscripted reply.
  if (doc.is_discarded()) return std::unexpected("scenario: not valid JSON");
  if (!doc.is_object()) return std::unexpected("scenario: must be a JSON object");
  Scenario scenario;
  for (const auto& [key, value] : doc.items()) {
    if (key == "commands") {
      if (!value.is_object()) return std::unexpected("scenario: \"commands\" must be an object");
      for (const auto& [command, spec] : value.items()) {
        auto rule = parse_rule(spec, "commands." + command);
        if (!rule) return std::unexpected(rule.error());
        scenario.commands.emplace(command, std::move(*rule));
      }
    } else if (key == "default") {
      auto rule = parse_rule(value, "default");
      if (!rule) return std::unexpected(rule.error());
      scenario.fallback = std::move(*rule);
    } else {
      return std::unexpected("scenario: unknown member \"" + key + "\"");
    }
  }
  return scenario;
}

Reply unscripted_reply(std::string_view command) {
  Json reply = {{"ok", false}, {"error", "fake daemon has no reply for " + std::string(command)}};
  Reply out;
  out.bytes = reply.dump();
  return out;
}

std::string command_of(std::string_view request_line) {
  return command_in(parse_request(request_line));
}

// The default is tried in two situations: the command has no rule, or its rule answers by a member
// and led nowhere. A default with cases can lead nowhere too, and then the result is null.
const Rule* rule_for(const Scenario& scenario, std::string_view request_line) {
  const nlohmann::json request = parse_request(request_line);
  const Rule* rule = nullptr;
  if (auto it = scenario.commands.find(command_in(request)); it != scenario.commands.end()) {
    rule = follow(it->second, request);
  }
  if (rule == nullptr && scenario.fallback) rule = follow(*scenario.fallback, request);
  return rule;
}

std::optional<std::string> decode_hex(std::string_view text) {
  std::string out;
  // Holds the first digit of a pair, or -1 between pairs. For "7b", 7 waits here and b completes
  // it: 7 * 16 + 11 = 123, the byte for an opening brace. Spaces are skipped even inside a pair,
  // and a digit left over at the end makes the text invalid.
  int high = -1;
  for (char c : text) {
    if (c == ' ') continue;
    const int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    if (high < 0) {
      high = d;
    } else {
      out.push_back(static_cast<char>(high * 16 + d));
      high = -1;
    }
  }
  if (high >= 0) return std::nullopt;
  return out;
}

std::optional<std::string> decode_base64(std::string_view text) {
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    const int d = base64_digit(c);
    if (d < 0) return std::nullopt;
    // Each digit adds six bits at the low end, and a byte is taken once eight are waiting. For
    // "QQ==", 16 and 16 make 1040 in twelve bits; shifting right by the 4 left over gives 65, the
    // letter A. Those 4 bits are dropped when the padding ends the loop. Bits already used stay
    // above the waiting ones, so the mask on the output is needed.
    bits = (bits << 6) | static_cast<unsigned>(d);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFFu));
    }
  }
  return out;
}

}  // namespace pelto::fake_daemon
