#include "zuvdb/key_counts.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace pelto::zuvdb {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD
// More alternatives than this and a pair's bounds are left out (the rows
// read are then bounded by the other pairs only).
constexpr std::size_t kMostAlternatives = 16;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Digits from `i` on; the index after them.
std::size_t skip_digits(std::string_view text, std::size_t i) {
  while (i < text.size() && is_digit(text[i])) ++i;
  return i;
}

// A number as a result shows it: "-12.5", "1e300", "1.5e-7".
struct NumberText {
  double value = 0;
  // The power of ten of the last digit that counts: the digits after the
  // point, or the zeros that end a whole number, which a rounded form drops.
  int last_digit = 0;
};

std::optional<NumberText> number_text(std::string_view text) {
  std::size_t i = text.starts_with('-') ? 1 : 0;
  const std::size_t whole_start = i;
  i = skip_digits(text, i);
  const std::size_t whole_end = i;
  if (whole_end == whole_start) return std::nullopt;
  int fraction = 0;
  if (i < text.size() && text[i] == '.') {
    const std::size_t start = i + 1;
    i = skip_digits(text, start);
    if (i == start) return std::nullopt;
    fraction = static_cast<int>(i - start);
  }
  int exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), exponent);
    if (ec != std::errc() || end == text.data() + i) return std::nullopt;
    i = static_cast<std::size_t>(end - text.data());
    if (negative) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;
  NumberText number;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number.value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(number.value)) {
    return std::nullopt;
  }
  int zeros = 0;
  if (fraction == 0) {
    for (std::size_t j = whole_end - 1; j > whole_start && text[j] == '0'; --j) ++zeros;
  }
  number.last_digit = exponent - fraction + zeros;
  return number;
}

std::string number_literal(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17e", value);
  return buffer;
}

// `name` between `low` and `high`, widened by one step of the last bit each
// way; an infinite end is left open.
std::optional<std::string> range(const std::string& name, double low, double high) {
  low = std::nextafter(low, -INFINITY);
  high = std::nextafter(high, INFINITY);
  const bool has_low = std::isfinite(low);
  const bool has_high = std::isfinite(high);
  if (has_low && has_high) {
    return name + " BETWEEN " + number_literal(low) + " AND " + number_literal(high);
  }
  if (has_low) return name + " >= " + number_literal(low);
  if (has_high) return name + " <= " + number_literal(high);
  return std::nullopt;
}

// "<N bytes>", as a blob is shown.
bool is_blob_size(std::string_view text) {
  if (!text.starts_with('<') || !text.ends_with(" bytes>")) return false;
  const std::string_view digits = text.substr(1, text.size() - 8);
  return !digits.empty() && skip_digits(digits, 0) == digits.size();
}

using Bounds = std::optional<std::vector<std::string>>;

// Conditions the index can answer that hold for every row whose `column`
// reads as `text`, as alternatives: none for no row, no list for every row.
Bounds bounds(const SqlDialect& d, KeyKind kind, const std::string& column,
              const std::string& text) {
  const std::string name = quote_ident(d, column);
  const std::string equal = name + " = " + quote_literal(d, text);
  switch (kind) {
    case KeyKind::Exact:
      return std::vector{equal};
    case KeyKind::Float: {
      // Shown rounded: within one unit of the last digit shown.
      const auto number = number_text(text);
      if (!number) return std::vector<std::string>{};
      const double unit = std::pow(10.0, number->last_digit);
      auto around = range(name, number->value - unit, number->value + unit);
      if (!around) return std::nullopt;
      return std::vector{*around};
    }
    case KeyKind::Instant: {
      const std::string literal = quote_literal(d, text);
      return std::vector{name + " BETWEEN " + literal + " - INTERVAL 1 DAY AND " + literal +
                         " + INTERVAL 1 DAY"};
    }
    case KeyKind::Bytes:
      // The server reads bytes that are not text as "?", a result shows them
      // as U+FFFD; any other text is the bytes themselves.
      if (text.find('?') != std::string::npos ||
          text.find(kReplacementCharacter) != std::string::npos) {
        return std::nullopt;
      }
      return std::vector{equal};
    case KeyKind::Dynamic: {
      // A text is shown as itself unless it was repaired.
      if (text.find(kReplacementCharacter) != std::string::npos) return std::nullopt;
      std::vector<std::string> alternatives = {equal};
      // Numbers are shown exactly: an integer in decimal, a real in the
      // shortest form that reads back as it.
      if (const auto number = number_text(text)) {
        const double slack = std::max(std::fabs(number->value) * 1e-12, 1e-300);
        auto around = range(name, number->value - slack, number->value + slack);
        if (!around) return std::nullopt;
        alternatives.push_back(*around);
      } else if (text == "inf" || text == "-inf") {
        alternatives.push_back(name + (text == "inf" ? " >= 9e999" : " <= -9e999"));
      }
      // Blobs sort after every other value.
      if (is_blob_size(text)) alternatives.push_back(name + " >= x''");
      return alternatives;
    }
    case KeyKind::Unknown:
      break;
  }
  return std::nullopt;
}

