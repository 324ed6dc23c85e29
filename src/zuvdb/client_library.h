#pragma once

// The engines' client libraries (MariaDB Connector/C, libpq, libcurl) are
// opened when an engine first needs one, not when the process starts. With
// what they pull in (OpenSSL, GnuTLS, Kerberos, LDAP and more) they are most
// of what a process spends before main; a process that never connects, or
// connects only to SQLite, does not pay for them.
//
// A library is described by a struct of function pointers, one per function
// used, each named as the library names it, with
//   static constexpr const char* kSoname;                // the library's file
//   template <class Visit> void visit_all(Visit visit);  // visit(name, pointer&)
// PELTO_CLIENT_FUNCTION_POINTER and PELTO_CLIENT_FUNCTION_VISIT build both
// from one list of function names (see mariadb_api.h).

#include <string>
#include <type_traits>

#include "zuvdb/result.h"

namespace pelto::zuvdb::client_library {

// dlopen: the handle, or the loader's error text.
Result<void*> open(const char* soname);
// dlsym: the function's address, or the loader's error text.
Result<void*> find(void* handle, const char* name);

// Opens the library and looks up every function once per process; later calls
// give the same outcome. Safe from any thread.
template <class Api>
const Result<Api>& load() {
  static const Result<Api> api = []() -> Result<Api> {
    auto handle = open(Api::kSoname);
    if (!handle) return fail(std::move(handle.error()));
    Api functions;
    std::string error;
    functions.visit_all([&](const char* name, auto& pointer) {
      if (!error.empty()) return;
      auto address = find(*handle, name);
      if (!address) {
        error = std::move(address.error());
        return;
      }
      pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(*address);
    });
    if (!error.empty()) return fail(std::move(error));
    return functions;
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

#define PELTO_CLIENT_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
#define PELTO_CLIENT_FUNCTION_VISIT(name) visit(#name, name);
