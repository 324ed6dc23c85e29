/*
 * Builds the messages that contain a run-time name, count or list. Arguments are inserted as they
 * are, without escaping, and each call returns a new string.
 */
#include "ipc/texts.h"

namespace pelto::ipc::texts {

std::string unknown_variant(std::string_view text, std::span<const std::string_view> names) {
  std::string out = "unknown variant `";
  out.append(text);
  out.append("`, ");
  // Handled first, since "expected " would otherwise be followed by nothing.
  if (names.empty()) {
    out.append("there are no variants");
    return out;
  }
  out.append("expected ");
  if (names.size() == 2) {
    out.append("`").append(names[0]).append("` or `").append(names[1]).append("`");
    return out;
  }
  // A single name skips this and reads "expected `a`"; two names have already returned above.
  if (names.size() > 2) out.append("one of ");
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out.append(", ");
    out.append("`").append(names[i]).append("`");
  }
  return out;
}

std::string struct_description(std::string_view name) {
  std::string out = "struct ";
  out.append(name);
  return out;
}

std::string struct_variant_description(std::string_view name) {
  std::string out = "struct variant ResponseData::";
  out.append(name);
  return out;
}

std::string with_elements(std::string_view description, std::size_t count) {
  std::string out(description);
  // Only a count of exactly 1 takes the singular; zero gives " with 0 elements".
  out.append(" with ").append(std::to_string(count)).append(count == 1 ? " element" : " elements");
  return out;
}

std::string too_many_waiting_calls(std::size_t limit) {
  return "too many calls waiting for the daemon (at most " + std::to_string(limit) + ")";
}

std::string reply_line_too_long(std::size_t limit) {
  return "reply line longer than " + std::to_string(limit) + " bytes";
}

}  // namespace pelto::ipc::texts
