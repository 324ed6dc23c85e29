/*
 * Opens libcurl through the shared loader and runs its global set-up once, before a caller
 * receives the function table.
 */
#include "os/libcurl_api.h"

#include <mutex>

namespace pelto::os {

const std::expected<LibcurlApi, std::string>& libcurl() {
  static std::once_flag once;
  const auto& api = shared_library::load<LibcurlApi>();
  if (api) std::call_once(once, [&api] { api->curl_global_init(CURL_GLOBAL_DEFAULT); });
  return api;
}

void CurlEasyCleanup::operator()(CURL* curl) const {
  libcurl().value().curl_easy_cleanup(curl);
}

}  // namespace pelto::os
