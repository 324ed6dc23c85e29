#pragma once

// How the database library reports failure: a value or the error text the
// page shows, word for word.
//
//   Result<Connection> open(...) {
//     if (bad) return fail(texts::kSomething);
//     ...
//   }

#include <concepts>
#include <expected>
#include <string>
#include <utility>

namespace pelto::zuvdb {

template <class T>
using Result = std::expected<T, std::string>;

// The failure of any Result, from a text, a text view or a C string.
template <class Text>
requires std::constructible_from<std::string, Text> std::unexpected<std::string> fail(Text&& text) {
  return std::unexpected(std::string(std::forward<Text>(text)));
}

}  // namespace pelto::zuvdb
