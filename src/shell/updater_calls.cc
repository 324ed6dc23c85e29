#include "shell/updater_calls.h"

#include "commands/texts.h"
#include "ipc/page_args.h"
#include "json/reader.h"
#include "json/utf8.h"
#include "shell/texts.h"

namespace pelto::shell {
namespace {

using Json = nlohmann::json;

Json text_or_null(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// An id the page was handed before: a channel or an offered update.
std::expected<std::int64_t, std::string> read_id(std::string_view cmd, std::string_view key,
                                                 const Json* value) {
  if (value == nullptr) {
    return std::unexpected(
        commands::texts::invalid_args(key, cmd, commands::texts::missing_key(cmd, key)));
  }
  auto id = ipc::arg::U64::convert(*value);
  if (!id) return std::unexpected(commands::texts::invalid_args(key, cmd, id.error()));
  // Ids are handed out counting up from 1; one past the signed range was
  // never handed out and finds nothing.
  return static_cast<std::int64_t>(*id);
}

}  // namespace

std::expected<void, std::string> page_readable(std::string_view value_json) {
  // The reply reaches the page as a C string: a NUL would end it there.
  if (value_json.find('\0') != std::string_view::npos) {
    return std::unexpected(std::string(texts::kReplyHoldsNul));
  }
  if (auto utf8 = json::validate_utf8(value_json); !utf8) {
    return std::unexpected(utf8.error().to_string());
  }
  json::Reader reader(value_json);
  if (auto value = reader.skip_value(); !value) return std::unexpected(value.error().to_string());
  if (auto end = reader.finish(); !end) return std::unexpected(end.error().to_string());
  return {};
}

std::int64_t OfferedUpdates::add(update::Update offered) {
  std::lock_guard lock(mu_);
  latest_ = std::move(offered);
  return ++next_;
}

std::int64_t OfferedUpdates::next_handle() const {
  std::lock_guard lock(mu_);
  return next_ + 1;
}

std::optional<update::Update> OfferedUpdates::find(std::int64_t rid) const {
  std::lock_guard lock(mu_);
  if (rid != next_ || !latest_) return std::nullopt;
  return latest_;
}

std::string update_record_json(std::int64_t rid, const update::Update& offered) {
  Json record = Json::object();
  record["rid"] = rid;
  record["currentVersion"] = offered.current_version;
  record["version"] = offered.version;
  record["date"] = text_or_null(offered.date);
  record["body"] = text_or_null(offered.body);
  // The manifest goes in as the text it is, never parsed again here.
  std::string out = record.dump();
  out.pop_back();  // the closing brace
  out += R"(,"rawJson":)";
  out += offered.raw_json.empty() ? "null" : offered.raw_json;
  out += '}';
  return out;
}

std::expected<std::string, std::string> check_answer(
    OfferedUpdates& offered, std::expected<std::optional<update::Update>, std::string> checked) {
  if (!checked) return std::unexpected(std::move(checked.error()));
  if (!*checked) return "null";
  // The offer the page holds stays the one kept until the page can be given
  // this one: its record is made, and read as the page will read it, first.
  const std::int64_t rid = offered.next_handle();
  std::string record = update_record_json(rid, **checked);
  if (auto readable = page_readable(record); !readable) {
    return std::unexpected(texts::offer_not_readable(readable.error()));
  }
  offered.add(std::move(**checked));
  return record;
}

std::expected<DownloadRequest, std::string> read_download_request(std::string_view cmd,
                                                                  const Json& args) {
  const auto member = [&](const Json& obj, std::string_view key) -> const Json* {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() || it->is_null() ? nullptr : &*it;
  };
  DownloadRequest req;
  const Json* on_event = member(args, "onEvent");
  if (on_event == nullptr) {
    return std::unexpected(commands::texts::invalid_args(
        "onEvent", cmd, commands::texts::missing_key(cmd, "onEvent")));
  }
  if (!on_event->is_object()) {
    return std::unexpected(commands::texts::invalid_args(
        "onEvent", cmd, ipc::invalid_type(*on_event, texts::kExpectedChannel)));
  }
  auto channel = read_id(cmd, "onEvent", member(*on_event, "channel"));
  if (!channel) return std::unexpected(channel.error());
  auto rid = read_id(cmd, "rid", member(args, "rid"));
  if (!rid) return std::unexpected(rid.error());
  req.channel = *channel;
  req.rid = *rid;
  return req;
}

std::string channel_event_json(const update::DownloadEvent& event) {
  Json out = Json::object();
  switch (event.kind) {
    case update::DownloadEvent::kStarted:
      out["event"] = "Started";
      out["data"] = Json::object();
      if (event.content_length) out["data"]["contentLength"] = *event.content_length;
      break;
    case update::DownloadEvent::kProgress:
      out["event"] = "Progress";
      out["data"] = {{"chunkLength", event.chunk_length}};
      break;
    case update::DownloadEvent::kFinished:
      out["event"] = "Finished";
      break;
  }
  return out.dump();
}

std::string channel_script(std::int64_t channel, std::size_t index, std::string_view event_json) {
  // A JSON string is a script string literal.
  return "window.__peltoChannel && window.__peltoChannel(" + std::to_string(channel) + ", " +
         std::to_string(index) + ", " + Json(std::string(event_json)).dump() + ");";
}

}  // namespace pelto::shell
