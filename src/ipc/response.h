#pragma once

// The daemon's reply: the `Response` envelope and its payload `ResponseData`,
// one of the 32 variants of PELTO_RESPONSE_VARIANTS, each with the type of
// its content.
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

// Every reply variant, in declaration order: the enumerator, the key on the
// wire, and the type of its content. The enumerator is the index of the
// variant's content in ResponseDataContent and of its key in kResponseDataKeys.
#define PELTO_RESPONSE_VARIANTS(X)                                       \
  X(kPong, "pong", Pong)                                                 \
  X(kStatus, "status", DaemonStatus)                                     \
  X(kSites, "sites", std::vector<SiteStatus>)                            \
  X(kMessage, "message", std::string)                                    \
  X(kDoctor, "doctor", std::vector<DiagnosticEntry>)                     \
  X(kMail, "mail", std::vector<EmailSummary>)                            \
  X(kMailMessage, "mail_message", std::optional<CapturedEmail>)          \
  X(kSettings, "settings", SettingsView)                                 \
  X(kServices, "services", std::vector<ServiceStatus>)                   \
  X(kLogSources, "log_sources", std::vector<LogSource>)                  \
  X(kLogEntries, "log_entries", std::vector<LogEntry>)                   \
  X(kNodes, "nodes", std::vector<NodeVersion>)                           \
  X(kPhpVersions, "php_versions", std::vector<NodeVersion>)              \
  X(kTunnels, "tunnels", std::vector<TunnelStatus>)                      \
  X(kTunnelRequests, "tunnel_requests", std::vector<TunnelRequestEntry>) \
  X(kXdebug, "xdebug", XdebugStatus)                                     \
  X(kDevSites, "dev_sites", std::vector<std::string>)                    \
  X(kSnapshots, "snapshots", std::vector<Snapshot>)                      \
  X(kDbBranches, "db_branches", std::vector<FollowedDatabase>)           \
  X(kTryDatabase, "try_database", TryDatabase)                           \
  X(kRequests, "requests", std::vector<RequestEntry>)                    \
  X(kRequestDetail, "request_detail", std::optional<RequestDetail>)      \
  X(kReplayed, "replayed", Replayed)                                     \
  X(kRoutes, "routes", std::vector<RouteSummary>)                        \
  X(kSiteFit, "site_fit", std::vector<SiteFit>)                          \
  X(kReplayedSameData, "replayed_same_data", ReplayedSameData)           \
  X(kGenerated, "generated", std::string)                                \
  X(kHooks, "hooks", std::vector<RequestEntry>)                          \
  X(kRequestChain, "request_chain", std::optional<RequestChain>)         \
  X(kSqlCapture, "sql_capture", SqlCaptureState)                         \
  X(kWindowChain, "window_chain", WindowChain)                           \
  X(kExplain, "explain", std::optional<ExplainBundle>)

enum class ResponseDataVariant : std::uint8_t {
#define PELTO_VARIANT_ENUMERATOR(id, key, ...) id,
  PELTO_RESPONSE_VARIANTS(PELTO_VARIANT_ENUMERATOR)
#undef PELTO_VARIANT_ENUMERATOR
};

#define PELTO_VARIANT_KEY(id, key, ...) std::string_view(key),
inline constexpr auto kResponseDataKeys =
    std::to_array({PELTO_RESPONSE_VARIANTS(PELTO_VARIANT_KEY)});
#undef PELTO_VARIANT_KEY

namespace detail {
template <class Placeholder, class... Contents>
struct ContentVariant {
  using type = std::variant<Contents...>;
};
}  // namespace detail

#define PELTO_VARIANT_CONTENT(id, key, ...) , __VA_ARGS__
using ResponseDataContent =
    detail::ContentVariant<void PELTO_RESPONSE_VARIANTS(PELTO_VARIANT_CONTENT)>::type;
#undef PELTO_VARIANT_CONTENT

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
