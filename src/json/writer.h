#pragma once

// Compact JSON writer: appends to a std::string, no white space at all.
//
// Commas are inserted automatically: a value or key written after a complete
// value at the same level is preceded by ','. The writer does not check the
// structure (a key inside an array is the caller's error).
//
//   std::string out;
//   Writer w(out);
//   w.begin_object().key("cmd").string("ping").end_object();   // {"cmd":"ping"}

#include <cstdint>
#include <string>
#include <string_view>

#include "json/uint128.h"

namespace pelto::json {

// Appends `text` as a JSON string: quotation mark and backslash escaped with a
// backslash; \b \t \n \f \r; other bytes below 0x20 as \u00xx (lowercase hex);
// every other byte (0x7F and UTF-8 sequences included) copied unchanged.
void append_string(std::string& out, std::string_view text);

// Appends the plain decimal digits of `value` (a leading '-' for negatives).
void append_u64(std::string& out, std::uint64_t value);
void append_i64(std::string& out, std::int64_t value);
void append_u128(std::string& out, uint128 value);

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  Writer& begin_object() {
    separate();
    out_.push_back('{');
    comma_ = false;
    return *this;
  }
  Writer& end_object() {
    out_.push_back('}');
    comma_ = true;
    return *this;
  }
  Writer& begin_array() {
    separate();
    out_.push_back('[');
    comma_ = false;
    return *this;
  }
  Writer& end_array() {
    out_.push_back(']');
    comma_ = true;
    return *this;
  }

  // A member name followed by ':'; the next call writes its value.
  Writer& key(std::string_view name) {
    separate();
    append_string(out_, name);
    out_.push_back(':');
    comma_ = false;
    return *this;
  }

  Writer& string(std::string_view text) {
    separate();
    append_string(out_, text);
    comma_ = true;
    return *this;
  }
  Writer& null() { return raw("null"); }
  Writer& boolean(bool value) { return raw(value ? std::string_view("true") : "false"); }
  Writer& u64(std::uint64_t value) {
    separate();
    append_u64(out_, value);
    comma_ = true;
    return *this;
  }
  Writer& i64(std::int64_t value) {
    separate();
    append_i64(out_, value);
    comma_ = true;
    return *this;
  }
  Writer& u128(uint128 value) {
    separate();
    append_u128(out_, value);
    comma_ = true;
    return *this;
  }

  // Inserts `json`, which must be one complete JSON value, unchanged.
  Writer& raw(std::string_view json) {
    separate();
    out_.append(json);
    comma_ = true;
    return *this;
  }

  std::string& out() { return out_; }

 private:
  void separate() {
    if (comma_) out_.push_back(',');
  }

  std::string& out_;
  bool comma_ = false;
};

}  // namespace pelto::json
