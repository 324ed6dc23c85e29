// The reader under a miniature table-driven record decoder, shaped like the
// protocol's reply decoders: object and array forms, required and optional
// fields, unknown members skipped, the decoder's own messages positioned by
// the reader, and the nesting limit.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/reader.h"

namespace pelto::json {
namespace {

// Declared ahead because a field points to a layout and a layout holds fields.
struct Layout;

// Selects the reader call in `decode_field`. `kOptionalString` reads exactly like `kString`;
// whether null is accepted depends on `Field::optional`, not on the kind.
enum class Kind { kBool, kString, kOptionalString, kU16, kU64, kUsize, kU128, kRecord, kAny };

// `record` is dereferenced for `kRecord` alone and must be set there; it does not own the layout,
// which has to outlive the decoding. `optional` lets an object omit the member or give it as null.
struct Field {
  std::string_view name;
  Kind kind;
  const Layout* record = nullptr;
  bool optional = false;
};

// The order of `fields` matters: it assigns array elements to fields and decides which missing
// field is reported first.
struct Layout {
  std::string description;  // "struct Response"
  std::vector<Field> fields;
};

// Declared before `decode_field` because the two call each other for nested records.
Result<void> decode(Reader& r, const Layout& layout);

// Checks one value against its field and drops the result, since these tests look at errors and
// positions and not at data.
Result<void> decode_field(Reader& r, const Field& field) {
  // Null has to be tried first. Otherwise `"error":null` would reach `read_string` and fail as a
  // wrong type.
  if (field.optional) {
    auto null = r.take_null();
    if (!null) return std::unexpected(null.error());
    if (*null) return {};
  }
  // Reduces a result of any value type to success or its error, so that all reads share one return
  // type.
  auto discard = [](const auto& result) -> Result<void> {
    if (!result) return std::unexpected(result.error());
    return {};
  };
  switch (field.kind) {
    case Kind::kBool:
      return discard(r.read_bool());
    case Kind::kString:
    case Kind::kOptionalString:
      return discard(r.read_string());
    case Kind::kU16:
      return discard(r.read_u16());
    case Kind::kU64:
      return discard(r.read_u64());
    case Kind::kUsize:
      return discard(r.read_usize());
    case Kind::kU128:
      return discard(r.read_u128());
    case Kind::kRecord:
      return decode(r, *field.record);
    // `capture_value` counts nesting towards the limit, unlike the `skip_value` used for unknown
    // members. The depth test relies on this kind for that reason.
    case Kind::kAny:
      return discard(r.capture_value());
  }
  return {};
}

// Produces the expectation part of a length error, with the singular for one field: `struct
// variant ResponseData::Pong with 1 element`.
std::string with_elements(const Layout& layout) {
  const auto n = layout.fields.size();
  return layout.description + " with " + std::to_string(n) + (n == 1 ? " element" : " elements");
}

// Decodes a record from either its object or its array form and returns the first error met. An
// error return skips `ascend`, so the reader's depth is not restored and the reader is not to be
// used for further values; `decode_response` stops at that point.
Result<void> decode(Reader& r, const Layout& layout) {
  const int c = r.peek();
  // An empty line ends here, with column 0 because nothing was read.
  if (c == Reader::kEnd) return std::unexpected(r.error_at_peek(texts::kEofWhileParsingValue));
  if (c == '{') {
    if (auto level = r.descend(); !level) return level;
    // One flag per field, under the same index as `layout.fields`. It serves both the duplicate
    // check and the search for missing fields.
    std::vector<bool> seen(layout.fields.size());
    bool first = true;
    for (;;) {
      auto key = r.next_key(first);
      if (!key) return std::unexpected(key.error());
      // A key result without a value means that the object has no more members.
      if (!*key) break;
      // Linear search; `i` stays equal to the number of fields when the key is unknown, which the
      // checks below use as the marker.
      std::size_t i = 0;
      while (i < layout.fields.size() && layout.fields[i].name != **key) ++i;
      // Must come before the colon is read, since the position depends on it: a second `"ok"`
      // directly followed by its colon gives column 15, and with a blank between them 16.
      if (i < layout.fields.size() && seen[i])
        return std::unexpected(r.fail_object(texts::duplicate_field(layout.fields[i].name)));
      if (auto sep = r.colon(); !sep) return sep;
      // An unknown member still has to be consumed whole, or the next key would be looked for
      // inside its value.
      if (i == layout.fields.size()) {
        if (auto skipped = r.skip_value(); !skipped) return skipped;
        continue;
      }
      // Set whatever the value is, so a null also counts as seen and a later repeat of the key is
      // a duplicate.
      seen[i] = true;
      if (auto value = decode_field(r, layout.fields[i]); !value) return value;
    }
    r.ascend();
    // Runs after the last member because members may come in any order. For `{}` it reports `ok`
    // at column 2, the closing brace.
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
      if (!seen[i] && !layout.fields[i].optional)
        return std::unexpected(r.fail_object(texts::missing_field(layout.fields[i].name)));
    }
    return r.end_object();
  }
  if (c == '[') {
    if (auto level = r.descend(); !level) return level;
    bool first = true;
    // Asks for exactly as many elements as there are fields. Optional fields may be null here but
    // not left out.
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
      auto more = r.next_element(first);
      if (!more) return std::unexpected(more.error());
      // `i` is the number of elements already read: `[true,null]` ends when `i` is 2, giving
      // "invalid length 2".
      if (!*more)
        return std::unexpected(r.fail_array(texts::invalid_length(i, with_elements(layout))));
      if (auto value = decode_field(r, layout.fields[i]); !value) return value;
    }
    r.ascend();
    // Rejects whatever follows the last field: in `[true,null,null,1]` the surplus element at
    // column 17 is reported as trailing characters, and a bare comma as a trailing comma.
    return r.end_array();
  }
  return std::unexpected(r.invalid_type(layout.description));
}

