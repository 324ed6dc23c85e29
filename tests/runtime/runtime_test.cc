#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace pelto::runtime {
namespace {

using namespace std::chrono_literals;

TEST(RuntimeTest, SpawnedTasksRunOnWorkerThreads) {
  Runtime rt;
  std::promise<bool> on_worker;
  rt.spawn([&]() -> asio::awaitable<void> {
    co_await sleep_for(1ms);
    on_worker.set_value(rt.on_worker_thread());
  });
  EXPECT_TRUE(on_worker.get_future().get());
  EXPECT_FALSE(rt.on_worker_thread());
}

// With a single worker thread, a task awaiting a blocking job must leave the
// worker free: a second task completes while the job is still running.
TEST(RuntimeTest, AwaitingABlockingJobHoldsNoWorker) {
  Runtime rt(RuntimeOptions{.worker_threads = 1, .blocking_threads = 1});
  std::latch release(1);
  std::promise<JobResult<int>> job_result;
  rt.spawn([&]() -> asio::awaitable<void> {
    job_result.set_value(co_await rt.run_blocking([&] {
      release.wait();
      return 7;
    }));
  });
  std::promise<void> other_done;
  rt.spawn([&]() -> asio::awaitable<void> {
    co_await sleep_for(1ms);
    other_done.set_value();
  });
  other_done.get_future().get();
  release.count_down();
  auto result = job_result.get_future().get();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, 7);
}

TEST(RuntimeTest, ManyTasksAtOnce) {
  Runtime rt;
  constexpr int kTasks = 200;
  std::atomic<int> done{0};
  std::promise<void> all;
  for (int i = 0; i < kTasks; ++i) {
    rt.spawn([&]() -> asio::awaitable<void> {
      auto r = co_await rt.run_blocking([] { return 1; });
      co_await sleep_for(1ms);
      if (done.fetch_add(*r) + 1 == kTasks) all.set_value();
    });
  }
  all.get_future().get();
  EXPECT_EQ(done.load(), kTasks);
}

// A thousand tasks started at once from outside are shared among all the
// workers, when they start and when they resume after waiting.
TEST(RuntimeTest, ConcurrentTasksSpreadOverTheWorkers) {
  Runtime rt;  // the default of four workers
  constexpr int kTasks = 1000;
  std::mutex mutex;
  std::set<std::thread::id> started, resumed;
  std::atomic<int> done{0};
  std::promise<void> all;
  for (int i = 0; i < kTasks; ++i) {
    rt.spawn([&]() -> asio::awaitable<void> {
      {
        std::lock_guard lock(mutex);
        started.insert(std::this_thread::get_id());
      }
      std::this_thread::sleep_for(100us);  // a step's own work holds its worker
      co_await sleep_for(1ms);
      {
        std::lock_guard lock(mutex);
        resumed.insert(std::this_thread::get_id());
      }
      std::this_thread::sleep_for(100us);
      if (done.fetch_add(1) + 1 == kTasks) all.set_value();
    });
  }
  ASSERT_EQ(all.get_future().wait_for(60s), std::future_status::ready);
  EXPECT_EQ(started.size(), 4u);
  EXPECT_GE(resumed.size(), 2u);
}

// Shutdown returns while tasks are still suspended, and destroys them: what
// they own is released.
TEST(RuntimeTest, ShutdownDestroysSuspendedTasks) {
  auto owned = std::make_shared<int>(1);
  std::weak_ptr<int> watch = owned;
  {
    Runtime rt(RuntimeOptions{.worker_threads = 2, .blocking_threads = 1});
    std::promise<void> waiting;
    rt.spawn([keep = std::move(owned), &waiting]() -> asio::awaitable<void> {
      waiting.set_value();
      co_await sleep_for(1h);
      *keep += 1;
    });
    waiting.get_future().get();
    rt.shutdown();
    rt.shutdown();  // idempotent
  }
  EXPECT_TRUE(watch.expired());
}

TEST(RuntimeTest, AnEscapingExceptionDoesNotStopOtherTasks) {
  Runtime rt(RuntimeOptions{.worker_threads = 1, .blocking_threads = 1});
  rt.spawn([]() -> asio::awaitable<void> {
    co_await sleep_for(0ms);
    throw std::logic_error("bug");
  });
  std::promise<void> later;
  rt.spawn([&]() -> asio::awaitable<void> {
    co_await sleep_for(5ms);
    later.set_value();
  });
  EXPECT_EQ(later.get_future().wait_for(10s), std::future_status::ready);
}

}  // namespace
}  // namespace pelto::runtime
