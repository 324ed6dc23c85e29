/*
 * Gathers small value records for runtimes, logs, tunnels and the debugger, each with a RecordDef
 * listing its wire keys in order. They are mostly independent; the one nesting is XdebugStatus,
 * which owns a list of XdebugBuild. LogEntry is also used outside this group, as the log lines of
 * an ExplainBundle, so a change to it alters that reply too.
 */
#pragma once

// Language runtimes (`nodes`, `php_versions`), logs (`log_sources`,
// `log_entries`), tunnels (`tunnels`, `tunnel_requests`) and the debugger
// (`xdebug`).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/record_fields.h"

namespace pelto::ipc {

// One version line of a runtime, Node or PHP alike.
struct NodeVersion {
  // Text, not a number, so a line such as "8.3" fits as well as "20". Ordering these as strings
  // would put "9" after "20".
  std::string major;
  bool installed = false;
  // Separate from `installed`: nothing here ties the two together, so check this one before
  // dereferencing it even when `installed` is true.
  std::optional<std::string> version;

  bool operator==(const NodeVersion&) const = default;
};

struct LogSource {
  std::string name;
  std::string path;
  // Free text with no EnumDef behind it, so an unfamiliar kind decodes like any other string.
  std::string kind;

  bool operator==(const LogSource&) const = default;
};

struct LogEntry {
  std::string level;
  // Stays as received and is not parsed; RequestEntry, by contrast, has a numeric epoch_ms beside
  // its text time.
  std::string datetime;
  std::string message;
  std::optional<std::string> context;

  bool operator==(const LogEntry&) const = default;
};

struct TunnelStatus {
  std::string site;
  std::string public_url;
  std::string public_host;
  // 64 bits wide, while the epoch_ms of a RequestEntry has 128; convert with care when comparing
  // the two.
  std::uint64_t started_at_ms = 0;
  std::uint64_t request_count = 0;

  bool operator==(const TunnelStatus&) const = default;
};

// Rows carry no id, so two requests with the same six values compare equal and cannot be told
// apart.
struct TunnelRequestEntry {
  std::string site;
  std::uint64_t at_unix_ms = 0;
  std::string method;
  std::string path;
  std::uint16_t status = 0;
  std::uint64_t duration_ms = 0;

  bool operator==(const TunnelRequestEntry&) const = default;
};

struct XdebugBuild {
  std::string version;
  // Text that is independent of `ready`; neither is derived from the other here.
  std::string availability;
  bool ready = false;

  bool operator==(const XdebugBuild&) const = default;
};

struct XdebugStatus {
  bool enabled = false;
  std::uint16_t port = 0;
  std::vector<XdebugBuild> builds;

  bool operator==(const XdebugStatus&) const = default;
};

template <>
struct RecordDef<NodeVersion> {
  using S = NodeVersion;
  static constexpr std::string_view kName = "NodeVersion";
  // An absent `version` is dropped from the page instead of being written, so a reader of the page
  // must allow for the missing key.
  static constexpr auto kFields =
      std::make_tuple(required("major", &S::major), required("installed", &S::installed),
                      optional("version", &S::version, PageForm::kOmitWhenAbsent));
};

template <>
struct RecordDef<LogSource> {
  using S = LogSource;
  static constexpr std::string_view kName = "LogSource";
  static constexpr auto kFields = std::make_tuple(
      required("name", &S::name), required("path", &S::path), required("kind", &S::kind));
};

template <>
struct RecordDef<LogEntry> {
  using S = LogEntry;
  static constexpr std::string_view kName = "LogEntry";
  // `context` follows the same omission rule as NodeVersion::version, also where the entry is
  // nested in an ExplainBundle.
  static constexpr auto kFields =
      std::make_tuple(required("level", &S::level), required("datetime", &S::datetime),
                      required("message", &S::message),
                      optional("context", &S::context, PageForm::kOmitWhenAbsent));
};

template <>
struct RecordDef<TunnelStatus> {
  using S = TunnelStatus;
  static constexpr std::string_view kName = "TunnelStatus";
  static constexpr auto kFields = std::make_tuple(
      required("site", &S::site), required("public_url", &S::public_url),
      required("public_host", &S::public_host), required("started_at_ms", &S::started_at_ms),
      required("request_count", &S::request_count));
};

template <>
struct RecordDef<TunnelRequestEntry> {
  using S = TunnelRequestEntry;
  static constexpr std::string_view kName = "TunnelRequestEntry";
  static constexpr auto kFields =
      std::make_tuple(required("site", &S::site), required("at_unix_ms", &S::at_unix_ms),
                      required("method", &S::method), required("path", &S::path),
                      required("status", &S::status), required("duration_ms", &S::duration_ms));
};

template <>
struct RecordDef<XdebugBuild> {
  using S = XdebugBuild;
  static constexpr std::string_view kName = "XdebugBuild";
  static constexpr auto kFields =
      std::make_tuple(required("version", &S::version), required("availability", &S::availability),
                      required("ready", &S::ready));
};

template <>
struct RecordDef<XdebugStatus> {
  using S = XdebugStatus;
  static constexpr std::string_view kName = "XdebugStatus";
  // `builds` is required: a debugger with no builds is sent as an empty list, not by leaving the
  // key out.
  static constexpr auto kFields = std::make_tuple(
      required("enabled", &S::enabled), required("port", &S::port), required("builds", &S::builds));
};

}  // namespace pelto::ipc
