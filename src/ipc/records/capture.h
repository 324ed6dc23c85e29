/*
 * Describes captured traffic as plain value structs, each paired with a RecordDef that ties wire
 * keys to members. Small records nest in larger ones: a RequestEntry and ChainMetrics sit in a
 * RequestChain, which joins a RequestDetail and log entries in an ExplainBundle. Where a record
 * arrives as an array, its elements are matched by position, so the order inside kFields is part
 * of the protocol. Definitions of nested records stand before those that hold them, because an
 * explicit specialization must be declared before its first use.
 */
#pragma once

// Captured requests and webhooks (`requests`, `hooks`, `request_detail`), the
// side effects around them (`request_chain`, `window_chain`), SQL capture
// (`sql_capture`), route statistics (`routes`) and the debugging bundle of
// one request (`explain`).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ipc/record_fields.h"
#include "ipc/records/mail.h"
#include "ipc/records/runtime.h"
#include "json/uint128.h"

namespace pelto::ipc {

// A list row, and also the head of a RequestChain. Equality covers all nine members, so a row
// decoded without its id equals the same row with one only if that id is 0.
struct RequestEntry {
  std::uint64_t id = 0;
  std::string time;
  // Wider than duration_ms: 18446744073709551616 (2^64), one past the std::uint64_t range, still
  // fits here.
  json::uint128 epoch_ms = 0;
  std::string site;
  std::string method;
  std::string path;
  // The type admits 0 to 65535. Nothing in this struct narrows it to HTTP codes, and 0 is merely
  // the initial value.
  std::uint16_t status = 0;
  std::uint64_t duration_ms = 0;
  bool https = false;

  bool operator==(const RequestEntry&) const = default;
};

// A header line: name, then value.
using HeaderPair = std::pair<std::string, std::string>;

// Carries `host` where RequestEntry has `site`, and has no capture time or duration, so neither
// record can be rebuilt from the other alone.
struct RequestDetail {
  std::uint64_t id = 0;
  std::string method;
  std::string host;
  std::string path;
  bool https = false;
  std::uint16_t status = 0;
  // A vector of pairs keeps the order of the lines and repeated names, such as two Set-Cookie
  // headers. Equality therefore depends on that order as well.
  std::vector<HeaderPair> headers;
  std::string body;
  // A wire field of its own; it is not worked out here from the length of `body`.
  bool body_truncated = false;

  bool operator==(const RequestDetail&) const = default;
};

struct QueryEvent {
  json::uint128 epoch_ms = 0;
  std::string engine;
  std::string sql;

  bool operator==(const QueryEvent&) const = default;
};

// These figures travel beside the lists of a chain and are not computed from them here, so do not
// take email_count to be emails.size() without checking.
struct ChainMetrics {
  std::uint64_t duration_ms = 0;
  std::uint64_t email_count = 0;
  std::uint64_t query_count = 0;

  bool operator==(const ChainMetrics&) const = default;
};

struct RequestChain {
  RequestEntry request;
  // Both bounds are kept as received. The type is unsigned, so compare them before subtracting.
  json::uint128 window_start_ms = 0;
  json::uint128 window_end_ms = 0;
  std::vector<EmailSummary> emails;
  std::vector<QueryEvent> queries;
  ChainMetrics metrics;

  bool operator==(const RequestChain&) const = default;
};

// The parts of a RequestChain without the request itself. Queries come before emails here, the
// reverse of RequestChain.
struct WindowChain {
  json::uint128 window_start_ms = 0;
  json::uint128 window_end_ms = 0;
  std::vector<QueryEvent> queries;
  std::vector<EmailSummary> emails;
  ChainMetrics metrics;

  bool operator==(const WindowChain&) const = default;
};

struct SqlCaptureState {
  bool enabled = false;
  std::string note;

  bool operator==(const SqlCaptureState&) const = default;
};

// The request appears twice: in full as `request`, and as a list row in `chain.request`. Code that
// changes one has to keep the other in step.
struct ExplainBundle {
  std::string summary;
  bool is_error = false;
  RequestDetail request;
  RequestChain chain;
  std::vector<LogEntry> logs;

  bool operator==(const ExplainBundle&) const = default;
};

struct Slower {
  json::uint128 since_ms = 0;
  std::uint64_t typical_ms = 0;
  std::uint64_t request_id = 0;

  bool operator==(const Slower&) const = default;
};

struct RouteSummary {
  std::string site;
  std::string route;
  std::uint64_t requests = 0;
  // nullopt means that no figure was given, which differs from a figure of 0, so test before use.
  std::optional<std::uint64_t> typical_ms;
  std::optional<std::uint64_t> recent_ms;
  std::optional<Slower> slower;

