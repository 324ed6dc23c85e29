#pragma once

// libcurl as the ClickHouse engine and the updater use it, opened on first
// use (os/shared_library.h): the program does not load it, nor the TLS
// libraries it pulls in, before a transfer is made.

#include <curl/curl.h>

#include <expected>
#include <memory>
#include <string>

#include "os/shared_library.h"

// clang-format off
#define PELTO_LIBCURL_FUNCTIONS(X) \
  X(curl_easy_cleanup) \
  X(curl_easy_getinfo) \
  X(curl_easy_init) \
  X(curl_easy_perform) \
  X(curl_easy_setopt) \
  X(curl_easy_strerror) \
  X(curl_global_init) \
  X(curl_slist_append) \
  X(curl_slist_free_all)
// clang-format on

namespace pelto::os {

struct LibcurlApi {
  static constexpr const char* kSoname = PELTO_LIBCURL_SONAME;
  PELTO_LIBCURL_FUNCTIONS(PELTO_CLIENT_FUNCTION_POINTER)
  template <class Visit>
  void visit_all(Visit visit) {
    PELTO_LIBCURL_FUNCTIONS(PELTO_CLIENT_FUNCTION_VISIT)
  }
};

// libcurl, opened and initialised once per process; the loader's text when
// it cannot be opened. Safe from any thread.
const std::expected<LibcurlApi, std::string>& libcurl();

// An easy handle, cleaned up when dropped. Only once libcurl() has opened.
struct CurlEasyCleanup {
  void operator()(CURL* curl) const;
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyCleanup>;

}  // namespace pelto::os
