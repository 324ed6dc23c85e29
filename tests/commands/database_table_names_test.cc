// A table chosen from the list is the one its rows are read from, its
// columns described from and its cells written to, on the PostgreSQL and
// MariaDB test servers. Each choice runs the query text the page puts into
// its editor for the listed name, then edits the row it showed; the server
// reads every table back under its schema-qualified name.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands/database_commands.h"
#include "db_site.h"
#include "zuvdb/mysql_support.h"
#include "zuvdb/postgres_support.h"

namespace pelto::commands {
namespace {

using nlohmann::json;

struct Choice {
  std::string listed;      // the name as db_tables gives it
  std::string page_query;  // what the page runs for it
  std::vector<std::string> columns;
};

// Every table holds one row, (1, its own qualified name), in `v`; the page's
// choice of it shows that row under the described columns, and its edit
// writes "edited {listed}" into the row it showed.
void choose_and_edit(const Site& site, const Choice& c) {
  SCOPED_TRACE(c.listed);
  const auto& r = site.registry();
  json described;
  for (const auto& column : site.ok(db_columns(r, "shop", c.listed))) {
    described.push_back(column["name"]);
  }
  EXPECT_EQ(described, json(c.columns));
  const auto shown = site.ok(db_query(r, "shop", c.page_query));
  EXPECT_EQ(shown["columns"], json(c.columns));
  ASSERT_EQ(shown["rows"].size(), 1u);
  EXPECT_EQ(shown["rows"][0][0], "1");
  EXPECT_EQ(db_update_cell(r, "shop", c.listed, "v", "edited " + c.listed, {{"id", "1"}}), "1");
}

class TableNamesPostgres : public testing_support::PostgresTest {
 protected:
  std::string value_of(const std::string& qualified) {
    const auto rows = run("SELECT v FROM " + qualified).rows;
    return rows.size() == 1 && rows[0].size() == 1 ? rows[0][0].value_or("NULL") : "?";
  }
};

// `stocks` beside `"Stocks"`, a blank, a reserved word; `orders` in both
// schemas of the search path, `only_extra` in the second alone, and `hidden`
// in a schema outside it.
TEST_F(TableNamesPostgres, EachListedTableIsTheOneReadDescribedAndWritten) {
  run("CREATE SCHEMA extra");
  run("CREATE SCHEMA archive");
  run("CREATE TABLE stocks(id int PRIMARY KEY, v text)");
  run("CREATE TABLE \"Stocks\"(id int PRIMARY KEY, v text, \"Ticker\" text)");
  run("CREATE TABLE \"my table\"(id int PRIMARY KEY, v text, blank int)");
  run("CREATE TABLE \"order\"(id int PRIMARY KEY, v text, placed date)");
  run("CREATE TABLE orders(id int PRIMARY KEY, v text, stock int REFERENCES stocks(id))");
  run("CREATE TABLE extra.orders(id int PRIMARY KEY, v text, shadowed int REFERENCES "
      "\"Stocks\"(id))");
  run("CREATE TABLE extra.only_extra(id int PRIMARY KEY, v text)");
  run("CREATE TABLE archive.hidden(id int PRIMARY KEY, v text)");
  const std::vector<std::string> tables = {
      "public.stocks", "public.\"Stocks\"", "public.\"my table\"", "public.\"order\"",
      "public.orders", "extra.orders",      "extra.only_extra",    "archive.hidden"};
  for (const auto& t : tables) run("INSERT INTO " + t + " VALUES (1, '" + t + "')");
  admin("ALTER DATABASE " + database_ + " SET search_path = public, extra");
  const Site site("pgsql", config());

  EXPECT_EQ(site.ok(db_tables(site.registry(), "shop")),
            json({"Stocks", "my table", "only_extra", "order", "orders", "stocks"}));
  const std::vector<Choice> choices = {
      {"stocks", "select * from stocks limit 500", {"id", "v"}},
      {"Stocks", "select * from \"Stocks\" limit 500", {"id", "v", "Ticker"}},
      {"my table", "select * from \"my table\" limit 500", {"id", "v", "blank"}},
      {"order", "select * from \"order\" limit 500", {"id", "v", "placed"}},
      {"orders", "select * from orders limit 500", {"id", "v", "stock"}},
      {"only_extra", "select * from only_extra limit 500", {"id", "v"}},
  };
  for (const auto& c : choices) choose_and_edit(site, c);
  // The schema of orders shows its own foreign key, not the shadowed one's.
  EXPECT_EQ(site.ok(db_foreign_keys(site.registry(), "shop")),
            json::parse(R"([{"table":"orders","column":"stock","ref_table":"stocks",)"
                        R"("ref_column":"id"}])"));

  EXPECT_EQ(value_of("public.stocks"), "edited stocks");
  EXPECT_EQ(value_of("public.\"Stocks\""), "edited Stocks");
  EXPECT_EQ(value_of("public.\"my table\""), "edited my table");
  EXPECT_EQ(value_of("public.\"order\""), "edited order");
  EXPECT_EQ(value_of("public.orders"), "edited orders");
  EXPECT_EQ(value_of("extra.orders"), "extra.orders");
  EXPECT_EQ(value_of("extra.only_extra"), "edited only_extra");
  EXPECT_EQ(value_of("archive.hidden"), "archive.hidden");
}

class TableNamesMysql : public testing_support::MysqlTest {
 protected:
  std::string value_of(const std::string& table) {
    const auto rows = run("SELECT v FROM `" + database_ + "`." + table).rows;
    return rows.size() == 1 && rows[0].size() == 1 ? rows[0][0].value_or("NULL") : "?";
  }
};

TEST_F(TableNamesMysql, EachListedTableIsTheOneReadDescribedAndWritten) {
  ASSERT_EQ(run("SELECT @@lower_case_table_names").rows, (std::vector<zuvdb::Row>{{"0"}}));
  run("CREATE TABLE stocks(id INT PRIMARY KEY, v TEXT)");
  run("CREATE TABLE Stocks(id INT PRIMARY KEY, v TEXT, Ticker TEXT)");
  run("CREATE TABLE `my table`(id INT PRIMARY KEY, v TEXT, blank INT)");
  run("CREATE TABLE `order`(id INT PRIMARY KEY, v TEXT, placed DATE)");
  for (const std::string t : {"stocks", "Stocks", "`my table`", "`order`"}) {
    run("INSERT INTO " + t + " (id, v) VALUES (1, 'old')");
  }
  const Site site("mariadb", config());

  EXPECT_EQ(site.ok(db_tables(site.registry(), "shop")),
            json({"Stocks", "my table", "order", "stocks"}));
  const std::vector<Choice> choices = {
      {"stocks", "select * from stocks limit 500", {"id", "v"}},
      {"Stocks", "select * from Stocks limit 500", {"id", "v", "Ticker"}},
      {"my table", "select * from `my table` limit 500", {"id", "v", "blank"}},
      {"order", "select * from `order` limit 500", {"id", "v", "placed"}},
  };
  for (const auto& c : choices) choose_and_edit(site, c);

  EXPECT_EQ(value_of("stocks"), "edited stocks");
  EXPECT_EQ(value_of("Stocks"), "edited Stocks");
  EXPECT_EQ(value_of("`my table`"), "edited my table");
  EXPECT_EQ(value_of("`order`"), "edited order");
}

// A BINARY(16) key reaches the page as text: bytes that are not UTF-8 arrive
// as U+FFFD, and that text addresses no row, so the page refuses to edit it;
// a key whose bytes are text comes back whole and addresses its row.
TEST_F(TableNamesMysql, BinaryKeyAddressesItsRowOnlyWhenItArrivedAsText) {
  run("CREATE TABLE tokens(id BINARY(16) PRIMARY KEY, v TEXT)");
  run("INSERT INTO tokens VALUES (UNHEX('00FF9A10C3280000000000000000AB01'), 'old'), "
      "('ab-12', 'old')");
  const Site site("mariadb", config());
  const auto& r = site.registry();
  const auto shown = site.ok(db_query(r, "shop", "select * from tokens limit 500"));
  ASSERT_EQ(shown["rows"].size(), 2u);
  const std::string replaced = "\xEF\xBF\xBD";
  const std::string bytes = shown["rows"][0][0];
  const std::string text = shown["rows"][1][0];
  ASSERT_NE(bytes.find(replaced), std::string::npos) << bytes;
  EXPECT_EQ(text, std::string("ab-12") + std::string(11, '\0'));

  EXPECT_EQ(db_update_cell(r, "shop", "tokens", "v", "new", {{"id", bytes}}), "0");
  EXPECT_EQ(db_update_cell(r, "shop", "tokens", "v", "new", {{"id", text}}), "1");
  EXPECT_EQ(run("SELECT HEX(id), v FROM tokens ORDER BY id").rows,
            (std::vector<zuvdb::Row>{{"00FF9A10C3280000000000000000AB01", "old"},
                                     {"61622D31320000000000000000000000", "new"}}));
}

}  // namespace
}  // namespace pelto::commands