bool is_plain_number(std::string_view text) {
  std::size_t i = text.starts_with('-') ? 1 : 0;
  const std::size_t start = i;
  i = skip_digits(text, i);
  if (i == start) return false;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction = i + 1;
    i = skip_digits(text, fraction);
    if (i == fraction) return false;
  }
  return i == text.size();
}

}  // namespace

std::string key_count_text(const SqlDialect& dialect, std::string_view table, const PairList& pk) {
  return "SELECT COUNT(*) FROM " + quote_ident(dialect, table) + " WHERE " +
         where_clause(dialect, pk);
}

std::optional<std::string> shown_count_text(const SqlDialect& dialect, std::string_view table,
                                            const PairList& pk, const std::vector<KeyKind>& kinds,
                                            std::string_view stored_type) {
  bool reads_as_text = false;
  std::vector<std::string> alternatives = {""};  // conjunctions, one per alternative
  for (std::size_t i = 0; i < pk.size(); ++i) {
    const auto& [column, value] = pk[i];
    const KeyKind kind = i < kinds.size() ? kinds[i] : KeyKind::Unknown;
    Bounds these;
    if (!value) {
      these = std::vector{quote_ident(dialect, column) + " IS NULL"};
    } else {
      if (kind != KeyKind::Exact) reads_as_text = true;
      these = bounds(dialect, kind, column, *value);
    }
    if (these && these->empty()) return std::nullopt;  // only the key's own rows read so
    if (!these || alternatives.size() * these->size() > kMostAlternatives) continue;
    std::vector<std::string> product;
    for (const auto& so_far : alternatives) {
      for (const auto& bound : *these)
        product.push_back(so_far.empty() ? bound : so_far + " AND " + bound);
    }
    alternatives = std::move(product);
  }
  if (!reads_as_text) return std::nullopt;
  const std::string shown = shown_as_clause(dialect, pk);
  std::string where = "(" + where_clause(dialect, pk) + ")";
  for (const auto& bound : alternatives) {
    where += " OR (" + (bound.empty() ? shown : bound + " AND " + shown) + ")";
  }
  std::string select =
      "SELECT COUNT(CASE WHEN " + where_clause(dialect, pk) + " THEN 1 END), COUNT(*)";
  if (!stored_type.empty()) {
    for (const auto& pair : pk) {
      select += ", MAX(" + std::string(stored_type) + "(" + quote_ident(dialect, pair.first) + "))";
    }
  }
  return select + " FROM " + quote_ident(dialect, table) + " WHERE " + where;
}

std::string typed_where_clause(const SqlDialect& dialect, const PairList& pk,
                               const std::vector<std::optional<std::string>>& stored_types) {
  std::string out;
  for (std::size_t i = 0; i < pk.size(); ++i) {
    const auto& [column, value] = pk[i];
    if (!out.empty()) out += " AND ";
    out += quote_ident(dialect, column);
    const auto& type = i < stored_types.size() ? stored_types[i] : std::nullopt;
    if (!value) {
      out += " IS NULL";
    } else if (type && (*type == "integer" || *type == "real") && is_plain_number(*value)) {
      out += " = " + *value;
    } else {
      out += " = " + quote_literal(dialect, value);
    }
  }
  return out;
}

}  // namespace pelto::zuvdb