// A single field, which exercises the singular in `with_elements`.
const Layout kPong{"struct variant ResponseData::Pong", {{"version", Kind::kString}}};
const Layout kReplayed{"struct variant ResponseData::Replayed",
                       {{"status", Kind::kU16}, {"duration_ms", Kind::kU64}}};
const Layout kCounts{"struct Counts", {{"email_count", Kind::kUsize}}};
// The 128-bit read has messages of its own: null and quoted digits are an "invalid number" and not
// a wrong type.
const Layout kWindow{"struct Window", {{"start_ms", Kind::kU128}}};
// All members are optional, so a case can name just the one it is about.
const Layout kPayload{"struct Payload",
                      {{"pong", Kind::kRecord, &kPong, true},
                       {"replayed", Kind::kRecord, &kReplayed, true},
                       {"counts", Kind::kRecord, &kCounts, true},
                       {"window", Kind::kRecord, &kWindow, true},
                       {"any", Kind::kAny, nullptr, true}}};
const Layout kResponse{"struct Response",
                       {{"ok", Kind::kBool},
                        {"error", Kind::kOptionalString, nullptr, true},
                        {"data", Kind::kRecord, &kPayload, true}}};

// `finish` is needed because `decode` stops after the closing bracket; without it `{"ok":true} x`
// would pass.
std::string decode_response(std::string_view line) {
  Reader r(line);
  if (auto value = decode(r, kResponse); !value) return value.error().to_string();
  if (auto end = r.finish(); !end) return end.error().to_string();
  return "ok";
}

