// One HTTPS GET with libcurl: certificates verified, redirects followed only
// to HTTPS, the system's proxy honoured, the body bounded in size and in time.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelto::update {

// The slowest transfer still waited for: once `grace` has passed since the
// fetch began, each last `window` (or all the time since the start, while that
// is shorter) must have brought `bytes_per_second` on average, or the fetch is
// given up. A server that sends fast and then trickles is thus given up as soon
// as one that trickled from the start. Zero bytes a second waits for ever.
struct MinimumPace {
  std::chrono::seconds grace{60};
  std::uint64_t bytes_per_second = 16 * 1024;
  std::chrono::seconds window{60};
};

struct FetchOptions {
  // The bound on every byte received, the bodies of redirects included.
  std::uint64_t max_bytes = 0;
  // The error for a body over `max_bytes`, naming what was fetched.
  std::string too_large_error;
  MinimumPace pace;
  std::string ca_file;  // empty: the system's certificate store
  // The proxy for a URL ("http://host:port", "socks5://…"); without one, or
  // when it gives none, libcurl's own reading of the *_proxy variables holds.
  std::function<std::optional<std::string>(const std::string& url)> proxy_for;
  // Called once when the body starts, with its length when the server gave it.
  std::function<void(std::optional<std::uint64_t>)> on_start;
  // Called for every piece of the body as it arrives.
  std::function<void(std::uint64_t)> on_chunk;
};

bool is_https_url(std::string_view url);

std::expected<std::string, std::string> fetch_https(std::string_view url,
                                                    const FetchOptions& options);

}  // namespace pelto::update
