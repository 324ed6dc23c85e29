#pragma once

// A write by key, the same rule on every engine: in one transaction, count
// the rows the key matches (and refuse when more than one does); where a
// key column can hold two values that show alike, count the rows whose key
// reads as the text sent, and among them the rows the key matches (and
// refuse when more than one does either); write; refuse when the write
// changed more than one row; commit. A refusal rolls back.
//
// What engines differ in is their KeyWriteSession and the kinds of their key
// columns (key_counts.h); `Handle` has run_statement, dialect_of,
// key_write_session and key_kinds (engine_seam.h).

#include <charconv>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zuvdb/key_counts.h"
#include "zuvdb/query.h"
#include "zuvdb/quote.h"
#include "zuvdb/result.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb {

// `write_sql(where)` is the write with the key condition `where`.
template <class Handle, class WriteSql>
Result<std::uint64_t> write_by_key(const Handle& handle, std::string_view table, const PairList& pk,
                                   const WriteSql& write_sql) {
  const auto run = [&handle](std::string_view sql, std::uint64_t cap) {
    return run_statement(handle, sql, cap, is_read_only(sql), std::chrono::steady_clock::now());
  };
  const SqlDialect dialect = dialect_of(handle);
  auto session = key_write_session(handle);
  if (!session) return fail(std::move(session.error()));
  if (!session->counts) {
    auto written = run(write_sql(where_clause(dialect, pk)), 0);
    if (!written) return fail(std::move(written.error()));
    return written->rows_affected.value_or(0);
  }
  const std::vector<KeyKind> kinds = key_kinds(handle, table, pk);
  const auto abandon = [&](std::string error) -> Result<std::uint64_t> {
    static_cast<void>(run("ROLLBACK", 0));
    return fail(std::move(error));
  };
  // The first row of a count.
  const auto counted = [&](const std::string& sql) -> Result<Row> {
    auto result = run(sql, 1);
    if (!result) return fail(std::move(result.error()));
    if (result->rows.empty()) return Row{};
    return std::move(result->rows[0]);
  };
  const auto number_at = [](const Row& row, std::size_t i) {
    std::uint64_t n = 0;
    if (i < row.size() && row[i])
      std::from_chars(row[i]->data(), row[i]->data() + row[i]->size(), n);
    return n;
  };

  if (auto begin = run(session->begin, 0); !begin) return fail(std::move(begin.error()));
  auto keyed = counted(key_count_text(dialect, table, pk) + session->key_lock);
  if (!keyed) return abandon(std::move(keyed.error()));
  const std::uint64_t matched = number_at(*keyed, 0);
  if (matched > 1) return abandon(texts::key_matches_rows(matched));
  std::string where = where_clause(dialect, pk);
  if (const auto shown_sql = shown_count_text(dialect, table, pk, kinds, session->stored_type)) {
    auto shown_row = counted(*shown_sql);
    if (!shown_row) return abandon(std::move(shown_row.error()));
    const std::uint64_t matched_here = number_at(*shown_row, 0);
    if (matched_here > 1) return abandon(texts::key_matches_rows(matched_here));
    const std::uint64_t shown = number_at(*shown_row, 1);
    if (shown > 1) return abandon(texts::key_shown_in_rows(shown));
    // One row reads as the key and none equals its text: compare with the
    // value as the row stores it.
    if (matched == 0 && shown == 1 && !session->stored_type.empty() &&
        shown_row->size() == pk.size() + 2) {
      where =
          typed_where_clause(dialect, pk, std::vector(shown_row->begin() + 2, shown_row->end()));
    }
  }
  auto written = run(write_sql(where), 0);
  if (!written) return abandon(std::move(written.error()));
  const std::uint64_t changed = written->rows_affected.value_or(0);
  if (changed > 1) return abandon(texts::key_matches_rows(changed));
  if (auto commit = run("COMMIT", 0); !commit) return abandon(std::move(commit.error()));
  return changed;
}

}  // namespace pelto::zuvdb
