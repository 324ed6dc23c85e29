#include "os/opener.h"

#include "os/spawn.h"
#include "os/texts.h"

namespace pelto::os {

std::expected<void, std::string> run_open(std::string_view target) {
  if (target.find('\0') != std::string_view::npos)
    return std::unexpected(std::string(texts::kNulByte));
  if (target.starts_with('-')) return std::unexpected(std::string(texts::kLeadingDash));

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

}  // namespace pelto::os
