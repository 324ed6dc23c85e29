#pragma once

// The daemon's reply: the `Response` envelope and its payload `ResponseData`,
// one of 32 variants, each with the type of its content.
//
//   auto response = decode_response(line);          // line: trailing white space removed
//   if (!response) return response.error().to_string();
//   if (auto* sites = response->data->get_if<ResponseDataVariant::kSites>()) ...

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ipc/record_fields.h"
#include "ipc/records/capture.h"
#include "ipc/records/daemon.h"
#include "ipc/records/database.h"
#include "ipc/records/mail.h"
#include "ipc/records/runtime.h"
#include "ipc/records/site.h"
#include "json/reader.h"

namespace pelto::ipc {

// The four variants that carry their fields directly.
struct Pong {
  std::string version;
  bool operator==(const Pong&) const = default;
};

struct TryDatabase {
  std::string engine;
  std::string database;
  bool operator==(const TryDatabase&) const = default;
};

struct Replayed {
  std::uint16_t status = 0;
  std::uint64_t duration_ms = 0;
  bool operator==(const Replayed&) const = default;
};

struct ReplayedSameData {
  std::uint16_t status = 0;
  std::uint64_t duration_ms = 0;
  std::string data;
  bool operator==(const ReplayedSameData&) const = default;
};

// The struct variants read like records, named "struct variant ResponseData::<name>".
template <>
struct RecordDef<Pong> {
  static constexpr std::string_view kName = "Pong";
  static constexpr bool kStructVariant = true;
  static constexpr bool kPageForm = false;
  static constexpr auto kFields = std::make_tuple(required("version", &Pong::version));
};

template <>
struct RecordDef<TryDatabase> {
  using S = TryDatabase;
  static constexpr std::string_view kName = "TryDatabase";
  static constexpr bool kStructVariant = true;
  static constexpr bool kPageForm = false;
  static constexpr auto kFields =
      std::make_tuple(required("engine", &S::engine), required("database", &S::database));
};

template <>
struct RecordDef<Replayed> {
  using S = Replayed;
  static constexpr std::string_view kName = "Replayed";
  static constexpr bool kStructVariant = true;
  static constexpr bool kPageForm = false;
  static constexpr auto kFields =
      std::make_tuple(required("status", &S::status), required("duration_ms", &S::duration_ms));
};

template <>
struct RecordDef<ReplayedSameData> {
  using S = ReplayedSameData;
  static constexpr std::string_view kName = "ReplayedSameData";
  static constexpr bool kStructVariant = true;
  static constexpr bool kPageForm = false;
  static constexpr auto kFields =
      std::make_tuple(required("status", &S::status), required("duration_ms", &S::duration_ms),
                      required("data", &S::data));
};

// The variants in declaration order; the enumerator is the index of the
// variant's content in ResponseDataContent and of its key in kResponseDataKeys.
enum class ResponseDataVariant : std::uint8_t {
  kPong,
  kStatus,
  kSites,
  kMessage,
  kDoctor,
  kMail,
  kMailMessage,
  kSettings,
  kServices,
  kLogSources,
  kLogEntries,
  kNodes,
  kPhpVersions,
  kTunnels,
  kTunnelRequests,
  kXdebug,
  kDevSites,
  kSnapshots,
  kDbBranches,
  kTryDatabase,
  kRequests,
  kRequestDetail,
  kReplayed,
  kRoutes,
  kSiteFit,
  kReplayedSameData,
  kGenerated,
  kHooks,
  kRequestChain,
  kSqlCapture,
  kWindowChain,
  kExplain,
};

inline constexpr std::array<std::string_view, 32> kResponseDataKeys = {
    "pong",
    "status",
    "sites",
    "message",
    "doctor",
    "mail",
    "mail_message",
    "settings",
    "services",
    "log_sources",
    "log_entries",
    "nodes",
    "php_versions",
    "tunnels",
    "tunnel_requests",
    "xdebug",
    "dev_sites",
    "snapshots",
    "db_branches",
    "try_database",
    "requests",
    "request_detail",
    "replayed",
    "routes",
    "site_fit",
    "replayed_same_data",
    "generated",
    "hooks",
    "request_chain",
    "sql_capture",
    "window_chain",
    "explain",
};

using ResponseDataContent = std::variant<
    Pong, DaemonStatus, std::vector<SiteStatus>, std::string, std::vector<DiagnosticEntry>,
    std::vector<EmailSummary>, std::optional<CapturedEmail>, SettingsView,
    std::vector<ServiceStatus>, std::vector<LogSource>, std::vector<LogEntry>,
    std::vector<NodeVersion>, std::vector<NodeVersion>, std::vector<TunnelStatus>,
    std::vector<TunnelRequestEntry>, XdebugStatus, std::vector<std::string>, std::vector<Snapshot>,
    std::vector<FollowedDatabase>, TryDatabase, std::vector<RequestEntry>,
    std::optional<RequestDetail>, Replayed, std::vector<RouteSummary>, std::vector<SiteFit>,
    ReplayedSameData, std::string, std::vector<RequestEntry>, std::optional<RequestChain>,
    SqlCaptureState, WindowChain, std::optional<ExplainBundle>>;

static_assert(std::variant_size_v<ResponseDataContent> == kResponseDataKeys.size());

template <ResponseDataVariant V>
using ResponseDataContentOf =
    std::variant_alternative_t<static_cast<std::size_t>(V), ResponseDataContent>;

struct ResponseData {
  ResponseDataContent content;

