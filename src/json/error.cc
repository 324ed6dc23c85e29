/*
 * Appends the position to a copy of the message, leaving the error itself unchanged.
 */
#include "json/error.h"

namespace pelto::json {

std::string Error::to_string() const {
  std::string text = message_;
  text += " at line ";
  text += std::to_string(line_);
  text += " column ";
  text += std::to_string(column_);
  return text;
}

}  // namespace pelto::json
