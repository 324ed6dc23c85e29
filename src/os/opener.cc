#include "os/opener.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "os/spawn.h"
#include "os/texts.h"

namespace pelto::os {
namespace {

// Why a target may not be handed to the opener at all, if it may not.
std::optional<std::string_view> refusal(std::string_view target) {
  if (target.find('\0') != std::string_view::npos) return texts::kNulByte;
  if (target.starts_with('-')) return texts::kLeadingDash;
  return std::nullopt;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

std::expected<void, std::string> run_open(std::string_view target) {
  if (const auto why = refusal(target)) return std::unexpected(std::string(*why));

  SpawnRequest request;
  request.program = std::string(kOpenerProgram);
  request.args = {std::string(target)};
  // It reads and writes nothing of ours; what it reports goes to our log.
  request.stdin_mode = request.stdout_mode = Stdio::kNull;
  request.stderr_mode = Stdio::kInherit;
  const auto spawned = spawn_process(request);
  if (!spawned) return std::unexpected(spawn_error_text(spawned.error()));
  reap_in_background(spawned->pid);
  return {};
}

bool is_web_url(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = url.substr(0, colon);
  return equal_ignoring_case(scheme, "http") || equal_ignoring_case(scheme, "https");
}

std::expected<void, std::string> open_url(std::string_view url) {
  if (const auto why = refusal(url)) return std::unexpected(std::string(*why));
  if (!is_web_url(url)) return std::unexpected(std::string(texts::kNotWebUrl));
  return run_open(url);
}

}  // namespace pelto::os
