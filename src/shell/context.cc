/*
 * Builds the application's context from compiled-in defaults, on a short-lived thread that the
 * caller waits for. Both sides share one ThreadJob on the caller's stack, and an empty result in
 * it means that the job failed.
 */
#include "shell/context.h"

#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "shell/texts.h"

namespace pelto::shell {
namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

// Accepts exactly three runs of digits joined by dots: "1.12.4" gives 1, 12 and 4, while "1.12"
// and "1.12.4-rc" give nullopt.
constexpr std::optional<Version> parse_version(std::string_view text) {
  Version v;
  int* parts[] = {&v.major, &v.minor, &v.patch};
  std::size_t i = 0;
  for (int* part : parts) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    *part = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      *part = *part * 10 + (text[i++] - '0');
    if (part != parts[2]) {
      if (i >= text.size() || text[i] != '.') return std::nullopt;
      ++i;
    }
  }
  if (i != text.size()) return std::nullopt;
  return v;
}

struct ThreadJob {
  const AssetTable* assets;
  std::optional<AppContext> result;
};

void* run_job(void* arg) {
  auto* job = static_cast<ThreadJob*>(arg);
  pthread_setname_np(pthread_self(), "app-context");
  // An exception leaving a thread's start function would terminate the program, so it becomes an
  // empty result.
  try {
    job->result = app_context(*job->assets);
  } catch (...) {
    job->result.reset();
  }
  return nullptr;
}

}  // namespace

AppContext app_context(const AssetTable& assets) {
  AppContext ctx;
  const auto version = parse_version(ctx.version_text);
  if (!version) throw std::logic_error("the configured version does not parse");
  ctx.version = *version;
  // Only the address is kept, so the table must outlive the context.
  ctx.assets = &assets;
  return ctx;
}

std::expected<AppContext, std::string> build_context_on_thread(const AssetTable& assets) {
  ThreadJob job{&assets, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attr, run_job, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    return std::unexpected(std::string(texts::kThreadFailed) + std::strerror(rc) + " (os error " +
                           std::to_string(rc) + ")");
  }
  // The thread writes into job, which lives in this frame, so the join must come before reading it
  // or returning.
  pthread_join(thread, nullptr);
  if (!job.result) return std::unexpected(std::string(texts::kContextFailed));
  return std::move(*job.result);
}

}  // namespace pelto::shell
