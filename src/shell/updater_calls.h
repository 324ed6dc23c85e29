// The updater's calls as the page makes them: the offered updates by handle,
// the update record, the download call's arguments and its channel events.
#pragma once

#include <cstdint>
#include <expected>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "update/updater.h"

namespace pelto::shell {

// The update that the latest check offered, under the handle (`rid`) that the
// page passes back to download it. Each offer replaces the one before, whose
// handle then finds nothing: the page installs only the latest record it was
// given, so nothing older is kept.
class OfferedUpdates {
 public:
  // The handle that the next offer will have.
  std::int64_t next_handle() const;
  std::int64_t add(update::Update offered);
  std::optional<update::Update> find(std::int64_t rid) const;

 private:
  mutable std::mutex mu_;
  std::int64_t next_ = 0;
  std::optional<update::Update> latest_;  // under the handle `next_`
};

// {"rid", "currentVersion", "version", "date", "body", "rawJson"}; "rawJson"
// is the manifest's text as it came, or null without one.
std::string update_record_json(std::int64_t rid, const update::Update& offered);

// Whether the page reads `value_json` as a reply's value: UTF-8 without a NUL
// byte, one JSON value and blanks. The error says what is wrong.
std::expected<void, std::string> page_readable(std::string_view value_json);

// What a check answers the page: "null" when nothing newer is offered, else
// the record of the offered update, which becomes the one offer kept. A record
// the page could not read is an error, and the offer kept before stays. Called
// in the order the answers reach the page (on one thread), so that the offer
// kept is the one the page holds last.
std::expected<std::string, std::string> check_answer(
    OfferedUpdates& offered, std::expected<std::optional<update::Update>, std::string> checked);

struct DownloadRequest {
  std::int64_t channel = 0;
  std::int64_t rid = 0;
};

// Arguments `onEvent` ({"channel": <positive id>}) and `rid`; `headers` is
// accepted and not used.
std::expected<DownloadRequest, std::string> read_download_request(std::string_view cmd,
                                                                  const nlohmann::json& args);

// {"event":"Started","data":{"contentLength":n}} (no data without a length),
// {"event":"Progress","data":{"chunkLength":n}}, {"event":"Finished"}.
std::string channel_event_json(const update::DownloadEvent& event);

// The page-world script that hands one event to the page's channel.
std::string channel_script(std::int64_t channel, std::size_t index, std::string_view event_json);

}  // namespace pelto::shell
