#pragma once

// A write by key on an engine whose session holds a transaction (MySQL,
// PostgreSQL): the rows the key matches are counted and the write is made in
// one transaction, which is rolled back when the key matches more than one
// row, or when its text reads the same in more than one row. `count_sql`
// answers the two counts (writes.cc). `Handle` has run_statement
// (engine_seam.h).

#include <charconv>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "zuvdb/query.h"
#include "zuvdb/result.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb {

template <class Handle>
Result<std::uint64_t> write_in_transaction(const Handle& handle, std::string_view count_sql,
                                           std::string_view write_sql) {
  const auto run = [&handle](std::string_view sql, std::uint64_t cap) {
    return run_statement(handle, sql, cap, is_read_only(sql), std::chrono::steady_clock::now());
  };
  const auto abandon = [&](std::string error) -> Result<std::uint64_t> {
    static_cast<void>(run("ROLLBACK", 0));
    return fail(std::move(error));
  };
  if (auto begin = run("BEGIN", 0); !begin) return fail(std::move(begin.error()));
  auto counted = run(count_sql, 1);
  if (!counted) return abandon(std::move(counted.error()));
  const auto count_at = [&counted](std::size_t i) {
    std::uint64_t n = 0;
    if (!counted->rows.empty() && i < counted->rows[0].size() && counted->rows[0][i]) {
      const std::string& text = *counted->rows[0][i];
      std::from_chars(text.data(), text.data() + text.size(), n);
    }
    return n;
  };
  const std::uint64_t matched = count_at(0);
  if (matched > 1) return abandon(texts::key_matches_rows(matched));
  if (const std::uint64_t shown = count_at(1); shown > 1) {
    return abandon(texts::key_shown_in_rows(shown));
  }
  auto written = run(write_sql, 0);
  if (!written) return abandon(std::move(written.error()));
  const std::uint64_t changed = written->rows_affected.value_or(0);
  if (changed > 1) return abandon(texts::key_matches_rows(changed));
  if (auto commit = run("COMMIT", 0); !commit) return abandon(std::move(commit.error()));
  return changed;
}

}  // namespace pelto::zuvdb
