#pragma once

// libcurl as the ClickHouse engine uses it, opened on first use
// (client_library.h).

#include <curl/curl.h>

#include "zuvdb/client_library.h"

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

namespace pelto::zuvdb {

struct LibcurlApi {
  static constexpr const char* kSoname = PELTO_LIBCURL_SONAME;
  PELTO_LIBCURL_FUNCTIONS(PELTO_CLIENT_FUNCTION_POINTER)
  template <class Visit>
  void visit_all(Visit visit) {
    PELTO_LIBCURL_FUNCTIONS(PELTO_CLIENT_FUNCTION_VISIT)
  }
};

}  // namespace pelto::zuvdb
