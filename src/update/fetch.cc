#include "update/fetch.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <deque>
#include <memory>

#include "os/libcurl_api.h"
#include "update/texts.h"

namespace pelto::update {
namespace {

// Everything below but opening the library runs once it is open.
const os::LibcurlApi& libcurl() {
  return os::libcurl().value();
}

constexpr long kMaxRedirects = 5;
constexpr long kConnectTimeoutSecs = 30;
// A transfer slower than one byte a second for a minute is given up.
constexpr long kStallSecs = 60;

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How many bytes had come in by each moment the transfer was looked at, kept
// as far back as the pace's window reaches.
class Received {
 public:
  explicit Received(Clock::time_point began) { seen_.push_back({began, 0}); }

  void add(std::uint64_t n) { total_ += n; }
  std::uint64_t total() const { return total_; }

  // Notes the total at `now`. Moments closer together than a tenth of a
  // second are one, so that the record stays short however often it is asked.
  void note(Clock::time_point now) {
    if (seen_.size() >= 2 && now - seen_[seen_.size() - 2].at < milliseconds(100)) {
      seen_.back() = {now, total_};
    } else {
      seen_.push_back({now, total_});
    }
  }

  // The bytes that came in since `from` (at least: those since the last moment
  // noted at or before it); moments before that are dropped.
  std::uint64_t since(Clock::time_point from) {
    while (seen_.size() >= 2 && seen_[1].at <= from) seen_.pop_front();
    return total_ - seen_.front().total;
  }

 private:
  struct Seen {
    Clock::time_point at;
    std::uint64_t total;
  };
  std::deque<Seen> seen_;
  std::uint64_t total_ = 0;
};

struct Transfer {
  CURL* curl = nullptr;
  const FetchOptions* options = nullptr;
  std::string body;
  Clock::time_point began = Clock::now();
  // Every byte, the bodies of redirects included.
  Received received{began};
  bool started = false;
  bool too_large = false;
  // Set when the transfer fell behind the pace over the last `slow_span`.
  bool too_slow = false;
  std::chrono::seconds slow_span{0};
};

bool is_redirect(long status) {
  return status >= 300 && status < 400;
}

void start(Transfer& t) {
  if (t.started) return;
  t.started = true;
  curl_off_t length = -1;
  libcurl().curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (t.options->on_start) {
    t.options->on_start(length >= 0
                            ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                            : std::nullopt);
  }
}

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t.received.total() + n > t.options->max_bytes) {
    t.too_large = true;
    return 0;  // ends the transfer
  }
  t.received.add(n);
  long status = 0;
  libcurl().curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  if (is_redirect(status)) return n;  // a redirect's own body, counted and dropped
  start(t);
  t.body.append(data, n);
  if (t.options->on_chunk && n > 0) t.options->on_chunk(n);
  return n;
}

// Called by libcurl while the transfer runs, at least about once a second
// even when nothing arrives; a non-zero answer ends the transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  const MinimumPace& pace = t.options->pace;
  const auto now = Clock::now();
  t.received.note(now);
  if (now - t.began < pace.grace) return 0;
  const Clock::time_point from = std::max(t.began, now - pace.window);
  const auto span = std::chrono::duration_cast<milliseconds>(now - from);
  const auto wanted = pace.bytes_per_second * static_cast<std::uint64_t>(span.count()) / 1000;
  t.too_slow = t.received.since(from) < wanted;
  t.slow_span = std::chrono::duration_cast<std::chrono::seconds>(span);
  return t.too_slow ? 1 : 0;
}

}  // namespace

bool is_https_url(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() <= kScheme.size()) return false;
  return std::equal(kScheme.begin(), kScheme.end(), url.begin(), [](char a, char b) {
    return a == std::tolower(static_cast<unsigned char>(b));
  });
}

std::expected<std::string, std::string> fetch_https(std::string_view url,
                                                    const FetchOptions& options) {
  if (!is_https_url(url)) return std::unexpected(texts::not_https(url));
  // libcurl is opened with the first transfer, not when the program starts.
  const auto& opened = os::libcurl();
  if (!opened) return std::unexpected(texts::download_failed(url, opened.error()));
  const os::LibcurlApi& api = *opened;

  Transfer t;
  t.options = &options;
  t.curl = api.curl_easy_init();
  if (t.curl == nullptr)
    return std::unexpected(texts::download_failed(url, texts::kLibcurlDidNotStart));
  const os::CurlEasy owner(t.curl);
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = t.curl;
  api.curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  api.curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  // Redirects are followed here, one at a time, so that each target is checked.
  api.curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  api.curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  api.curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.ca_file.empty()) api.curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str());
  api.curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  api.curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  api.curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSecs);
  api.curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  api.curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStallSecs);
  api.curl_easy_setopt(c, CURLOPT_USERAGENT, "pelto-gui updater");
  api.curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
  api.curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
  api.curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  api.curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  api.curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  api.curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);

  std::string current(url);
  for (long redirects = 0;; ++redirects) {
    api.curl_easy_setopt(c, CURLOPT_URL, current.c_str());
    const auto proxy = options.proxy_for ? options.proxy_for(current) : std::nullopt;
    api.curl_easy_setopt(c, CURLOPT_PROXY, proxy ? proxy->c_str() : nullptr);
    error[0] = '\0';
    const CURLcode rc = api.curl_easy_perform(c);
    long status = 0;
    api.curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (t.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
      if (is_redirect(status))
        return std::unexpected(texts::download_failed(url, texts::kRedirectTooLarge));
      return std::unexpected(options.too_large_error);
    }
    if (t.too_slow) {
      return std::unexpected(texts::download_failed(
          url, texts::too_slow(options.pace.bytes_per_second, t.slow_span.count())));
    }
    if (rc == CURLE_HTTP_RETURNED_ERROR) {
      return std::unexpected(texts::download_failed(url, texts::http_status(status)));
    }
    if (rc != CURLE_OK) {
      return std::unexpected(
          texts::download_failed(url, error[0] != '\0' ? error : api.curl_easy_strerror(rc)));
    }
    if (is_redirect(status)) {
      char* location = nullptr;
      api.curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
      if (location == nullptr)
        return std::unexpected(texts::download_failed(url, texts::http_status(status)));
      if (!is_https_url(location)) return std::unexpected(texts::not_https(location));
      if (redirects == kMaxRedirects) {
        return std::unexpected(texts::download_failed(url, texts::kTooManyRedirects));
      }
      current = location;
      continue;
    }
    start(t);  // an empty body starts and ends at once
    return std::move(t.body);
  }
}

}  // namespace pelto::update
