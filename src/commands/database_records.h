/*
 * Maps four record types of the database library to JSON members through specializations of
 * RecordDef. Each one pairs a member name with a pointer to the struct's field, and the order
 * within `kFields` is the order the page receives. The specializations must be visible where
 * ipc::page_json is instantiated for these types, which is why database_commands.cc includes them.
 */
#pragma once

// The database browser's results as the page reads them: the field tables by
// which ipc::page_json writes the database library's records, members named
// and ordered as below.

#include <string_view>
#include <tuple>

#include "ipc/record_fields.h"
#include "zuvdb/catalog.h"
#include "zuvdb/query.h"

namespace pelto::ipc {

template <>
struct RecordDef<zuvdb::ForeignKey> {
  using S = zuvdb::ForeignKey;
  static constexpr std::string_view kName = "ForeignKey";
  // Pointers to members tie the table to the struct: renaming a field there stops this from
  // compiling, while the quoted name the page reads stays as it is.
  static constexpr auto kFields =
      std::make_tuple(required("table", &S::table), required("column", &S::column),
                      required("ref_table", &S::ref_table), required("ref_column", &S::ref_column));
};

template <>
struct RecordDef<zuvdb::ColumnInfo> {
  using S = zuvdb::ColumnInfo;
  static constexpr std::string_view kName = "ColumnInfo";
  static constexpr auto kFields =
      std::make_tuple(required("name", &S::name), required("data_type", &S::data_type),
                      required("nullable", &S::nullable), required("key", &S::key));
};

template <>
struct RecordDef<zuvdb::IndexInfo> {
  using S = zuvdb::IndexInfo;
  static constexpr std::string_view kName = "IndexInfo";
  static constexpr auto kFields = std::make_tuple(
      required("name", &S::name), required("unique", &S::unique), required("columns", &S::columns));
};

// {"columns":[…],"rows":[[…]],"rows_affected":…,"elapsed_ms":…,"is_select":…,"truncated":…}
template <>
struct RecordDef<zuvdb::QueryResult> {
  using S = zuvdb::QueryResult;
  static constexpr std::string_view kName = "QueryResult";
  // `rows_affected` is the only member declared with optional; the other five are required.
  static constexpr auto kFields = std::make_tuple(
      required("columns", &S::columns), required("rows", &S::rows),
      optional("rows_affected", &S::rows_affected), required("elapsed_ms", &S::elapsed_ms),
      required("is_select", &S::is_select), required("truncated", &S::truncated));
};

}  // namespace pelto::ipc
