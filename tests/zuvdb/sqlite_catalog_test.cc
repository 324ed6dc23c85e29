/*
 * Runs the catalogue and row-editing functions against real SQLite files and compares whole
 * results, error texts included. A database test hands its schema to the fixture, which builds the
 * file and returns an open connection for the functions under test. Tests of writes then read the
 * file back by its path, so they check what was stored as well as what was reported.
 */
#include <gtest/gtest.h>

#include "commands/database_records.h"
#include "ipc/page_form.h"
#include "zuvdb/catalog.h"
#include "zuvdb/connection.h"
#include "zuvdb/printers.h"
#include "zuvdb/test_support.h"
#include "zuvdb/writes.h"

namespace pelto::zuvdb {
namespace {

using testing_support::sqlite_exec;
using testing_support::sqlite_rows;
using testing_support::TempDir;

class SqliteCatalog : public ::testing::Test {
 protected:
  // The schema runs before connect, which refuses a file that does not exist. Failure throws
  // because gtest's ASSERT macros need a function returning void; the exception still fails the
  // test.
  Connection open(const std::string& schema) {
    sqlite_exec(file_, schema);
    ConnectionConfig config;
    config.engine = Engine::Sqlite;
    config.file = file_;
    auto connection = connect(config);
    if (!connection) throw std::runtime_error(connection.error());
    return std::move(*connection);
  }
  // Must stay above file_: members are initialised in declaration order, and file_ is built from
  // dir_.
  TempDir dir_;
  std::string file_ = dir_.file("db.sqlite");
};

TEST_F(SqliteCatalog, EmptyDatabaseGivesEmptyLists) {
  const Connection c = open("");
  EXPECT_EQ(list_tables(c), std::vector<std::string>{});
  EXPECT_EQ(list_foreign_keys(c), std::vector<ForeignKey>{});
  EXPECT_EQ(list_columns(c, "nope"), std::vector<ColumnInfo>{});
  EXPECT_EQ(list_indexes(c, "nope"), std::vector<IndexInfo>{});
  auto ddl = table_definition(c, "nope");
  ASSERT_FALSE(ddl);
  EXPECT_EQ(ddl.error(), "Query returned no rows");
}

TEST_F(SqliteCatalog, TablesSkipInternalNamesInByteOrder) {
  const Connection c = open(
      "CREATE TABLE zeta(a); CREATE TABLE Alpha(a); CREATE TABLE beta(a);"
      "CREATE TABLE SQLiteX(a); CREATE TABLE sqlite(a); CREATE VIEW v AS SELECT 1;"
      "CREATE TABLE s(a); ANALYZE;");  // ANALYZE makes sqlite_stat1
  // 'A' is byte 0x41 and 'b' is 0x62, so upper case sorts first. SQLiteX is dropped but sqlite is
  // kept: the filter ignores case and needs one more character after the word, not necessarily an
  // underscore.
  EXPECT_EQ(list_tables(c), (std::vector<std::string>{"Alpha", "beta", "s", "sqlite", "zeta"}));
}

TEST_F(SqliteCatalog, ForeignKeysInSchemaOrder) {
  const Connection c = open(
      "CREATE TABLE parent(a, b, PRIMARY KEY(a, b));"
      "CREATE TABLE \"odd \"\"name\"(id, p REFERENCES parent);"
      "CREATE TABLE child(x, y, FOREIGN KEY(x, y) REFERENCES parent(a, b));"
      "CREATE TABLE lone(id);");
  // Tables come in creation order, although child would sort first by name. A two-column key gives
  // one record per column pair, and a reference that names no parent column leaves ref_column
  // empty.
  EXPECT_EQ(list_foreign_keys(c), (std::vector<ForeignKey>{
                                      {"odd \"name", "p", "parent", ""},
                                      {"child", "x", "parent", "a"},
                                      {"child", "y", "parent", "b"},
                                  }));
}

TEST_F(SqliteCatalog, ColumnsAndIndexes) {
  const Connection c = open(
      "CREATE TABLE t(a INTEGER NOT NULL, b, c TEXT, d VARCHAR(10) UNIQUE, PRIMARY KEY(b, a));"
      "CREATE INDEX t_c ON t(c, a);"
      "CREATE INDEX t_expr ON t(lower(c));"
      "CREATE UNIQUE INDEX t_mixed ON t(d, lower(c));");
  // b is in the primary key yet nullable, because SQLite allows NULL there unless the column says
  // NOT NULL. UNIQUE alone, as on d, sets no key mark.
  EXPECT_EQ(list_columns(c, "t"), (std::vector<ColumnInfo>{
                                      {"a", "INTEGER", false, "PRI"},
                                      {"b", "", true, "PRI"},
                                      {"c", "TEXT", true, ""},
                                      {"d", "VARCHAR(10)", true, ""},
                                  }));
  // An expression has no column name and is left out, so t_expr has no columns and t_mixed lists d
  // alone. Automatic indexes are numbered as the table text declares them: UNIQUE on d is 1, the
  // primary key is 2, with its columns in key order b, a.
  auto indexes = list_indexes(c, "t");
  ASSERT_TRUE(indexes) << indexes.error();
  // SQLite lists the most recent index first; the automatic ones follow.
  EXPECT_EQ(*indexes, (std::vector<IndexInfo>{
                          {"t_mixed", true, {"d"}},
                          {"t_expr", false, {}},
                          {"t_c", false, {"c", "a"}},
                          {"sqlite_autoindex_t_2", true, {"b", "a"}},
                          {"sqlite_autoindex_t_1", true, {"d"}},
                      }));
}

TEST_F(SqliteCatalog, DefinitionIsTheStoredText) {
  const Connection c = open(
      "CREATE TABLE \"we'ird \"\"t\"\"\"(id INTEGER PRIMARY KEY);"
      "CREATE VIEW v AS SELECT 1;");
  // The name holds both kinds of quote, so the lookup finds it only if they are treated as part of
  // the name.
  EXPECT_EQ(table_definition(c, "we'ird \"t\""),
            std::string("CREATE TABLE \"we'ird \"\"t\"\"\"(id INTEGER PRIMARY KEY)"));
  auto view = table_definition(c, "v");
  ASSERT_FALSE(view);
  EXPECT_EQ(view.error(), "Query returned no rows");
}

TEST_F(SqliteCatalog, JsonForms) {
  EXPECT_EQ(ipc::page_json(std::vector<std::string>{"a", "b\"c"}), R"(["a","b\"c"])");
  EXPECT_EQ(ipc::page_json(std::vector<ForeignKey>{{"t", "c", "r", ""}}),
            R"([{"table":"t","column":"c","ref_table":"r","ref_column":""}])");
  EXPECT_EQ(ipc::page_json(std::vector<ColumnInfo>{{"id", "int", false, "PRI"}}),
            R"([{"name":"id","data_type":"int","nullable":false,"key":"PRI"}])");
  EXPECT_EQ(ipc::page_json(std::vector<IndexInfo>{{"PRIMARY", true, {"a", "b"}}, {"i", false, {}}}),
            R"([{"name":"PRIMARY","unique":true,"columns":["a","b"]},)"
            R"({"name":"i","unique":false,"columns":[]}])");
}

// A NUL byte cuts SQLite's statement text; the cut text is never a shorter
// statement that runs, because the cut always falls inside quotes.
TEST_F(SqliteCatalog, NulBytesFailWithoutChangingAnything) {
  const Connection c =
      open("CREATE TABLE t(id TEXT PRIMARY KEY, v TEXT); INSERT INTO t VALUES ('a', 'x');");
  // The explicit length keeps the bytes after the NUL; built from the literal alone, the string
  // would end at "a".
  const std::string nul("a\0b", 3);
  EXPECT_FALSE(update_cell(c, "t", "v", nul, {{"id", "a"}}));
  EXPECT_FALSE(update_cell(c, "t", "v", "y", {{"id", nul}}));
  // If the text after the NUL ever got outside its quotes, the condition would match the row and
  // delete it.
  EXPECT_FALSE(delete_row(c, "t", {{"id", std::string("a\0' OR 1=1 --", 13)}}));
  EXPECT_FALSE(insert_row(c, nul, {{"id", "q"}}));
  EXPECT_FALSE(list_columns(c, nul));
  // One remaining row rules out the delete and the insert; the unchanged v rules out both updates.
  const auto rows = sqlite_rows(file_, "SELECT id, v FROM t");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1], "x");
}

