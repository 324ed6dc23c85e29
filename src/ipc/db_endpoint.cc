#include "ipc/db_endpoint.h"

#include <array>
#include <cstddef>
#include <limits>
#include <optional>

#include "ipc/error_texts.h"
#include "json/found.h"
#include "json/messages.h"

namespace pelto::ipc {
namespace {

using Error = std::string;

// The members in declaration order, as the array form lists them.
enum class Member : std::size_t { kind, host, port, user, password, database, path };
constexpr std::array<std::string_view, 7> kMemberNames = {"kind",     "host",     "port", "user",
                                                          "password", "database", "path"};

std::optional<Member> member_named(std::string_view name) {
  for (std::size_t i = 0; i < kMemberNames.size(); ++i) {
    if (kMemberNames[i] == name) return static_cast<Member>(i);
  }
  return std::nullopt;
}

std::expected<std::string, Error> read_text(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  return std::unexpected(json::msg::invalid_type(found_text(v), json::msg::kExpectedString));
}

std::expected<std::uint16_t, Error> read_port(const nlohmann::json& v) {
  constexpr auto kMax = std::numeric_limits<std::uint16_t>::max();
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n <= kMax) return static_cast<std::uint16_t>(n);
    return std::unexpected(
        json::msg::invalid_value(json::found::unsigned_integer(n), json::msg::kExpectedU16));
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= 0 && n <= kMax) return static_cast<std::uint16_t>(n);
    return std::unexpected(
        json::msg::invalid_value(json::found::signed_integer(n), json::msg::kExpectedU16));
  }
  return std::unexpected(json::msg::invalid_type(found_text(v), json::msg::kExpectedU16));
}

std::optional<Error> assign(DbConnSpec& endpoint, Member member, const nlohmann::json& v) {
  if (member == Member::port) {
    auto port = read_port(v);
    if (!port) return port.error();
    endpoint.port = *port;
    return std::nullopt;
  }
  auto text = read_text(v);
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
      if (!member) continue;
      if (auto error = assign(endpoint, *member, member_value)) return std::unexpected(*error);
      has_kind = has_kind || *member == Member::kind;
    }
    if (!has_kind) return std::unexpected(json::msg::missing_field("kind"));
    return endpoint;
  }
  if (value.is_array()) {
    if (value.empty())
      return std::unexpected(json::msg::invalid_length(0, text::kDbConnSpecLength));
    const std::size_t filled = std::min(value.size(), kMemberNames.size());
    for (std::size_t i = 0; i < filled; ++i) {
      if (auto error = assign(endpoint, static_cast<Member>(i), value[i])) {
        return std::unexpected(*error);
      }
    }
    if (value.size() > kMemberNames.size()) {
      return std::unexpected(json::msg::invalid_length(value.size(), text::kFewerElements));
    }
    return endpoint;
  }
  return std::unexpected(json::msg::invalid_type(found_text(value), text::kDbConnSpec));
}

std::string found_text(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
    case Type::discarded:
      return std::string(json::found::kNull);
    case Type::boolean:
      return json::found::boolean(value.get<bool>());
    case Type::number_unsigned:
      return json::found::unsigned_integer(value.get<std::uint64_t>());
    case Type::number_integer: {
      const auto n = value.get<std::int64_t>();
      return n >= 0 ? json::found::unsigned_integer(static_cast<std::uint64_t>(n))
                    : json::found::signed_integer(n);
    }
    case Type::number_float:
      return json::found::floating_point(value.get<double>());
    case Type::string:
      return json::found::string(value.get_ref<const std::string&>());
    case Type::array:
      return std::string(json::found::kSequence);
    case Type::object:
      return std::string(json::found::kMap);
    case Type::binary:
      return std::string(text::kByteArray);
  }
  return std::string(json::found::kNull);
}

}  // namespace pelto::ipc
