#pragma once

// Caught mails: a row of the mail list (`mail`, and the `emails` of the
// request chains) and one mail in full (`mail_message`).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/record_fields.h"
#include "json/uint128.h"

namespace pelto::ipc {

struct EmailSummary {
  std::uint64_t id = 0;
  std::string from;
  std::vector<std::string> to;
  std::string subject;
  std::string received_at;
  json::uint128 received_ms = 0;
  std::uint64_t size = 0;

  bool operator==(const EmailSummary&) const = default;
};

struct CapturedEmail {
  std::uint64_t id = 0;
  std::string from;
  std::vector<std::string> to;
  std::string subject;
  std::string received_at;
  json::uint128 received_ms = 0;
  std::uint64_t size = 0;
  std::string raw;
  std::optional<std::string> text;
  std::optional<std::string> html;

  bool operator==(const CapturedEmail&) const = default;
};

// `received_ms` may be left off the end of the array form.
template <>
struct RecordDef<EmailSummary> {
  using S = EmailSummary;
  static constexpr std::string_view kName = "EmailSummary";
  static constexpr auto kFields = std::make_tuple(
      required("id", &S::id), required("from", &S::from), required("to", &S::to),
      required("subject", &S::subject), required("received_at", &S::received_at),
      defaulted("received_ms", &S::received_ms), required<AsCount>("size", &S::size));
};

template <>
struct RecordDef<CapturedEmail> {
  using S = CapturedEmail;
  static constexpr std::string_view kName = "CapturedEmail";
  static constexpr auto kFields = std::make_tuple(
      required("id", &S::id), required("from", &S::from), required("to", &S::to),
      required("subject", &S::subject), required("received_at", &S::received_at),
      defaulted("received_ms", &S::received_ms), required<AsCount>("size", &S::size),
      required("raw", &S::raw), optional("text", &S::text), optional("html", &S::html));
};

}  // namespace pelto::ipc