  template <ResponseDataVariant V>
  static ResponseData make(ResponseDataContentOf<V> value) {
    return {
        ResponseDataContent(std::in_place_index<static_cast<std::size_t>(V)>, std::move(value))};
  }

  ResponseDataVariant variant() const { return static_cast<ResponseDataVariant>(content.index()); }
  std::string_view key() const { return kResponseDataKeys[content.index()]; }

  // The content when the payload is the variant V, else null.
  template <ResponseDataVariant V>
  ResponseDataContentOf<V>* get_if() {
    return std::get_if<static_cast<std::size_t>(V)>(&content);
  }
  template <ResponseDataVariant V>
  const ResponseDataContentOf<V>* get_if() const {
    return std::get_if<static_cast<std::size_t>(V)>(&content);
  }

  bool operator==(const ResponseData&) const = default;

  // Reads the value of the envelope's `data` member: null, or a payload.
  static std::expected<std::optional<ResponseData>, json::Error> deserialize_option(
      json::Reader& reader);
  // Reads the one member of a payload object, from its key to the end of its
  // content; the reader stands inside the object.
  static std::expected<ResponseData, json::Error> deserialize_content(json::Reader& reader);
};

// The variant whose key is `key`; none for a key that is not in the table.
std::optional<ResponseDataVariant> response_data_variant_from_str(std::string_view key);

struct Response {
  bool ok = false;
  std::optional<std::string> error;
  std::optional<ResponseData> data;

  bool operator==(const Response&) const = default;
};

template <>
struct RecordDef<Response> {
  using S = Response;
  static constexpr std::string_view kName = "Response";
  static constexpr bool kPageForm = false;
  static constexpr auto kFields = std::make_tuple(
      required("ok", &S::ok), optional("error", &S::error), optional("data", &S::data));
};

// Decodes one reply line: valid UTF-8 with its trailing white space removed,
// as the client hands it over. A failure carries the message and the
// position (line 1, the byte column where it was found).
std::expected<Response, json::Error> decode_response(std::string_view line);

// The replay result as the page receives it: [status,duration_ms].
std::string serialize_replay_result(const Replayed& replayed);

// The page form of the payload's content; none for the variants whose
// content is never written to the page.
std::optional<std::string> content_page_json(const ResponseData& data);

}  // namespace pelto::ipc
