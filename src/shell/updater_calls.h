// The updater's calls as the page makes them: the offered updates by handle,
// the update record, the download call's arguments and its channel events.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "update/updater.h"

namespace pelto::shell {

// The updates that checks offered, each under the handle (`rid`) that the
// page passes back to download it.
class OfferedUpdates {
 public:
  std::int64_t add(update::Update offered);
  std::optional<update::Update> find(std::int64_t rid) const;

 private:
  mutable std::mutex mu_;
  std::int64_t next_ = 0;
  std::map<std::int64_t, update::Update> updates_;
};

// {"rid", "currentVersion", "version", "date", "body", "rawJson"}.
std::string update_record_json(std::int64_t rid, const update::Update& offered);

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
