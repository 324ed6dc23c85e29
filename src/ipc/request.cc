/*
 * Writes a Request as JSON and holds the code generated once per command. Request keeps its
 * command in a variant; serialize opens the object, writes the tag, then visits the active
 * command, whose fields go out through the write_member overloads. The command table from the
 * header drives both the constructor instantiations and request_commands.
 */
#include "ipc/request.h"

#include <array>

namespace pelto::ipc {

// The overload is picked by the field's type. Pass a std::string: a bare char pointer would
// convert to bool and select that overload.
void write_member(json::Writer& w, std::string_view name, const std::string& v) {
  w.key(name).string(v);
}
void write_member(json::Writer& w, std::string_view name, const std::optional<std::string>& v) {
  w.key(name);
  v ? w.string(*v) : w.null();
}
void write_member(json::Writer& w, std::string_view name, bool v) {
  w.key(name).boolean(v);
}
void write_member(json::Writer& w, std::string_view name, const std::optional<bool>& v) {
  w.key(name);
  v ? w.boolean(*v) : w.null();
}
void write_member(json::Writer& w, std::string_view name, std::uint16_t v) {
  w.key(name).u64(v);
}
void write_member(json::Writer& w, std::string_view name, std::uint64_t v) {
  w.key(name).u64(v);
}
void write_member(json::Writer& w, std::string_view name, const std::optional<std::uint64_t>& v) {
  w.key(name);
  v ? w.u64(*v) : w.null();
}
void write_member(json::Writer& w, std::string_view name, json::uint128 v) {
  w.key(name).u128(v);
}
// The key is not written here; the patch receives the name and does its own writing, as do the
// next two types.
void write_member(json::Writer& w, std::string_view name, const SettingsPatch& v) {
  v.serialize(w, name);
}
void write_member(json::Writer& w, std::string_view name, const BranchAction& v) {
  v.serialize(w, name);
}
void write_member(json::Writer& w, std::string_view name, const DbConnSpec& v) {
  v.serialize(w, name);
}

template <RequestCommandType C>
Request::Request(C command) : command_(std::in_place_type<C>, std::move(command)) {}

// Expands to one instantiation per table entry, such as `template Request::Request(cmd::Link);`.
// It must follow the constructor's definition, and other files link against the result.
#define PELTO_INSTANTIATE_CONSTRUCTOR(Type, ...) template Request::Request(cmd::Type);
PELTO_REQUEST_COMMANDS(PELTO_INSTANTIATE_CONSTRUCTOR)
#undef PELTO_INSTANTIATE_CONSTRUCTOR

Request::Request(const Request&) = default;
Request::Request(Request&&) noexcept = default;
Request& Request::operator=(const Request&) = default;
Request& Request::operator=(Request&&) noexcept = default;
Request::~Request() = default;

bool operator==(const Request&, const Request&) = default;

std::string_view Request::name() const {
  return std::visit([](const auto& c) { return c.name; }, command_);
}

void Request::write_tag(json::Writer& w) const {
  w.key("cmd").string(name());
}

void Request::serialize(std::string& out) const {
  json::Writer w(out);
  w.begin_object();
  write_tag(w);
  // A command with no fields adds nothing, so Status gives {"cmd":"status"}.
  std::visit([&w](const auto& c) { c.write_fields(w); }, command_);
  w.end_object();
}

std::span<const CommandInfo> request_commands() {
  static constexpr auto kTable = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<CommandInfo, sizeof...(I)>{
        CommandInfo{std::variant_alternative_t<I, RequestCommand>::name,
                    std::variant_alternative_t<I, RequestCommand>::fields}...};
  }
  (std::make_index_sequence<kRequestCommandCount>());
  return kTable;
}

}  // namespace pelto::ipc
