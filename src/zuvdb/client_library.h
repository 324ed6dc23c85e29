#pragma once

// The server engines' client libraries (MariaDB Connector/C, libpq, and
// libcurl for ClickHouse) are opened when an engine first needs one, not when
// the process starts (os/shared_library.h): a process that never connects,
// or connects only to SQLite, does not pay for them.

#include <string>

#include "os/shared_library.h"
#include "zuvdb/result.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb::client_library {

// os::shared_library::load, its failure worded as the engines' own: "could not
// load the database client library: {loader's text}". Once per process.
template <class Api>
const Result<Api>& load() {
  static const Result<Api> api = []() -> Result<Api> {
    const auto& opened = os::shared_library::load<Api>();
    if (!opened) return fail(texts::client_library_not_loaded(opened.error()));
    return *opened;
  }();
  return api;
}

// The library, for code that runs only once load<Api>() has succeeded (on a
// connection opened through it). Calling it before is a programming error.
template <class Api>
const Api& loaded() {
  return load<Api>().value();
}

}  // namespace pelto::zuvdb::client_library
