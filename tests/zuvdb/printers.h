#pragma once

// Readable test output for the catalogue records.

#include <ostream>
#include <string>

#include "zuvdb/catalog.h"
#include "zuvdb/config.h"
#include "zuvdb/engine.h"

namespace pelto::zuvdb {

inline void PrintTo(const ForeignKey& k, std::ostream* os) {
  *os << "{" << k.table << ", " << k.column << " -> " << k.ref_table << "." << k.ref_column << "}";
}
inline void PrintTo(const ColumnInfo& c, std::ostream* os) {
  *os << "{" << c.name << " " << c.data_type << (c.nullable ? " null" : " not-null")
      << " key=" << c.key << "}";
}
inline void PrintTo(const IndexInfo& i, std::ostream* os) {
  *os << "{" << i.name << (i.unique ? " unique" : "") << " (";
  for (const auto& c : i.columns) *os << c << ",";
  *os << ")}";
}

}  // namespace pelto::zuvdb

namespace pelto::zuvdb {

// The password is left out on purpose.
inline void PrintTo(const ConnectionConfig& c, std::ostream* os) {
  *os << "{engine=" << engine_name(c.engine) << " host=" << c.host << " port=" << c.port
      << " database=" << c.database << " user=" << c.user << " file=" << c.file
      << " name=" << c.name << "}";
}

// Names a typed test by its side's engine: `TYPED_TEST_SUITE(S, Sides, EngineSideNames)`
// over types that each carry `kEngine`.
class EngineSideNames {
 public:
  template <class Side>
  static std::string GetName(int) {
    return std::string(engine_name(Side::kEngine));
  }
};

}  // namespace pelto::zuvdb
