// The catalogue of a PostgreSQL database: fixed statements through pg_query
// with a cap of 1000 rows; a table name enters them only as a string
// literal. A table's columns, keys and indexes are those of the one
// relation the server reads for its bare name, never of a namesake in
// another schema.

#include <set>

#include "zuvdb/catalog_rows.h"
#include "zuvdb/postgres.h"
#include "zuvdb/quote.h"
#include "zuvdb/text.h"

namespace pelto::zuvdb {
namespace {

// A table name as a string literal.
std::string name_literal(std::string_view table) {
  return quote_literal(Engine::Postgres, std::string(table));
}

bool equals_yes(std::string_view text) {
  return text.size() == 3 && ascii_lower(text) == "yes";
}

// The relation a bare, quoted name means: the one the server reads for it
// through the search path (as the grid's own "SELECT * FROM" does), or,
// when the name is in no schema of the path, the only relation of that name.
// An expression giving its oid, or NULL when neither applies.
std::string target_oid(std::string_view table) {
  return "(SELECT c.oid FROM pg_catalog.pg_class c WHERE c.relname = " + name_literal(table) +
         " AND c.relkind IN ('r', 'p', 'v', 'm', 'f') AND (pg_catalog.pg_table_is_visible(c.oid) "
         "OR NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class o WHERE o.relname = c.relname AND "
         "o.relkind IN ('r', 'p', 'v', 'm', 'f') AND o.oid <> c.oid)))";
}

// The schema of that relation, as an expression.
std::string target_schema(std::string_view table) {
  return "(SELECT n.nspname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = "
         "c.relnamespace WHERE c.oid = " +
         target_oid(table) + ")";
}

Result<std::vector<ColumnInfo>> columns_locked(const PgLock& lock, std::string_view table) {
  const std::string t = name_literal(table);
  const std::string schema = target_schema(table);
  auto keys = pg_query(lock,
                       "SELECT kcu.column_name FROM information_schema.table_constraints tc JOIN "
                       "information_schema.key_column_usage kcu ON kcu.constraint_name = "
                       "tc.constraint_name AND kcu.table_schema = tc.table_schema AND "
                       "kcu.table_name = tc.table_name WHERE tc.table_name = " +
                           t + " AND tc.table_schema = " + schema +
                           " AND tc.constraint_type = 'PRIMARY KEY'",
                       kCatalogCap);
  if (!keys) return fail(std::move(keys.error()));
  std::set<std::string, std::less<>> primary;
  for (const auto& row : keys->rows) {
    if (!row.empty() && row[0]) primary.insert(*row[0]);
  }
  auto rows = pg_query(lock,
                       "SELECT column_name, data_type, is_nullable FROM information_schema.columns "
                       "WHERE table_name = " +
                           t + " AND table_schema = " + schema + " ORDER BY ordinal_position",
                       kCatalogCap);
  if (!rows) return fail(std::move(rows.error()));
  std::vector<ColumnInfo> columns;
  for (const auto& row : rows->rows) {
    ColumnInfo c;
    c.name = value_or_empty(row, 0);
    c.data_type = value_or_empty(row, 1);
    c.nullable = equals_yes(value_or_empty(row, 2));
    if (primary.contains(c.name)) c.key = "PRI";
    columns.push_back(std::move(c));
  }
  return columns;
}

}  // namespace

// The tables a bare name reaches: those the search path finds first, each
// once. A namesake further down the path, or a table in a schema outside it,
// is left out, since the grid's query, the catalogue and the writes would all
// reach another relation (or none) for its name.
Result<std::vector<std::string>> list_tables(const PostgresHandle& handle) {
  Result<PgQueryOutput> output;
  {
    const PgLock lock(handle);
    output = pg_query(lock,
                      "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace "
                      "n ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'p') AND n.nspname "
                      "NOT IN ('pg_catalog', 'information_schema') AND "
                      "pg_catalog.pg_table_is_visible(c.oid) ORDER BY c.relname",
                      kCatalogCap);
  }
  if (!output) return fail(std::move(output.error()));
  std::vector<std::string> names;
  for (auto& row : output->rows) {
    if (!row.empty() && row[0]) names.push_back(std::move(*row[0]));
  }
  return names;
}

// The foreign keys of the listed tables only: a namesake's would show in
// the schema of the table the list names.
Result<std::vector<ForeignKey>> list_foreign_keys(const PostgresHandle& handle) {
  Result<PgQueryOutput> output;
  {
    const PgLock lock(handle);
    output = pg_query(
        lock,
        "SELECT tc.table_name, kcu.column_name, ccu.table_name, ccu.column_name FROM "
        "information_schema.table_constraints tc JOIN information_schema.key_column_usage kcu ON "
        "kcu.constraint_name = tc.constraint_name AND kcu.table_schema = tc.table_schema JOIN "
        "information_schema.constraint_column_usage ccu ON ccu.constraint_name = "
        "tc.constraint_name AND ccu.table_schema = tc.table_schema WHERE tc.constraint_type = "
        "'FOREIGN KEY' AND EXISTS (SELECT 1 FROM pg_catalog.pg_class c JOIN "
        "pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.relname = tc.table_name AND "
        "n.nspname = tc.table_schema AND pg_catalog.pg_table_is_visible(c.oid))",
        kCatalogCap);
  }
  if (!output) return fail(std::move(output.error()));
  std::vector<ForeignKey> keys;
  for (const auto& row : output->rows) {
    keys.push_back({value_or_empty(row, 0), value_or_empty(row, 1), value_or_empty(row, 2),
                    value_or_empty(row, 3)});
  }
  return keys;
}

Result<std::vector<ColumnInfo>> list_columns(const PostgresHandle& handle, std::string_view table) {
  const PgLock lock(handle);
  return columns_locked(lock, table);
}

Result<std::vector<IndexInfo>> list_indexes(const PostgresHandle& handle, std::string_view table) {
  Result<PgQueryOutput> output;
  {
    const PgLock lock(handle);
    output =
        pg_query(lock,
                 "SELECT i.relname, ix.indisunique, a.attname FROM pg_class t JOIN pg_index "
                 "ix ON t.oid = ix.indrelid JOIN pg_class i ON i.oid = ix.indexrelid JOIN "
                 "pg_attribute a ON a.attrelid = t.oid AND a.attnum = ANY(ix.indkey) WHERE "
                 "t.oid = " +
                     target_oid(table) + " ORDER BY i.relname, array_position(ix.indkey, a.attnum)",
                 kCatalogCap);
  }
  if (!output) return fail(std::move(output.error()));
  std::vector<IndexInfo> indexes;
  for (const auto& row : output->rows) {
    const std::string flag = value_or_empty(row, 1);
    const bool unique = flag == "t" || flag == "true" || flag == "TRUE";
    add_index_row(indexes, value_or_empty(row, 0), unique, value_or_empty(row, 2));
  }
  return indexes;
}

Result<std::string> table_definition(const PostgresHandle& handle, std::string_view table) {
  auto columns = list_columns(handle, table);
  if (!columns) return fail(std::move(columns.error()));
  std::string lines;
  for (const auto& c : *columns) {
    if (!lines.empty()) lines += ",\n";
    lines += "    " + quote_ident(Engine::Postgres, c.name) + " " + c.data_type;
    if (!c.nullable) lines += " NOT NULL";
    if (c.key == "PRI") lines += " PRIMARY KEY";
  }
  return "CREATE TABLE " + quote_ident(Engine::Postgres, table) + " (\n" + lines + "\n);";
}

}  // namespace pelto::zuvdb
