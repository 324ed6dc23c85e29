#pragma once

// The counts a write by key makes before it writes (session_write.h): the
// rows its key matches, and, where two stored keys of a column can show the
// same text while only one of them equals it, the rows whose key reads as
// the text sent. Both go through the key's index: the second is bounded by
// conditions the index can answer (the key itself, a range around a number)
// and only within them reads each key as text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zuvdb/quote.h"

namespace pelto::zuvdb {

// What a key column can hold, as far as reading it as text goes.
enum class KeyKind {
  Exact,    // every value that reads as a text equals it (integers, decimals,
            // texts, dates and times): the key's own comparison finds them all
  Float,    // floating point shown rounded: values around the number shown
  Instant,  // an instant shown in the session's local time (MySQL TIMESTAMP):
            // two instants read alike where the clocks go back, and the key's
            // index finds one of them; the instants of a day either side
  Bytes,    // bytes shown as text: those equal to it, unless the text holds a
            // character that stands for bytes that were not text
  Dynamic,  // any storage class (SQLite): a number, a text or a blob
  Unknown,  // not known: every row is read
};

// How a write by key runs on an engine (session_write.h).
struct KeyWriteSession {
  bool counts = true;       // false: no transactions; the write runs alone
  std::string begin;        // the statement that opens the transaction
  std::string key_lock;     // after the key count: locks the rows it matches
  std::string stored_type;  // an SQL function naming a value's storage class
};

// "SELECT COUNT(*) FROM t WHERE <key>".
std::string key_count_text(const SqlDialect& dialect, std::string_view table, const PairList& pk);

// Two counts among the rows the key matches or whose key reads as the text
// sent: the rows the key matches, compared row by row (a MySQL TIMESTAMP
// key compared in local time matches both instants of the hour the clocks
// go back, where the index finds one), and all of them. One kind per pair;
// none when no row can read as the text without matching. With
// `stored_type` (an SQL function naming a value's storage class) one more
// column per pair: the greatest storage class among the rows counted.
std::optional<std::string> shown_count_text(const SqlDialect& dialect, std::string_view table,
                                            const PairList& pk, const std::vector<KeyKind>& kinds,
                                            std::string_view stored_type);

// The key condition, comparing each pair whose stored value is a number
// ("integer" or "real" in `stored_types`) with that number rather than text.
std::string typed_where_clause(const SqlDialect& dialect, const PairList& pk,
                               const std::vector<std::optional<std::string>>& stored_types);

}  // namespace pelto::zuvdb
