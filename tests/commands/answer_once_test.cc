// Every call is answered exactly once: by the command, when its body throws,
// and when its task is dropped before it could answer.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "call_helper.h"
#include "commands/answer.h"
#include "commands/command_table.h"
#include "commands/context.h"
#include "commands/row.h"

namespace pelto::commands {
namespace {

using testing::PendingCall;

// Hands command rows built here straight to start_command, with bodies that throw at different
// points or never finish, and counts through PendingCall how often each call is answered. The
// throwing rows also pin the wording of the failure, the waiting row is cut off by destroying its
// Context, and the last test drives an Answer directly, without a command.
struct Throws {
  static asio::awaitable<Outcome> run(Context&) {
    throw std::runtime_error("boom");
    // Not reached, but a co_return is what makes this function a coroutine: without it the
    // exception would leave run itself instead of coming out when the awaitable is awaited.
    co_return Outcome{true, "null"};
  }
};

struct ThrowsAfterWaiting {
  static asio::awaitable<Outcome> run(Context& ctx, std::string text) {
    // Waiting for the blocking job first puts the throw after a suspension, in a resumed coroutine
    // rather than in its first stretch.
    auto job = co_await ctx.runtime().run_blocking([] { return 1; });
    (void)job;
    throw std::runtime_error(text);
  }
};

struct ThrowsAtOnce {
  static Outcome run(Context&) { throw std::logic_error("bad state"); }
};

struct WaitsForever {
  static asio::awaitable<Outcome> run(Context&) {
    // A day far outlasts the test, so this body ends only by being dropped.
    asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::hours(24));
    co_await timer.async_wait(asio::use_awaitable);
    co_return Outcome{true, "null"};
  }
};

constexpr CommandRow kThrows = task<NoArgs, Throws>("throws");
constexpr CommandRow kThrowsAfterWaiting =
    task<Args<Arg<Text, "text">>, ThrowsAfterWaiting>("throws_later");
constexpr CommandRow kThrowsAtOnce = synchronous<NoArgs, ThrowsAtOnce>("throws_at_once");
constexpr CommandRow kWaitsForever = task<NoArgs, WaitsForever>("waits_forever");

TEST(AnswerOnce, ThrowingBodiesAnswerOnceWithTheirText) {
  struct Case {
    const CommandRow* row;
    nlohmann::json args;
    const char* text;
  };
  const Case cases[] = {
      {&kThrows, nlohmann::json::object(), "command throws failed: boom"},
      {&kThrowsAfterWaiting, {{"text", "late"}}, "command throws_later failed: late"},
      {&kThrowsAtOnce, nlohmann::json::object(), "command throws_at_once failed: bad state"},
      // The argument error still comes first.
      {&kThrowsAfterWaiting, nlohmann::json::object(),
       "invalid args `text` for command `throws_later`: command throws_later missing required "
       "key text"},
  };
  Context ctx;
  for (const Case& c : cases) {
    PendingCall pending;
    // The cases are const and shared, so start_command gets its own copy of the arguments.
    start_command(ctx, *c.row, nlohmann::json(c.args), pending.reply());
    auto outcome = pending.wait();
    ASSERT_TRUE(outcome.has_value()) << c.row->name;
    EXPECT_FALSE(outcome->ok);
    EXPECT_EQ(outcome->text, c.text);
    // Leaves time for a late second answer. PendingCall passes on only the first one, so the count
    // is what would show it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(pending.answer_count(), 1) << c.row->name;
  }
}

TEST(AnswerOnce, SynchronousRowsAnswerBeforeReturning) {
  Context ctx;
  PendingCall pending;
  start_command(ctx, kThrowsAtOnce, nlohmann::json::object(), pending.reply());
  // Checked without waiting: an answer posted to another thread could come too late here.
  EXPECT_TRUE(pending.answered());
}

// A context that goes away with calls still pending answers each of them
// once, with the cancelled text.
TEST(AnswerOnce, DroppedTasksAnswerWhenTheRuntimeGoes) {
  // Declared outside the block so that the calls outlive the Context that has to answer them.
  std::vector<PendingCall> pending(5);
  {
    Context ctx;
    for (auto& p : pending) start_command(ctx, kWaitsForever, nlohmann::json::object(), p.reply());
    // Gives the tasks time to start and reach their timer before the Context goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (auto& p : pending) EXPECT_FALSE(p.answered());
  }
  for (auto& p : pending) {
    // A limit of zero accepts only an answer that was there when the Context's destructor
    // returned.
    auto outcome = p.wait(std::chrono::milliseconds(0));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->ok);
    EXPECT_EQ(outcome->text, "command waits_forever was cancelled before it answered");
    EXPECT_EQ(p.answer_count(), 1);
  }
}

TEST(AnswerOnce, OnlyTheFirstAnswerCounts) {
  int calls = 0;
  std::string seen;
  {
    Answer answer("list_sites", [&](Outcome o) {
      ++calls;
      seen = o.text;
    });
    // Both objects are destroyed at the end of the block, so a count of 1 also shows that the
    // moved-from Answer stays silent.
    Answer moved(std::move(answer));
    moved.succeed("[]");
    moved.fail("second");
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, "[]");
}

}  // namespace
}  // namespace pelto::commands
