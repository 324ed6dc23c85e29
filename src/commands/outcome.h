#pragma once

// What a command hands back to the page, and the channel it goes through.

#include <functional>
#include <string>

namespace pelto::commands {

// ok: `text` is the result as compact JSON text; otherwise it is the error
// text, shown to the user unchanged.
struct Outcome {
  bool ok;
  std::string text;
};

// Called exactly once per call, possibly from a worker thread.
using Reply = std::function<void(Outcome)>;

}  // namespace pelto::commands
