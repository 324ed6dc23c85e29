/*
 * Awaits blocking jobs from coroutines on an io_context that the test's own thread drives, while
 * the jobs run on a separate pool. A job's return value comes back inside JobResult, and a throw
 * or a dropped job comes back there as error text instead of an exception. Latches fix the order
 * of events where a job must be caught waiting in the queue.
 */
#include "runtime/blocking.h"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <latch>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>

namespace pelto::runtime {
namespace {

// Runs `task` to its end on a private io_context driven by this thread.
template <class T>
T run_on(asio::io_context& io, asio::awaitable<T> task) {
  // Stays empty until the completion handler runs, so it also tells whether the coroutine
  // finished.
  std::optional<T> result;
  asio::co_spawn(io, std::move(task), [&](std::exception_ptr e, T value) {
    // Thrown out of the handler, the exception leaves through io.run() and fails the calling test.
    if (e) std::rethrow_exception(e);
    result = std::move(value);
  });
  io.run();
  // A context that ran out of work counts as stopped. Without the restart, a second run_on with
  // the same io would return at once with no result.
  io.restart();
  EXPECT_TRUE(result.has_value());
  return std::move(*result);
}

TEST(RunBlockingTest, RunsOnThePoolAndResumesOnTheCaller) {
  asio::io_context io;
  asio::thread_pool pool(2);
  const auto caller = std::this_thread::get_id();
  // A coroutine lambda's captures stay in the lambda object, so it is named here and outlives the
  // run.
  auto task = [&]() -> asio::awaitable<std::pair<JobResult<std::string>, bool>> {
    std::thread::id job_thread;
    auto result = co_await run_blocking(pool, [&] {
      job_thread = std::this_thread::get_id();
      return std::string("done");
    });
    // The job's write to job_thread is complete by now, because the coroutine resumes only after
    // the job has ended.
    const bool resumed_here = std::this_thread::get_id() == caller && job_thread != caller;
    co_return std::pair{std::move(result), resumed_here};
  };
  auto [result, resumed_here] = run_on(io, task());
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, "done");
  EXPECT_TRUE(resumed_here);
}

TEST(RunBlockingTest, VoidAndMoveOnlyJobs) {
  asio::io_context io;
  asio::thread_pool pool(1);
  auto task = [&]() -> asio::awaitable<int> {
    int seen = 0;
    auto unit = co_await run_blocking(pool, [&seen] { seen = 1; });
    EXPECT_TRUE(unit.has_value());
    // A move-only argument, handed over with the function.
    auto moved = co_await run_blocking(
        pool, [](std::unique_ptr<int> p, int add) { return *p + add; }, std::make_unique<int>(40),
        1);
    // A lambda that owns what it captures, named before the co_await.
    auto job = [text = std::string(64, 'x')] { return static_cast<int>(text.size()); };
    auto named = co_await run_blocking(pool, std::move(job));
    co_return seen + (moved ? *moved : 0) + (named ? *named : 0);
  };
  // A job that gave no value would add 0, so the sum shows that all three worked: 1 from seen, 40
  // + 1 from the pointer job, 64 from the text length.
  EXPECT_EQ(run_on(io, task()), 1 + 41 + 64);
}

TEST(RunBlockingTest, JobsThatEndWithoutAValue) {
  asio::io_context io;
  asio::thread_pool pool(1);
  struct Case {
    std::function<int()> job;
    std::string pattern;
  };
  // A std::exception has its message quoted; a thrown int has none, so that part is left out. The
  // task number is not known here, hence the patterns.
  const Case cases[] = {
      {[]() -> int { throw std::runtime_error("db gone"); },
       R"(task \d+ panicked with message "db gone")"},
      {[]() -> int { throw 5; }, R"(task \d+ panicked)"},
  };
  for (const auto& c : cases) {
    auto result = run_on(io, run_blocking(pool, c.job));
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(std::regex_match(result.error(), std::regex(c.pattern))) << result.error();
  }
}

TEST(RunBlockingTest, AJobDroppedByAStoppedPoolIsCancelled) {
  asio::io_context io;
  std::optional<JobResult<int>> second;
  {
    // The latches are destroyed before the pool, so the job that uses them must be over by then;
    // the join below ensures it.
    asio::thread_pool pool(1);
    std::latch started(1);
    std::latch release(1);
    // The first job occupies the only thread; the second waits in the queue.
    asio::co_spawn(io,
                   run_blocking(pool,
                                [&] {
                                  started.count_down();
                                  release.wait();
                                  return 1;
                                }),
                   asio::detached);
    asio::co_spawn(io, run_blocking(pool, [] { return 2; }),
                   [&](std::exception_ptr, JobResult<int> r) { second = std::move(r); });
    // Runs both coroutines up to the point where their jobs are queued, without waiting for
    // results.
    io.poll();
    // Stopping before the first job has the thread could drop that one too.
    started.wait();
    // This must come before the release, or the freed thread could go on to the second job.
    pool.stop();
    release.count_down();
    pool.join();
  }  // the pool drops the unrun job here
  // Resumes the second coroutine, which now finds its job cancelled and fills in second.
  io.run();
  ASSERT_TRUE(second.has_value());
  ASSERT_FALSE(second->has_value());
  EXPECT_TRUE(std::regex_match(second->error(), std::regex(R"(task \d+ was cancelled)")))
      << second->error();
}

TEST(RunBlockingTest, JobIdsAreDistinct) {
  asio::io_context io;
  asio::thread_pool pool(1);
  auto a = run_on(io, run_blocking(pool, []() -> int { throw 1; }));
  auto b = run_on(io, run_blocking(pool, []() -> int { throw 1; }));
  ASSERT_FALSE(a.has_value());
  ASSERT_FALSE(b.has_value());
  // Both jobs fail alike, so the texts can differ only in the task number.
  EXPECT_NE(a.error(), b.error());
}

}  // namespace
}  // namespace pelto::runtime
