// The server engines' client libraries are opened by the engine that needs
// them, on its first connection, and not before; a library or function that
// cannot be found fails the load with the loader's text.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <ostream>
#include <string>

#include "os/libcurl_api.h"
#include "zuvdb/connection.h"
#include "zuvdb/libpq_api.h"
#include "zuvdb/mariadb_api.h"
#include "zuvdb/query.h"
#include "zuvdb/test_support.h"

namespace pelto::zuvdb {
namespace {

// RTLD_NOLOAD makes dlopen return a handle only for a library already in the process, so asking
// never loads it. A successful probe still takes a reference, and without the dlclose the probe
// itself would keep the library open.
bool is_open(const char* soname) {
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  ::dlclose(handle);
  return true;
}

struct EngineLibrary {
  Engine engine;
  const char* soname;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Parameters then print as an engine name.
void PrintTo(const EngineLibrary& library, std::ostream* out) {
  *out << engine_name(library.engine);
}

// kOpenAtStart and the loop that reads it pair entries by index, so a new engine needs an entry in
// both arrays, in the same position. This array must also stay above kOpenAtStart, whose
// initializer reads it.
const std::array<EngineLibrary, 3> kEngineLibraries = {{
    {Engine::Mysql, MariadbApi::kSoname},
    {Engine::Postgres, LibpqApi::kSoname},
    {Engine::ClickHouse, os::LibcurlApi::kSoname},
}};

// Taken before main, before any test has run.
const std::array<bool, 3> kOpenAtStart = {is_open(kEngineLibraries[0].soname),
                                          is_open(kEngineLibraries[1].soname),
                                          is_open(kEngineLibraries[2].soname)};

// Declared first: in a run of the whole binary it comes before any engine
// has connected.
TEST(ClientLibrary, NoneIsOpenAtStartNorForSqlite) {
  testing_support::TempDir dir;
  ConnectionConfig config;
  config.engine = Engine::Sqlite;
  config.file = dir.file("app.sqlite");
  testing_support::sqlite_exec(config.file, "CREATE TABLE t(a INTEGER)");
  auto connection = connect(config);
  ASSERT_TRUE(connection) << connection.error();
  // A whole connection and query, not just a connect, so that the check below covers all SQLite
  // does here.
  ASSERT_TRUE(run_query(*connection, "SELECT * FROM t", 500));
  for (std::size_t i = 0; i < kEngineLibraries.size(); ++i) {
    // The two checks separate the causes: the first fails if a library was already open at
    // startup, the second alone if the SQLite work above opened it.
    EXPECT_FALSE(kOpenAtStart[i]) << kEngineLibraries[i].soname;
    EXPECT_FALSE(is_open(kEngineLibraries[i].soname)) << kEngineLibraries[i].soname;
  }
}

class EngineOpensItsLibrary : public ::testing::TestWithParam<EngineLibrary> {};

TEST_P(EngineOpensItsLibrary, OnItsFirstConnection) {
  ConnectionConfig config;
  config.engine = GetParam().engine;
  config.host = "127.0.0.1";
  config.port = 1;  // nothing listens there: the attempt fails after the library is open
  config.user = "nobody";
  const auto connection = connect(config);
  ASSERT_FALSE(connection);
  // The attempt must fail at connecting, not at loading. This is the start of the load error that
  // FailuresCarryTheLoaderText expects, so its absence shows the library was found.
  EXPECT_EQ(connection.error().find("could not load"), std::string::npos) << connection.error();
  EXPECT_TRUE(is_open(GetParam().soname));
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineOpensItsLibrary, ::testing::ValuesIn(kEngineLibraries),
                         [](const auto& test) {
                           return std::string(engine_name(test.param.engine));
                         });

// Every listed function is the library's own, under its own name.
template <class Api>
void expect_library_functions() {
  const auto& api = client_library::load<Api>();
  ASSERT_TRUE(api) << api.error();
  // Since load has just succeeded, RTLD_NOLOAD must find the library open; the handle makes dlsym
  // search that library and its dependencies rather than the whole process.
  void* handle = ::dlopen(Api::kSoname, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  // visit_all is not const and the loaded table is reached through a const reference, so a copy is
  // visited.
  Api copy = *api;
  int count = 0;
  copy.visit_all([&](const char* name, auto pointer) {
    ++count;
    EXPECT_EQ(reinterpret_cast<void*>(pointer), ::dlsym(handle, name)) << name;
  });
  // Without this, an Api whose visit_all visits nothing would pass with no pointer compared.
  EXPECT_GT(count, 0);
  ::dlclose(handle);
}

TEST(ClientLibrary, PointersAreTheNamedFunctions) {
  expect_library_functions<MariadbApi>();
  expect_library_functions<LibpqApi>();
  expect_library_functions<os::LibcurlApi>();
}

// The smallest table load accepts here: a soname, function pointers, and a visit_all that pairs
// each pointer with its symbol name.
struct SqliteVersion {
  static constexpr const char* kSoname = "libsqlite3.so.0";
  int (*version)() = nullptr;
  template <class Visit>
  void visit_all(Visit visit) {
    visit("sqlite3_libversion_number", version);
  }
};

struct MissingFunction {
  static constexpr const char* kSoname = "libsqlite3.so.0";
  int (*version)() = nullptr;
  int (*missing)() = nullptr;
  template <class Visit>
  void visit_all(Visit visit) {
    // This symbol exists, so the load fails on the second name alone: one missing function is
    // enough to refuse the whole table.
    visit("sqlite3_libversion_number", version);
    visit("pelto_no_such_function", missing);
  }
};

struct MissingLibrary {
  static constexpr const char* kSoname = "libpelto-no-such-library.so.7";
  int (*version)() = nullptr;
  template <class Visit>
  void visit_all(Visit visit) {
    visit("sqlite3_libversion_number", version);
  }
};

TEST(ClientLibrary, LoadsAndCalls) {
  const auto& api = client_library::load<SqliteVersion>();
  ASSERT_TRUE(api) << api.error();
  EXPECT_EQ(api->version(), sqlite3_libversion_number());
  // Addresses are compared, not contents: loaded must hand out the very table inside load's
  // result, not a copy.
  EXPECT_EQ(&client_library::loaded<SqliteVersion>(), &*api);
}

TEST(ClientLibrary, FailuresCarryTheLoaderText) {
  const auto& no_library = client_library::load<MissingLibrary>();
  ASSERT_FALSE(no_library);
  EXPECT_EQ(no_library.error(),
            "could not load the database client library: libpelto-no-such-library.so.7: cannot "
            "open shared object file: No such file or directory");
  const auto& no_function = client_library::load<MissingFunction>();
  ASSERT_FALSE(no_function);
  // Only the start and end are compared, because the loader may put the directory where it found
  // the library between them.
  EXPECT_TRUE(no_function.error().starts_with("could not load the database client library: "))
      << no_function.error();
  EXPECT_TRUE(
      no_function.error().ends_with("libsqlite3.so.0: undefined symbol: pelto_no_such_function"))
      << no_function.error();
  // The outcome is kept: the second call is the first one's.
  EXPECT_EQ(&client_library::load<MissingLibrary>(), &no_library);
}

}  // namespace
}  // namespace pelto::zuvdb
