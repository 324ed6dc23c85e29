#pragma once

// Shared libraries opened when first needed rather than when the process
// starts. With what they pull in (OpenSSL, GnuTLS, Kerberos, LDAP and more)
// the client libraries of the database engines and of HTTP are most of what
// a process spends before main; a process that never uses one does not pay
// for it.
//
// A library is described by a struct of function pointers, one per function
// used, each named as the library names it, with
//   static constexpr const char* kSoname;                // the library's file
//   template <class Visit> void visit_all(Visit visit);  // visit(name, pointer&)
// PELTO_CLIENT_FUNCTION_POINTER and PELTO_CLIENT_FUNCTION_VISIT build both
// from one list of function names (see os/libcurl_api.h).

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

namespace pelto::os::shared_library {

// dlopen: the handle, or the loader's error text.
std::expected<void*, std::string> open(const char* soname);
// dlsym: the function's address, or the loader's error text.
std::expected<void*, std::string> find(void* handle, const char* name);

// Opens the library and looks up every function once per process; later calls
// give the same outcome, the loader's text when it failed. Safe from any
// thread.
template <class Api>
const std::expected<Api, std::string>& load() {
  static const std::expected<Api, std::string> api = []() -> std::expected<Api, std::string> {
    auto handle = open(Api::kSoname);
    if (!handle) return std::unexpected(std::move(handle.error()));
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
    if (!error.empty()) return std::unexpected(std::move(error));
    return functions;
  }();
  return api;
}

}  // namespace pelto::os::shared_library

#define PELTO_CLIENT_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
#define PELTO_CLIENT_FUNCTION_VISIT(name) visit(#name, name);
