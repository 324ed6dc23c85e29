/*
 * Starts the worker threads that run the io_context, reports exceptions escaping from spawned
 * tasks, and takes everything down in a fixed order. The work guard keeps idle workers inside
 * run() until shutdown.
 */
#include "runtime/runtime.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace pelto::runtime {

namespace detail {

std::uint64_t next_job_id() {
  // Relaxed order is enough: ids only have to differ, and they order no other memory.
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace detail

Runtime::Runtime(RuntimeOptions options)
    : io_(static_cast<int>(std::max<std::size_t>(options.worker_threads, 1))),
      keep_running_(io_.get_executor()),
      pool_(std::max<std::size_t>(options.blocking_threads, 1)) {
  // Repeats the minimum of one used for io_, so a request for 0 still yields a thread to run
  // tasks.
  const std::size_t count = std::max<std::size_t>(options.worker_threads, 1);
  workers_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    workers_.emplace_back([this] { io_.run(); });
  }
}

Runtime::~Runtime() {
  shutdown();
}

void Runtime::spawn(asio::awaitable<void> task) {
  asio::co_spawn(io_, std::move(task), [](const std::exception_ptr& error) {
    if (!error) return;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "pelto: a task ended with an exception: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "pelto: a task ended with an exception\n");
    }
  });
}

bool Runtime::on_worker_thread() const {
  const auto self = std::this_thread::get_id();
  return std::any_of(workers_.begin(), workers_.end(),
                     [self](const std::thread& t) { return t.get_id() == self; });
}

void Runtime::shutdown() {
  if (stopped_) return;
  // A worker joining itself could never finish. The check comes before stopped_ is set, so a
  // refused call leaves the runtime running.
  if (on_worker_thread()) throw std::logic_error("Runtime::shutdown called from a worker thread");
  stopped_ = true;
  keep_running_.reset();
  io_.stop();
  for (auto& worker : workers_) worker.join();
  // Drops queued jobs, while join waits for the running ones. Both kinds still post their
  // completion to io_, which has no workers by now, so the waiting coroutines are not resumed.
  pool_.stop();
  pool_.join();
}

asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

}  // namespace pelto::runtime
