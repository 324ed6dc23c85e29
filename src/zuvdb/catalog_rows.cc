/*
 * Reads optional row values as plain text and gathers (index, column) rows into one record per
 * index.
 */
#include "zuvdb/catalog_rows.h"

#include <algorithm>
#include <iterator>

namespace pelto::zuvdb {

std::string value_or_empty(const Row& row, std::size_t i) {
  return i < row.size() && row[i] ? *row[i] : std::string();
}

void add_index_row(std::vector<IndexInfo>& indexes, std::string name, bool unique,
                   std::string column) {
  if (name.empty()) return;
  // Searches the whole list, so the rows of one index need not be adjacent.
  auto it = std::find_if(indexes.begin(), indexes.end(),
                         [&](const IndexInfo& index) { return index.name == name; });
  if (it == indexes.end()) {
    indexes.push_back({std::move(name), unique, {}});
    // Taken afresh because push_back may move the elements and invalidate `it`.
    it = std::prev(indexes.end());
  }
  if (!column.empty()) it->columns.push_back(std::move(column));
}

}  // namespace pelto::zuvdb
