#pragma once

// The one answer of a call. An Answer owns the call's reply channel and makes
// sure it is used exactly once: a second answer is ignored, and an Answer that
// is destroyed unanswered (its task was dropped, or a path forgot it) answers
// with an error text naming the command.
//
// An error text is cut to kMaxErrorText bytes (ending with "…") before it is
// handed on: a daemon can send an error line of many megabytes, and the page,
// which is answered on every poll, shows a few hundred characters of it.

#include <cstddef>
#include <string>
#include <string_view>

#include "commands/outcome.h"

namespace pelto::commands {

inline constexpr std::size_t kMaxErrorText = 4096;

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
