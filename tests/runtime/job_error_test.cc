/*
 * Pins the exact texts reported for a job that threw or was cancelled, and the quoting that a
 * thrown message goes through.
 */
#include "runtime/job_error.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace pelto::runtime {
namespace {

TEST(JobErrorTest, PanickedAndCancelledTexts) {
  struct Case {
    std::exception_ptr error;
    std::string_view text;
  };
  // An empty message still gets its quotes, while a thrown int and a null exception pointer leave
  // the message part out.
  const Case cases[] = {
      {std::make_exception_ptr(std::runtime_error("boom")),
       R"(task 7 panicked with message "boom")"},
      {std::make_exception_ptr(std::runtime_error("")), R"(task 7 panicked with message "")"},
      {std::make_exception_ptr(std::runtime_error("say \"hi\"\\\n\t\r")),
       R"(task 7 panicked with message "say \"hi\"\\\n\t\r")"},
      {std::make_exception_ptr(42), "task 7 panicked"},
      {nullptr, "task 7 panicked"},
  };
  for (const auto& c : cases) EXPECT_EQ(job_panicked_text(7, c.error), c.text);
  EXPECT_EQ(job_cancelled_text(12), "task 12 was cancelled");
}

TEST(JobErrorTest, QuotesControlCharactersAndKeepsUtf8) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"\x01\x1b\x7f"sv, R"("\u{1}\u{1b}\u{7f}")"},
      {"nul\0byte"sv, R"("nul\0byte")"},
      {"caf\xc3\xa9 'single'", "\"caf\xc3\xa9 'single'\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quoted(c.in), c.out);
}

}  // namespace
}  // namespace pelto::runtime
