/*
 * Delivers an outcome by taking the reply out of the object before calling it, so an empty reply
 * means that nothing is left to send.
 */
#include "commands/answer.h"

#include <utility>

#include "commands/texts.h"
#include "json/utf8.h"

namespace pelto::commands {

Answer::Answer(std::string_view command, Reply reply)
    : command_(command), reply_(std::move(reply)) {}

// A plain move need not empty the source, whose destructor would then answer too.
Answer::Answer(Answer&& other) noexcept
    : command_(std::move(other.command_)), reply_(std::exchange(other.reply_, nullptr)) {}

Answer::~Answer() {
  if (!reply_) return;
  try {
    (*this)(Outcome{false, texts::command_dropped(command_)});
  } catch (...) {
    // A reply channel that throws while we unwind has nobody left to tell.
  }
}

void Answer::operator()(Outcome outcome) {
  Reply reply = std::exchange(reply_, nullptr);
  if (!reply) return;
  if (!outcome.ok && outcome.text.size() > kMaxErrorText)
    outcome.text = json::cut_with_ellipsis(outcome.text, kMaxErrorText);
  reply(std::move(outcome));
}

}  // namespace pelto::commands
