/*
 * Holds what the daemon reports about itself as value structs, with a RecordDef for each and an
 * EnumDef for the one enumeration. DaemonStatus embeds the short ServiceState, while ServiceStatus
 * is a separate and fuller record that shares no code with it. The kFields tuples decide the wire
 * keys, which fields may be missing and which are dropped from the page when absent. New members
 * need an entry there as well, or they keep their initial values after decoding.
 */
#pragma once

// The daemon's own state (`status`), its supervised services (`services`),
// its settings (`settings`) and its health checks (`doctor`).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/record_fields.h"

namespace pelto::ipc {

struct ServiceState {
  std::string name;
  bool running = false;
  // Optional here, whereas ServiceStatus::port is a plain number; code handling both has to treat
  // nullopt and 0 separately.
  std::optional<std::uint16_t> port;
  std::optional<std::string> detail;

  bool operator==(const ServiceState&) const = default;
};

struct DaemonStatus {
  std::string version;
  std::string tld;
  std::uint16_t http_port = 0;
  std::uint16_t https_port = 0;
  std::uint16_t dns_port = 0;
  // Only the number of sites is carried, with no list in this record to check it against.
  std::uint64_t site_count = 0;
  std::vector<ServiceState> services;

  bool operator==(const DaemonStatus&) const = default;
};

struct ServiceStatus {
  std::string key;
  std::string name;
  std::string category;
  bool installed = false;
  bool running = false;
  std::uint16_t port = 0;
  std::string version;
  std::string host;
  // nullopt and an empty string are different values, and the defaulted equality tells them apart.
  std::optional<std::string> username;
  std::optional<std::string> socket;
  std::string uri;
  bool on_demand = false;
  std::optional<std::uint64_t> idle_secs;

  bool operator==(const ServiceStatus&) const = default;
};

// A full view in which no member is optional, so an empty `parked` is a real empty list and not a
// missing answer.
struct SettingsView {
  std::string tld;
  std::string default_php;
  bool auto_start = false;
  std::uint16_t http_port = 0;
  std::uint16_t https_port = 0;
  std::uint16_t dns_port = 0;
  bool mail_enabled = false;
  std::uint16_t mail_port = 0;
  std::vector<std::string> parked;
  std::vector<std::string> php_versions;

  bool operator==(const SettingsView&) const = default;
};

// The enumerators count up from 0 and serve as positions in EnumDef<CheckStatus>::kNames, so a new
// one must be added at the same place in both.
enum class CheckStatus : std::uint8_t { kPass, kWarn, kFail };

struct DiagnosticEntry {
  std::string check;
  // A default-constructed entry already reads as a pass. The status is declared required below so
  // that this initial value does not stand in for a missing one.
  CheckStatus status = CheckStatus::kPass;
  std::string detail;

  bool operator==(const DiagnosticEntry&) const = default;
};

template <>
struct EnumDef<CheckStatus> {
  static constexpr EnumForm kForm = EnumForm::kVariant;
  // Lookup yields a position in this array: "warn" is found at 1, the value of kWarn. Reordering
  // the names alone would change the meaning of every reply.
  static constexpr std::array<std::string_view, 3> kNames = {"pass", "warn", "fail"};
};

template <>
struct RecordDef<ServiceState> {
  using S = ServiceState;
  static constexpr std::string_view kName = "ServiceState";
  // `detail` is last and defaulted, so an array of three elements is enough and leaves it nullopt.
  // Both optional members are left out of the page when absent.
  static constexpr auto kFields =
      std::make_tuple(required("name", &S::name), required("running", &S::running),
                      optional("port", &S::port, PageForm::kOmitWhenAbsent),
                      defaulted("detail", &S::detail, PageForm::kOmitWhenAbsent));
};

template <>
struct RecordDef<DaemonStatus> {
  using S = DaemonStatus;
  static constexpr std::string_view kName = "DaemonStatus";
  static constexpr auto kFields =
      std::make_tuple(required("version", &S::version), required("tld", &S::tld),
                      required("http_port", &S::http_port), required("https_port", &S::https_port),
                      required("dns_port", &S::dns_port), required("site_count", &S::site_count),
                      required("services", &S::services));
};

template <>
struct RecordDef<ServiceStatus> {
  using S = ServiceStatus;
  static constexpr std::string_view kName = "ServiceStatus";
  // Eleven fields come before the two defaulted ones, so the array form may stop after `uri`,
  // leaving on_demand false and idle_secs nullopt. Any new field put ahead of them shifts the
  // later positions. `username` and `socket` carry no omit flag, unlike idle_secs.
  static constexpr auto kFields = std::make_tuple(
      required("key", &S::key), required("name", &S::name), required("category", &S::category),
      required("installed", &S::installed), required("running", &S::running),
      required("port", &S::port), required("version", &S::version), required("host", &S::host),
      optional("username", &S::username), optional("socket", &S::socket), required("uri", &S::uri),
      defaulted("on_demand", &S::on_demand),
      defaulted("idle_secs", &S::idle_secs, PageForm::kOmitWhenAbsent));
};

template <>
struct RecordDef<SettingsView> {
  using S = SettingsView;
  static constexpr std::string_view kName = "SettingsView";
  static constexpr auto kFields = std::make_tuple(
      required("tld", &S::tld), required("default_php", &S::default_php),
      required("auto_start", &S::auto_start), required("http_port", &S::http_port),
      required("https_port", &S::https_port), required("dns_port", &S::dns_port),
      required("mail_enabled", &S::mail_enabled), required("mail_port", &S::mail_port),
      required("parked", &S::parked), required("php_versions", &S::php_versions));
};

template <>
struct RecordDef<DiagnosticEntry> {
  using S = DiagnosticEntry;
  static constexpr std::string_view kName = "DiagnosticEntry";
  static constexpr auto kFields = std::make_tuple(
      required("check", &S::check), required("status", &S::status), required("detail", &S::detail));
};

}  // namespace pelto::ipc
