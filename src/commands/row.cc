/*
 * Keeps an already known outcome in a coroutine until it is awaited.
 */
#include "commands/row.h"

namespace pelto::commands {

asio::awaitable<Outcome> answer_now(Outcome outcome) {
  co_return outcome;
}

}  // namespace pelto::commands
