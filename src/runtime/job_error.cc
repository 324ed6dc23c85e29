/*
 * Builds the error texts for blocking jobs that end without a value; an exception's message is
 * passed through quoted, so control characters in it cannot break up the line.
 */
#include "runtime/job_error.h"

#include <cstdio>
#include <stdexcept>

namespace pelto::runtime {

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\0':
        out += "\\0";
        break;
      default: {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(byte));
          out += escape;
        } else {
          out.push_back(c);
        }
      }
    }
  }
  out.push_back('"');
  return out;
}

std::string job_panicked_text(std::uint64_t id, const std::exception_ptr& error) {
  std::string text = "task " + std::to_string(id) + " panicked";
  // A null pointer must not reach std::rethrow_exception, which requires an exception to throw.
  if (!error) return text;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    text += " with message ";
    text += quoted(e.what());
  } catch (...) {
    // An exception without a text: nothing more to say.
  }
  return text;
}

std::string job_cancelled_text(std::uint64_t id) {
  return "task " + std::to_string(id) + " was cancelled";
}

}  // namespace pelto::runtime
