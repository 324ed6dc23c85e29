#pragma once

// One blocking HTTP POST through libcurl with a fresh handle: no proxy from
// the environment, no redirects followed, gzip bodies decoded, the body read
// up to a limit.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zuvdb/result.h"

namespace pelto::zuvdb {

struct HttpPost {
  std::string url;  // as failures name it
  // Query settings sent after `url`'s own ("a=1&b=2"), left out of failures.
  std::string url_settings;
  std::vector<std::pair<std::string, std::string>> headers;  // name, value
  std::string body;
};

struct HttpReply {
  long status = 0;
  std::string body;           // decoded; complete only when `body_error` is empty
  std::string body_error;     // reading the body failed: why
  bool body_too_big = false;  // the body went past the limit
};

// Takes the decoded body of a successful (2xx) reply piece by piece as it
// arrives, in place of `HttpReply::body`. Returning false says that nothing
// more is needed: the transfer ends there and the reply counts as read.
using BodyReader = std::function<bool(std::string_view piece)>;

// A failure before any reply (refused, name not found, bad URL, a header
// value that cannot be sent, a redirect) is the error, worded
// "{url}: {kind}: {detail}". A reply whose body could not be read comes back
// with `body_error` set. At most `body_limit` bytes of the body are taken,
// by `reader` or into `body`; a body that goes on past them is too big.
Result<HttpReply> http_post(const HttpPost& request, std::size_t body_limit,
                            const BodyReader& reader = {});

// `text` as a URL query value: everything but A-Z a-z 0-9 - . _ ~ as %XX.
std::string percent_encode(std::string_view text);

}  // namespace pelto::zuvdb