TEST(ReaderDecodingTest, PositionsOfDecoderMessages) {
  struct Case {
    std::string_view line;
    std::string_view outcome;
  };
  // Note the 128-bit cases. For `1.5` the read takes the digit at column 41 and leaves the point,
  // so the object complains at 42 about a missing comma or brace. The u64 read takes the whole
  // number first and can therefore quote it as a floating point value.
  const Case cases[] = {
      {R"({"ok":true,"error":null,"data":{"pong":{"version":"1.2"}}})", "ok"},
      {R"([true,null,{"pong":["1.2"]}])", "ok"},
      {R"({"ok":true,"extra":[1,{"x":2}],"data":null})", "ok"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{}", "missing field `ok` at line 1 column 2"},
      {" { } ", "missing field `ok` at line 1 column 4"},
      {R"({"error":"x"})", "missing field `ok` at line 1 column 13"},
      {R"({"ok":true,"data":{"pong":{}}})", "missing field `version` at line 1 column 28"},
      {"[true,null]",
       "invalid length 2, expected struct Response with 3 elements at line 1 column 11"},
      {"[]", "invalid length 0, expected struct Response with 3 elements at line 1 column 2"},
      {R"({"ok":true,"data":{"pong":[]}})",
       "invalid length 0, expected struct variant ResponseData::Pong with 1 element at line 1 "
       "column 28"},
      {"[true,null,null,1]", "trailing characters at line 1 column 17"},
      {"[true,null,null,]", "trailing comma at line 1 column 17"},
      {"[true,null,null", "EOF while parsing a list at line 1 column 15"},
      {R"({"ok":true,"ok":false})", "duplicate field `ok` at line 1 column 15"},
      {R"({"ok":true,"ok" :false})", "duplicate field `ok` at line 1 column 16"},
      {R"({"ok":true,"data":{"pong":{"version":"1.2"}},"data":null})",
       "duplicate field `data` at line 1 column 51"},
      {"null", "invalid type: null, expected struct Response at line 1 column 4"},
      {"5", "invalid type: integer `5`, expected struct Response at line 1 column 1"},
      {"-1", "invalid type: integer `-1`, expected struct Response at line 1 column 2"},
      {"1.5", "invalid type: floating point `1.5`, expected struct Response at line 1 column 3"},
      {"true", "invalid type: boolean `true`, expected struct Response at line 1 column 4"},
      {R"("x\"y")", R"(invalid type: string "x\"y", expected struct Response at line 1 column 6)"},
      {R"({"ok":[]})", "invalid type: sequence, expected a boolean at line 1 column 6"},
      {R"({"ok":{}})", "invalid type: map, expected a boolean at line 1 column 6"},
      {R"({"ok":"yes"})", R"(invalid type: string "yes", expected a boolean at line 1 column 11)"},
      {R"({"ok":tru})", "expected ident at line 1 column 10"},
      {R"({"ok":true,"error":5})",
       "invalid type: integer `5`, expected a string at line 1 column 20"},
      {R"({"ok":true,"data":{"replayed":{"status":70000,"duration_ms":5}}})",
       "invalid value: integer `70000`, expected u16 at line 1 column 45"},
      {R"({"ok":true,"data":{"replayed":{"status":1,"duration_ms":-1}}})",
       "invalid value: integer `-1`, expected u64 at line 1 column 58"},
      {R"({"ok":true,"data":{"replayed":{"status":1,"duration_ms":1.5}}})",
       "invalid type: floating point `1.5`, expected u64 at line 1 column 59"},
      {R"({"ok":true,"data":{"counts":{"email_count":-3}}})",
       "invalid value: integer `-3`, expected usize at line 1 column 45"},
      {R"({"ok":true,"data":{"window":{"start_ms":340282366920938463463374607431768211455}}})",
       "ok"},
      {R"({"ok":true,"data":{"window":{"start_ms":1.5}}})",
       "expected `,` or `}` at line 1 column 42"},
      {R"({"ok":true,"data":{"window":{"start_ms":-1}}})",
       "number out of range at line 1 column 41"},
      {R"({"ok":true,"data":{"window":{"start_ms":null}}})", "invalid number at line 1 column 41"},
      {R"({"ok":true,"data":{"window":{"start_ms":"5"}}})", "invalid number at line 1 column 41"},
      {R"({"ok":true} x)", "trailing characters at line 1 column 13"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_response(c.line), c.outcome) << c.line;
}

TEST(ReaderDecodingTest, DecodedLevelsStopAt127) {
  // 127 is the last depth accepted and 128 the first refused, so the pair fixes the boundary from
  // both sides.
  for (const int levels : {127, 128}) {
    // Captured arrays alone.
    const std::string arrays = std::string(static_cast<std::size_t>(levels), '[') +
                               std::string(static_cast<std::size_t>(levels), ']');
    Reader r(arrays);
    auto value = r.capture_value();
    if (levels == 127) {
      // The streamed text is evaluated on failure alone, which matters because `error()` may not
      // be called on a result that holds a value.
      EXPECT_TRUE(value.has_value()) << value.error().to_string();
    } else {
      ASSERT_FALSE(value.has_value());
      EXPECT_EQ(value.error().to_string(), "recursion limit exceeded at line 1 column 128");
    }

    // Inside the envelope (level 1) and the payload (level 2).
    const std::string prefix = R"({"ok":true,"data":{"any":)";
    // The envelope and payload objects use two levels, so 125 arrays reach 127 and 126 reach 128.
    const auto inner = static_cast<std::size_t>(levels - 2);
    const std::string line = prefix + std::string(inner, '[') + std::string(inner, ']') + "}}";
    // The error is placed at the bracket that goes too deep: the prefix has 25 characters, so 126
    // arrays give column 151.
    const std::string expected = levels == 127 ? "ok"
                                               : "recursion limit exceeded at line 1 column " +
                                                     std::to_string(prefix.size() + inner);
    EXPECT_EQ(decode_response(line), expected);
  }
}

TEST(ReaderDecodingTest, UnknownMembersOfAnyDepthAreSkipped) {
  // Deep enough that skipping with one nested call per level would risk exhausting the stack.
  constexpr std::size_t kLevels = 1'000'000;
  const std::string arrays = std::string(kLevels, '[') + std::string(kLevels, ']');
  EXPECT_EQ(decode_response(R"({"ok":true,"unknown":)" + arrays + "}"), "ok");

  std::string objects;
  for (std::size_t i = 0; i < kLevels; ++i) objects += R"({"a":)";
  objects += "1";
  objects += std::string(kLevels, '}');
  // `ok` comes after the skipped member, so the case passes only if the skip ends exactly behind
  // the last brace.
  EXPECT_EQ(decode_response(R"({"unknown":)" + objects + R"(,"ok":false})"), "ok");

  // Opening brackets alone: the input ends while a million lists are open, and the column shows
  // that all were read before the error.
  Reader r(std::string_view(arrays).substr(0, kLevels));
  auto skipped = r.skip_value();
  ASSERT_FALSE(skipped.has_value());
  EXPECT_EQ(skipped.error().to_string(), "EOF while parsing a list at line 1 column 1000000");
}

}  // namespace
}  // namespace pelto::json