TEST_F(SqliteCatalog, WritesByCompositeKey) {
  const Connection c = open(
      "CREATE TABLE m(a INTEGER, b TEXT, v TEXT, PRIMARY KEY(a, b));"
      "INSERT INTO m VALUES (1, 'x', 'one'), (1, 'y', 'two'), (2, 'x', 'three');");
  struct Case {
    std::string what;
    std::expected<std::uint64_t, std::string> result;
    std::expected<std::uint64_t, std::string> expected;
  };
  // A braced list is evaluated left to right, so each call sees the rows left by the ones before
  // it, and reordering cases changes the expected counts. The second case sets v of (2, x) to
  // NULL; the later match of v against NULL therefore finds that one row, which an ordinary =
  // comparison would not.
  const Case cases[] = {
      {"update (1,y)", update_cell(c, "m", "v", "TWO", {{"a", "1"}, {"b", "y"}}), 1u},
      {"update to NULL", update_cell(c, "m", "v", std::nullopt, {{"a", "2"}, {"b", "x"}}), 1u},
      {"update no match", update_cell(c, "m", "v", "z", {{"a", "9"}, {"b", "x"}}), 0u},
      {"update by NULL key", update_cell(c, "m", "v", "z", {{"v", std::nullopt}}), 1u},
      {"update no key", update_cell(c, "m", "v", "z", {}),
       std::unexpected("Table has no primary key \u2014 cannot edit safely")},
      {"delete (1,x)", delete_row(c, "m", {{"a", "1"}, {"b", "x"}}), 1u},
      {"delete no key", delete_row(c, "m", {}),
       std::unexpected("Table has no primary key \u2014 cannot delete safely")},
      {"insert", insert_row(c, "m", {{"a", "3"}, {"b", "q"}, {"v", std::nullopt}}), 1u},
      {"insert nothing", insert_row(c, "m", {}), std::unexpected("No columns to insert")},
      {"insert duplicate", insert_row(c, "m", {{"a", "3"}, {"b", "q"}}),
       std::unexpected("UNIQUE constraint failed: m.a, m.b")},
      {"missing column", update_cell(c, "m", "nope", "1", {{"a", "1"}}),
       std::unexpected("no such column: nope")},
  };
  for (const auto& k : cases) EXPECT_EQ(k.result, k.expected) << k.what;
  const auto rows = sqlite_rows(file_, "SELECT a, b, v FROM m ORDER BY a, b");
  using R = std::vector<std::optional<std::string>>;
  EXPECT_EQ(rows, (std::vector<R>{{"1", "y", "TWO"}, {"2", "x", "z"}, {"3", "q", std::nullopt}}));
}

