#pragma once

// The shared asynchronous runtime: one io_context run by a few worker threads,
// on which command tasks and daemon calls run as coroutines, and the blocking
// pool for jobs that block (database work, file-system scans, probes).
//
//   Runtime rt;                               // starts the threads
//   rt.spawn(handle_call(...));               // a coroutine task, not awaited
//   co_await rt.run_blocking(&job, arg);       // from inside a task
//   rt.shutdown();                            // or let the destructor do it

#include <asio.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>
#include <type_traits>
#include <vector>

#include "runtime/blocking.h"

namespace pelto::runtime {

struct RuntimeOptions {
  std::size_t worker_threads = 4;
  std::size_t blocking_threads = 8;
};

class Runtime {
 public:
  Runtime() : Runtime(RuntimeOptions{}) {}
  explicit Runtime(RuntimeOptions options);
  ~Runtime();

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  asio::io_context& io_context() { return io_; }
  asio::any_io_executor executor() { return io_.get_executor(); }
  asio::thread_pool& blocking_pool() { return pool_; }

  // Starts `task` on the worker threads and returns at once. An exception
  // that escapes the task is a programming error; it is reported on standard
  // error and the other tasks carry on.
  void spawn(asio::awaitable<void> task);

  // Starts the coroutine `make_task()` and keeps `make_task` alive until the
  // coroutine ends, so a coroutine lambda may use its captures across
  // suspensions: rt.spawn([call = std::move(call)]() -> asio::awaitable<void> {...});
  template <class MakeTask>
  requires std::is_invocable_r_v<asio::awaitable<void>, MakeTask&> void spawn(MakeTask make_task) {
    spawn([](MakeTask owned) -> asio::awaitable<void> { co_await owned(); }(std::move(make_task)));
  }

  // Runs `job` on the blocking pool; see run_blocking in blocking.h.
  template <class Fn, class... Args>
  auto run_blocking(Fn fn, Args... args) {
    return runtime::run_blocking(pool_, std::move(fn), std::move(args)...);
  }

  // True on one of this runtime's worker threads.
  bool on_worker_thread() const;

  // Stops the worker threads and the blocking pool and waits for them. Tasks
  // still suspended are destroyed without being resumed; jobs already running
  // are waited for, queued ones are dropped. Idempotent; must not be called
  // from a worker thread or a job.
  void shutdown();

 private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> keep_running_;
  // Declared after io_ so that it goes first: dropped jobs still reach io_.
  asio::thread_pool pool_;
  std::vector<std::thread> workers_;
  bool stopped_ = false;
};

// Suspends the calling coroutine for `duration` without holding a thread.
asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration duration);

}  // namespace pelto::runtime
