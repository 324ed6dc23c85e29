#pragma once

// The reader's error: a message and the position where it was detected.

#include <cstddef>
#include <expected>
#include <string>
#include <utility>

namespace pelto::json {

class Error {
 public:
  Error(std::string message, std::size_t line, std::size_t column)
      : message_(std::move(message)), line_(line), column_(column) {}

  const std::string& message() const noexcept { return message_; }
  // 1-based line; column = bytes of that line before the position (0 at its start).
  std::size_t line() const noexcept { return line_; }
  std::size_t column() const noexcept { return column_; }

  // "{message} at line {line} column {column}"
  std::string to_string() const;

  friend bool operator==(const Error&, const Error&) = default;

 private:
  std::string message_;
  std::size_t line_;
  std::size_t column_;
};

template <class T>
using Result = std::expected<T, Error>;

}  // namespace pelto::json
