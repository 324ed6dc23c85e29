#pragma once

// The one answer of a call. An Answer owns the call's reply channel and makes
// sure it is used exactly once: a second answer is ignored, and an Answer that
// is destroyed unanswered (its task was dropped, or a path forgot it) answers
// with an error text naming the command.

#include <string>
#include <string_view>

#include "commands/outcome.h"

namespace pelto::commands {

class Answer {
 public:
  Answer(std::string_view command, Reply reply);
  Answer(Answer&& other) noexcept;
  Answer& operator=(Answer&&) = delete;
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;
  ~Answer();

  // Hands `outcome` to the page. Only the first answer counts.
  void operator()(Outcome outcome);
  void succeed(std::string json) { (*this)(Outcome{true, std::move(json)}); }
  void fail(std::string text) { (*this)(Outcome{false, std::move(text)}); }

  bool answered() const { return !reply_; }
  const std::string& command() const { return command_; }

 private:
  std::string command_;
  Reply reply_;
};

}  // namespace pelto::commands
