/*
 * Decides by prefix and equality tests on URI strings, without parsing them, who may call and what
 * may load.
 */
#include "shell/origin.h"

namespace pelto::shell {

bool is_own_origin(std::string_view uri) {
  if (!uri.starts_with(kOrigin)) return false;
  const std::string_view rest = uri.substr(kOrigin.size());
  // The host must end here, so a rest such as ":80/" or ".example/" is refused.
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool sender_allowed(std::string_view page_uri, bool main_frame) {
  return main_frame && is_own_origin(page_uri);
}

bool navigation_allowed(std::string_view uri, bool loading_page) {
  if (is_own_origin(uri)) return loading_page;
  return uri == "about:blank" || uri == "about:srcdoc";
}

bool main_frame_may_show(std::string_view uri) {
  return is_own_origin(uri);
}

}  // namespace pelto::shell