// SQLite lets a primary key that is not an INTEGER PRIMARY KEY hold NULL in
// several rows: a key that matches more than one row changes none of them.
TEST_F(SqliteCatalog, KeyMatchingSeveralRowsChangesNothing) {
  const Connection c = open(
      "CREATE TABLE t(code TEXT PRIMARY KEY, v TEXT);"
      "INSERT INTO t VALUES (NULL, 'a'), (NULL, 'b'), ('x', 'c');");
  struct Case {
    std::string what;
    std::expected<std::uint64_t, std::string> result;
    std::expected<std::uint64_t, std::string> expected;
  };
  // The refused calls come first, so the single-row update after them also shows that a refusal
  // leaves the connection usable.
  const Case cases[] = {
      {"update", update_cell(c, "t", "v", "z", {{"code", std::nullopt}}),
       std::unexpected("Key matches 2 rows \u2014 nothing was changed")},
      {"delete", delete_row(c, "t", {{"code", std::nullopt}}),
       std::unexpected("Key matches 2 rows \u2014 nothing was changed")},
      {"update one", update_cell(c, "t", "v", "C", {{"code", "x"}}), 1u},
      {"missing table", update_cell(c, "nope", "v", "C", {{"code", "x"}}),
       std::unexpected("no such table: nope")},
  };
  for (const auto& k : cases) EXPECT_EQ(k.result, k.expected) << k.what;
  using R = std::vector<std::optional<std::string>>;
  EXPECT_EQ(sqlite_rows(file_, "SELECT code, v FROM t ORDER BY rowid"),
            (std::vector<R>{{std::nullopt, "a"}, {std::nullopt, "b"}, {"x", "C"}}));
}

}  // namespace
}  // namespace pelto::zuvdb
