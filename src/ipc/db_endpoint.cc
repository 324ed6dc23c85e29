/*
 * Converts a database endpoint to and from JSON. Reading accepts an object, matched by member
 * name, or an array, matched by position; both forms pass each value to one assignment step that
 * checks its type. The first failure ends the read and drops the partly filled endpoint. Writing
 * puts the members out in the order that the array form uses.
 */
#include "ipc/db_endpoint.h"

#include <array>
#include <cstddef>
#include <optional>

#include "ipc/page_args.h"
#include "ipc/texts.h"
#include "json/texts.h"

namespace pelto::ipc {
namespace {

using Error = std::string;

// The members in declaration order, as the array form lists them.
enum class Member : std::size_t { kind, host, port, user, password, database, path };
// The index is the enumerator's value, so this list and Member must change together: index 2 is
// both "port" and Member::port.
constexpr std::array<std::string_view, 7> kMemberNames = {"kind",     "host",     "port", "user",
                                                          "password", "database", "path"};

std::optional<Member> member_named(std::string_view name) {
  for (std::size_t i = 0; i < kMemberNames.size(); ++i) {
    if (kMemberNames[i] == name) return static_cast<Member>(i);
  }
  return std::nullopt;
}

std::optional<Error> assign(DbConnSpec& endpoint, Member member, const nlohmann::json& v) {
  // The port is handled first because it alone is a number. The other members share the text
  // conversion below, and the port case in the switch only completes it.
  if (member == Member::port) {
    auto port = arg::U16::convert(v);
    if (!port) return port.error();
    endpoint.port = *port;
    return std::nullopt;
  }
  auto text = arg::Text::convert(v);
  if (!text) return text.error();
  switch (member) {
    case Member::kind:
      endpoint.kind = std::move(*text);
      break;
    case Member::host:
      endpoint.host = std::move(*text);
      break;
    case Member::user:
      endpoint.user = std::move(*text);
      break;
    case Member::password:
      endpoint.password = std::move(*text);
      break;
    case Member::database:
      endpoint.database = std::move(*text);
      break;
    case Member::path:
      endpoint.path = std::move(*text);
      break;
    case Member::port:
      break;
  }
  return std::nullopt;
}

}  // namespace

void DbConnSpec::serialize(json::Writer& w, std::string_view member) const {
  w.key(member).begin_object();
  w.key("kind").string(kind);
  w.key("host").string(host);
  w.key("port").u64(port);
  w.key("user").string(user);
  w.key("password").string(password);
  w.key("database").string(database);
  w.key("path").string(path);
  w.end_object();
}

std::expected<DbConnSpec, std::string> DbConnSpec::from_command_arg(const nlohmann::json& value) {
  DbConnSpec endpoint;
  if (value.is_object()) {
    // The parsed object iterates in byte order of member names.
    bool has_kind = false;
    for (const auto& [name, member_value] : value.items()) {
      const auto member = member_named(name);
      // Unknown names are skipped, whatever their value.
      if (!member) continue;
      if (auto error = assign(endpoint, *member, member_value)) return std::unexpected(*error);
      has_kind = has_kind || *member == Member::kind;
    }
    // Tested after the loop, so a wrong type in a known member is reported before a missing kind:
    // {"port": "x"} fails on the port.
    if (!has_kind) return std::unexpected(json::texts::missing_field("kind"));
    return endpoint;
  }
  if (value.is_array()) {
    if (value.empty())
      return std::unexpected(json::texts::invalid_length(0, texts::kDbConnSpecLength));
    // A short array leaves the remaining members at their defaults: ["a", "b"] sets only kind and
    // host. Of nine elements the first seven are converted before the length is refused, so a
    // wrong type among them is reported instead.
    const std::size_t filled = std::min(value.size(), kMemberNames.size());
    for (std::size_t i = 0; i < filled; ++i) {
      if (auto error = assign(endpoint, static_cast<Member>(i), value[i])) {
        return std::unexpected(*error);
      }
    }
    if (value.size() > kMemberNames.size()) {
      return std::unexpected(too_many_elements(value.size()));
    }
    return endpoint;
  }
  return std::unexpected(invalid_type(value, texts::kDbConnSpec));
}

}  // namespace pelto::ipc
