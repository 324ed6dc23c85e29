/*
 * Holds the fixed messages as compile-time views of string literals, which can be kept or returned
 * freely because literals live as long as the program. The functions at the end return owned
 * strings instead, since they put the caller's words into the message.
 */
#pragma once

// Every message text of the reader, and the formats that decoders built on it
// use for their own failures.

#include <cstddef>
#include <string>
#include <string_view>

namespace pelto::json::texts {

// skip_value chooses between this and the object text by the innermost open level, so `{"a":[1`
// reports a list.
inline constexpr std::string_view kEofWhileParsingList = "EOF while parsing a list";
inline constexpr std::string_view kEofWhileParsingObject = "EOF while parsing an object";
inline constexpr std::string_view kEofWhileParsingString = "EOF while parsing a string";
// Used where a value should start but the input ends, inside a container too: `[1,` gives this
// text and not the list one.
inline constexpr std::string_view kEofWhileParsingValue = "EOF while parsing a value";
inline constexpr std::string_view kExpectedColon = "expected `:`";
// Reported by skip_value when a complete element is followed by neither sign, as in `[1 2]`.
inline constexpr std::string_view kExpectedListCommaOrEnd = "expected `,` or `]`";
inline constexpr std::string_view kExpectedObjectCommaOrEnd = "expected `,` or `}`";
inline constexpr std::string_view kExpectedIdent = "expected ident";
// The next byte starts no value, such as the second comma in `[1,,2]`.
inline constexpr std::string_view kExpectedValue = "expected value";
inline constexpr std::string_view kExpectedDoubleQuote = "expected `\"`";
inline constexpr std::string_view kInvalidEscape = "invalid escape";
inline constexpr std::string_view kInvalidNumber = "invalid number";
inline constexpr std::string_view kNumberOutOfRange = "number out of range";
inline constexpr std::string_view kInvalidUnicodeCodePoint = "invalid unicode code point";
inline constexpr std::string_view kControlCharacter =
    "control character (\\u0000-\\u001F) found while parsing a string";
// In skip_value this covers whatever stands in a key's place except a quotation mark or the end of
// input, as in `{1:2}`.
inline constexpr std::string_view kKeyMustBeAString = "key must be a string";
inline constexpr std::string_view kLoneLeadingSurrogate = "lone leading surrogate in hex escape";
inline constexpr std::string_view kTrailingComma = "trailing comma";
inline constexpr std::string_view kTrailingCharacters = "trailing characters";
inline constexpr std::string_view kUnexpectedEndOfHexEscape = "unexpected end of hex escape";
inline constexpr std::string_view kRecursionLimitExceeded = "recursion limit exceeded";

// What typed reads expect, as named in "invalid type: …, expected {}".
inline constexpr std::string_view kExpectedString = "a string";
// Worded to follow "expected ": invalid_type("null", kExpectedBoolean) gives "invalid type: null,
// expected a boolean".
inline constexpr std::string_view kExpectedBoolean = "a boolean";
inline constexpr std::string_view kExpectedSequence = "a sequence";
inline constexpr std::string_view kExpectedU16 = "u16";
inline constexpr std::string_view kExpectedU64 = "u64";
inline constexpr std::string_view kExpectedUsize = "usize";
inline constexpr std::string_view kExpectedU128 = "u128";

// "invalid type: {found}, expected {expected}"
std::string invalid_type(std::string_view found, std::string_view expected);
// "invalid value: {found}, expected {expected}"
std::string invalid_value(std::string_view found, std::string_view expected);
// "missing field `{name}`"
std::string missing_field(std::string_view name);
// "duplicate field `{name}`"
std::string duplicate_field(std::string_view name);
// "invalid length {length}, expected {expected}"
std::string invalid_length(std::size_t length, std::string_view expected);

}  // namespace pelto::json::texts
