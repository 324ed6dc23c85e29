/*
 * Gives a test its own SQLite database path in a temporary folder. Queries go through the library,
 * while setup touches the file directly.
 */
#pragma once

// A fresh SQLite file for each test, with the server fixtures' open() and
// run() (server_test.h).

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "zuvdb/config.h"
#include "zuvdb/connection.h"
#include "zuvdb/query.h"
#include "zuvdb/test_support.h"

namespace pelto::testing_support {

class SqliteFile : public ::testing::Test {
 protected:
  void SetUp() override { sqlite_exec(file_, ""); }
  zuvdb::Connection open() {
    zuvdb::ConnectionConfig config;
    config.engine = zuvdb::Engine::Sqlite;
    config.file = file_;
    auto c = zuvdb::connect(config);
    if (!c) throw std::runtime_error(c.error());
    return std::move(*c);
  }
  // Connects anew on each call. A failed query marks the test failed but returns a default result,
  // so the test continues.
  zuvdb::QueryResult run(const std::string& sql, std::uint64_t cap = 100000) {
    auto r = zuvdb::run_query(open(), sql, cap);
    if (!r) ADD_FAILURE() << r.error() << "\n" << sql;
    return r.value_or(zuvdb::QueryResult{});
  }

  // Must stay before file_, whose initializer calls it.
  TempDir dir_;
  std::string file_ = dir_.file("db.sqlite");
};

}  // namespace pelto::testing_support
