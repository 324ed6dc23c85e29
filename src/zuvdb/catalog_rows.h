#pragma once

// What the engines' catalogues share in reading their rows into the records
// of catalog.h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zuvdb/catalog.h"
#include "zuvdb/query.h"

namespace pelto::zuvdb {

// The rows a catalogue statement keeps, where the engine caps them.
inline constexpr std::uint64_t kCatalogCap = 1000;

// Value `i` of a row; empty when missing or NULL.
std::string value_or_empty(const Row& row, std::size_t i);

// Adds one (index, column) row to `indexes`: an index is listed once, in the
// order of its first row, with that row's `unique`; its columns follow the
// order of its rows. A row with an empty index name is skipped, and an empty
// column adds no column.
void add_index_row(std::vector<IndexInfo>& indexes, std::string name, bool unique,
                   std::string column);

}  // namespace pelto::zuvdb
