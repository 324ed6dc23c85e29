// The command path: one list_sites call through invoke_handler, from the
// call to its answer (with a runtime of 1 and of 4 worker threads), beside the bare minimum the
// same call needs (connect, write the request line, read the reply line, close) against the same
// fake daemon, and the client's daemon_call alone. Also 1,000 calls in flight at once, all
// answered.

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "commands/context.h"
#include "commands/invoke.h"
#include "fake_daemon_process.h"
#include "ipc/daemon_call.h"

namespace {

constexpr const char* kScenario =
    R"({"commands":{"list_sites":{"reply":{"ok":true,"error":null,"data":{"sites":[
      {"name":"shop","hostname":"shop.test","path":"/s","document_root":"/s/public",
       "driver":"laravel","php":"8.3","secure":true,"kind":"linked"}]}}}}})";

pelto::testing::FakeDaemonProcess& daemon() {
  static pelto::testing::FakeDaemonProcess process(kScenario);
  static const bool exported = [] {
    setenv("PELTO_HOME", process.home().c_str(), 1);
    return true;
  }();
  (void)exported;
  return process;
}

// Waits for a number of answers.
class Answers {
 public:
  pelto::commands::Reply reply() {
    return [this](pelto::commands::Outcome outcome) {
      if (!outcome.ok) failed_.store(true);
      std::lock_guard lock(mutex_);
      ++count_;
      done_.notify_all();
    };
  }
  void wait_for(long n) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return count_ >= n; });
  }
  bool failed() const { return failed_.load(); }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  long count_ = 0;
  std::atomic<bool> failed_{false};
};

void BM_InvokeListSites(benchmark::State& state) {
  daemon();
  pelto::commands::Context ctx(pelto::runtime::RuntimeOptions{
      .worker_threads = static_cast<std::size_t>(state.range(0)), .blocking_threads = 1});
  Answers answers;
  long n = 0;
  for (auto _ : state) {
    pelto::commands::invoke_handler(ctx, "list_sites", nlohmann::json::object(), answers.reply());
    answers.wait_for(++n);
  }
  if (answers.failed()) state.SkipWithError("a call failed");
}
BENCHMARK(BM_InvokeListSites)
    ->ArgName("workers")
    ->Arg(1)
    ->Arg(4)
    ->Iterations(10000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The client alone: daemon_call in a loop inside one task, without the two
// thread hand-offs of a call (calling thread to worker, worker to the waiting
// caller).
void BM_DaemonCallInOneTask(benchmark::State& state) {
  daemon();
  pelto::runtime::Runtime rt(
      pelto::runtime::RuntimeOptions{.worker_threads = 1, .blocking_threads = 1});
  std::promise<void> done;
  auto loop = [&]() -> asio::awaitable<void> {
    for (auto _ : state) {
      pelto::ipc::Request request(pelto::ipc::cmd::ListSites{});
      auto reply = co_await pelto::ipc::daemon_call(std::move(request));
      if (!reply) state.SkipWithError("a call failed");
    }
    done.set_value();
  };
  rt.spawn(loop());
  done.get_future().wait();
}
BENCHMARK(BM_DaemonCallInOneTask)->Iterations(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor: the same exchange with blocking system calls and nothing else.
void BM_PlainSocketListSites(benchmark::State& state) {
  const std::string path = daemon().socket_path().string();
  const std::string request = "{\"cmd\":\"list_sites\"}\n";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  std::string line;
  char buffer[8192];
  for (auto _ : state) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      state.SkipWithError("connect failed");
      close(fd);
      break;
    }
    (void)!write(fd, request.data(), request.size());
    line.clear();
    while (line.find('\n') == std::string::npos) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) break;
      line.append(buffer, static_cast<std::size_t>(got));
    }
    shutdown(fd, SHUT_WR);
    close(fd);
    benchmark::DoNotOptimize(line);
  }
}
BENCHMARK(BM_PlainSocketListSites)->Iterations(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 1,000 calls in flight at once, until every one has been answered.
void BM_ThousandConcurrentListSites(benchmark::State& state) {
  daemon();
  pelto::commands::Context ctx;
  for (auto _ : state) {
    Answers answers;
    for (int i = 0; i < 1000; ++i)
      pelto::commands::invoke_handler(ctx, "list_sites", nlohmann::json::object(), answers.reply());
    answers.wait_for(1000);
    if (answers.failed()) state.SkipWithError("a call failed");
  }
}
BENCHMARK(BM_ThousandConcurrentListSites)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
