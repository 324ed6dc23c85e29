#pragma once

// One blocking HTTP POST through libcurl with a fresh handle: no proxy from
// the environment, no redirects followed, gzip bodies decoded, the body read
// up to a limit.

#include <cstddef>
#include <expected>
#include <string>
#include <utility>
#include <vector>

namespace pelto::zuvdb {

struct HttpPost {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // name, value
  std::string body;
};

struct HttpReply {
  long status = 0;
  std::string body;           // decoded; complete only when `body_error` is empty
  std::string body_error;     // reading the body failed: why
  bool body_too_big = false;  // the body went past the limit
};

// A failure before any reply (refused, name not found, bad URL, a header
// value that cannot be sent, a redirect) is the error, worded
// "{url}: {kind}: {detail}". A reply whose body could not be read comes back
// with `body_error` set.
std::expected<HttpReply, std::string> http_post(const HttpPost& request, std::size_t body_limit);

// `text` as a URL query value: everything but A-Z a-z 0-9 - . _ ~ as %XX.
std::string percent_encode(std::string_view text);

}  // namespace pelto::zuvdb
