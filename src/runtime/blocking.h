#pragma once

// Running a blocking job on a thread pool and awaiting its result from a
// coroutine. The awaiting coroutine is suspended while the job runs: it holds
// no thread of its executor, and it resumes on that executor.
//
//   JobResult<int> r = co_await run_blocking(pool, &count_rows, settings, table);
//   if (!r) reply_error(r.error());   // "task 7 panicked with message \"...\""
//
// g++ 12 destroys twice a lambda with captures (or any other aggregate
// temporary) written inside a co_await expression. Pass the function and its
// arguments separately, as above, or name the lambda first:
//   auto job = [s = std::move(settings)] { return count_rows(s); };
//   auto r = co_await run_blocking(pool, std::move(job));

#include <asio.hpp>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "runtime/job_error.h"

namespace pelto::runtime {

// The job's value, or the text of how it ended without one.
template <class T>
using JobResult = std::expected<T, std::string>;

namespace detail {

std::uint64_t next_job_id();

// The function object queued on the pool. It completes the awaiting handler
// exactly once: with the job's outcome when it runs, or as cancelled when the
// pool destroys it unrun.
template <class T, class Job, class Handler>
class BlockingJob {
 public:
  BlockingJob(std::uint64_t id, Job job, Handler handler)
      : id_(id),
        job_(std::move(job)),
        handler_(std::move(handler)),
        work_(asio::prefer(asio::get_associated_executor(*handler_),
                           asio::execution::outstanding_work.tracked)) {}

  BlockingJob(BlockingJob&& other) noexcept
      : id_(other.id_),
        job_(std::move(other.job_)),
        handler_(std::exchange(other.handler_, std::nullopt)),
        work_(std::move(other.work_)) {}
  BlockingJob(const BlockingJob&) = delete;
  BlockingJob& operator=(const BlockingJob&) = delete;
  BlockingJob& operator=(BlockingJob&&) = delete;

  ~BlockingJob() {
    if (handler_) complete(std::unexpected(job_cancelled_text(id_)));
  }

  void operator()() {
    JobResult<T> result = run();
    complete(std::move(result));
  }

 private:
  JobResult<T> run() {
    try {
      if constexpr (std::is_void_v<T>) {
        std::move(job_)();
        return {};
      } else {
        return std::move(job_)();
      }
    } catch (...) {
      return std::unexpected(job_panicked_text(id_, std::current_exception()));
    }
  }

  void complete(JobResult<T> result) {
    auto executor = asio::get_associated_executor(*handler_);
    asio::post(executor, [handler = std::move(*handler_), result = std::move(result)]() mutable {
      std::move(handler)(std::move(result));
    });
    handler_.reset();
  }

  std::uint64_t id_;
  Job job_;
  std::optional<Handler> handler_;
  asio::any_io_executor work_;
};

}  // namespace detail

// Runs `job` on `pool` and resumes the calling coroutine with its value.
// An exception thrown by the job and a job the pool drops unrun become the
// error texts of job_error.h.
template <class Job, class T = std::invoke_result_t<Job&&>>
asio::awaitable<JobResult<T>> run_blocking(asio::thread_pool& pool, Job job) {
  const std::uint64_t id = detail::next_job_id();
  return asio::async_initiate<const asio::use_awaitable_t<>&, void(JobResult<T>)>(
      [&pool, id](auto handler, Job queued) {
        asio::post(pool, detail::BlockingJob<T, Job, decltype(handler)>(id, std::move(queued),
                                                                        std::move(handler)));
      },
      asio::use_awaitable, std::move(job));
}

// Runs `fn(args...)` on `pool`; the arguments are moved into the job.
template <class Fn, class Arg, class... Args>
auto run_blocking(asio::thread_pool& pool, Fn fn, Arg arg, Args... args) {
  return run_blocking(
      pool, [fn = std::move(fn), arg = std::move(arg), ... args = std::move(args)]() mutable {
        return std::invoke(std::move(fn), std::move(arg), std::move(args)...);
      });
}

}  // namespace pelto::runtime