  bool operator==(const RouteSummary&) const = default;
};

// `id` may be absent (0), also off the end of the array form.
template <>
struct RecordDef<RequestEntry> {
  using S = RequestEntry;
  static constexpr std::string_view kName = "RequestEntry";
  static constexpr auto kFields = std::make_tuple(
      defaulted("id", &S::id), required("time", &S::time), required("epoch_ms", &S::epoch_ms),
      required("site", &S::site), required("method", &S::method), required("path", &S::path),
      required("status", &S::status), required("duration_ms", &S::duration_ms),
      required("https", &S::https));
};

template <>
struct RecordDef<RequestDetail> {
  using S = RequestDetail;
  static constexpr std::string_view kName = "RequestDetail";
  // The string is the wire key, the pointer the member it fills. Several members share a type, so
  // swapping &S::host and &S::path would still compile and exchange the two values. Renaming a
  // member leaves the wire key as it is.
  static constexpr auto kFields = std::make_tuple(
      required("id", &S::id), required("method", &S::method), required("host", &S::host),
      required("path", &S::path), required("https", &S::https), required("status", &S::status),
      required("headers", &S::headers), required("body", &S::body),
      required("body_truncated", &S::body_truncated));
};

template <>
struct RecordDef<QueryEvent> {
  using S = QueryEvent;
  static constexpr std::string_view kName = "QueryEvent";
  static constexpr auto kFields = std::make_tuple(
      required("epoch_ms", &S::epoch_ms), required("engine", &S::engine), required("sql", &S::sql));
};

template <>
struct RecordDef<ChainMetrics> {
  using S = ChainMetrics;
  static constexpr std::string_view kName = "ChainMetrics";
  // The two counts go through AsCount, while the duration uses the plain form of its type.
  static constexpr auto kFields = std::make_tuple(
      required("duration_ms", &S::duration_ms), required<AsCount>("email_count", &S::email_count),
      required<AsCount>("query_count", &S::query_count));
};

template <>
struct RecordDef<RequestChain> {
  using S = RequestChain;
  static constexpr std::string_view kName = "RequestChain";
  static constexpr auto kFields = std::make_tuple(
      required("request", &S::request), required("window_start_ms", &S::window_start_ms),
      required("window_end_ms", &S::window_end_ms), required("emails", &S::emails),
      required("queries", &S::queries), required("metrics", &S::metrics));
};

template <>
struct RecordDef<WindowChain> {
  using S = WindowChain;
  static constexpr std::string_view kName = "WindowChain";
  // The page form is switched off for the whole chain, although QueryEvent, EmailSummary and
  // ChainMetrics do not switch off their own.
  static constexpr bool kPageForm = false;
  static constexpr auto kFields = std::make_tuple(
      required("window_start_ms", &S::window_start_ms),
      required("window_end_ms", &S::window_end_ms), required("queries", &S::queries),
      required("emails", &S::emails), required("metrics", &S::metrics));
};

template <>
struct RecordDef<SqlCaptureState> {
  using S = SqlCaptureState;
  static constexpr std::string_view kName = "SqlCaptureState";
  static constexpr auto kFields =
      std::make_tuple(required("enabled", &S::enabled), required("note", &S::note));
};

template <>
struct RecordDef<ExplainBundle> {
  using S = ExplainBundle;
  static constexpr std::string_view kName = "ExplainBundle";
  static constexpr auto kFields = std::make_tuple(
      required("summary", &S::summary), required("is_error", &S::is_error),
      required("request", &S::request), required("chain", &S::chain), required("logs", &S::logs));
};

template <>
struct RecordDef<Slower> {
  using S = Slower;
  static constexpr std::string_view kName = "Slower";
  // Slower is nested in RouteSummary and both switch the page form off; consider the two together
  // when changing either.
  static constexpr bool kPageForm = false;
  static constexpr auto kFields =
      std::make_tuple(required("since_ms", &S::since_ms), required("typical_ms", &S::typical_ms),
                      required("request_id", &S::request_id));
};

template <>
struct RecordDef<RouteSummary> {
  using S = RouteSummary;
  static constexpr std::string_view kName = "RouteSummary";
  static constexpr bool kPageForm = false;
  static constexpr auto kFields =
      std::make_tuple(required("site", &S::site), required("route", &S::route),
                      required("requests", &S::requests), optional("typical_ms", &S::typical_ms),
                      optional("recent_ms", &S::recent_ms), optional("slower", &S::slower));
};

}  // namespace pelto::ipc
