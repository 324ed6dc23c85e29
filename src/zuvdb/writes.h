#pragma once

// Row writes: one statement from a fixed template, every name through
// quote_ident and every value through quote_literal in the session's dialect
// (on MySQL, for the sql_mode the session is in), run with a row cap of 0.
// An update or delete changes the one row its key matches: a key that
// matches more than one row changes nothing and fails with the count, the
// count and the write being one transaction. So does a key whose text (the
// text a result showed for it) reads the same in more than one row: the
// row it was shown for cannot be told from the others. Both counts go
// through the key's index (session_write.h, key_counts.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zuvdb/connection.h"
#include "zuvdb/quote.h"
#include "zuvdb/result.h"

namespace pelto::zuvdb {

// Each returns the affected-row count (0 when the engine reports none).
Result<std::uint64_t> update_cell(const Connection& connection, std::string_view table,
                                  std::string_view column, const std::optional<std::string>& value,
                                  const PairList& pk);
Result<std::uint64_t> delete_row(const Connection& connection, std::string_view table,
                                 const PairList& pk);
Result<std::uint64_t> insert_row(const Connection& connection, std::string_view table,
                                 const PairList& values);

// The statements the writes run, in the dialect of the connection's session
// (dialect_of its handle: on MySQL, the sql_mode it is in now).
std::string update_statement(const Connection& connection, std::string_view table,
                             std::string_view column, const std::optional<std::string>& value,
                             const PairList& pk);
std::string delete_statement(const Connection& connection, std::string_view table,
                             const PairList& pk);
std::string insert_statement(const Connection& connection, std::string_view table,
                             const PairList& values);

}  // namespace pelto::zuvdb
