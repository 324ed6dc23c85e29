#include "zuvdb/clickhouse_http.h"

#include <algorithm>
#include <array>
#include <memory>

#include "os/libcurl_api.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb {
namespace {

using os::LibcurlApi;

// Everything below but opening the library runs once it is open.
const LibcurlApi& libcurl() {
  return os::libcurl().value();
}

struct ListFree {
  void operator()(curl_slist* list) const { libcurl().curl_slist_free_all(list); }
};

// Tab, space and visible ASCII only: anything else (CR and LF above all)
// could end the field and start another.
bool sendable_in_header(std::string_view value) {
  for (const char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (u != '\t' && (u < 0x20 || u > 0x7E)) return false;
  }
  return true;
}

std::string_view failure_kind(CURLcode code) {
  switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "Bad URL";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "Dns Failed";
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
      return "Connection Failed";
    case CURLE_TOO_MANY_REDIRECTS:
      return "Too Many Redirects";
    case CURLE_WEIRD_SERVER_REPLY:
      return "Bad Status";
    default:
      return "Network Error";
  }
}

struct Sink {
  CURL* curl;
  std::string* body;
  const BodyReader* reader;  // may be empty
  std::size_t limit;
  std::size_t taken = 0;
  bool too_big = false;
  bool enough = false;   // the reader asked for nothing more
  std::size_t tail = 0;  // bytes dropped since
};

// Once the reader has what it needs, what the server has still to send is
// read and dropped up to this much: ending a nearly complete reply costs
// the server more than taking its end.
constexpr std::size_t kTailTaken = 256 * 1024;

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  if (sink->enough) {
    sink->tail += n;
    return sink->tail > kTailTaken ? 0 : n;  // 0 ends the transfer
  }
  const std::size_t allowed = std::min(n, sink->limit - sink->taken);
  sink->taken += allowed;
  long status = 0;
  libcurl().curl_easy_getinfo(sink->curl, CURLINFO_RESPONSE_CODE, &status);
  if (*sink->reader && status >= 200 && status < 300) {
    if (allowed > 0 && !(*sink->reader)(std::string_view(data, allowed))) {
      sink->enough = true;
      return n;
    }
  } else {
    sink->body->append(data, allowed);
  }
  if (allowed < n) {
    sink->too_big = true;
    return 0;  // ends the transfer
  }
  return n;
}

}  // namespace

std::string percent_encode(std::string_view text) {
  static constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                       u == '-' || u == '.' || u == '_' || u == '~';
    if (plain) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 0xF]);
    }
  }
  return out;
}

Result<HttpReply> http_post(const HttpPost& request, std::size_t body_limit,
                            const BodyReader& reader) {
  for (const auto& [name, value] : request.headers) {
    if (!sendable_in_header(value)) {
      return fail(texts::http_failure(request.url, "Bad Header", texts::http_bad_header(name)));
    }
  }
  if (request.url.find('\0') != std::string::npos) {
    return fail(texts::http_failure(request.url, "Bad URL", ""));
  }
  const auto& opened = os::libcurl();
  if (!opened) return fail(texts::client_library_not_loaded(opened.error()));
  const LibcurlApi& api = *opened;
  os::CurlEasy curl(api.curl_easy_init());
  if (!curl) return fail(texts::http_failure(request.url, "Network Error", ""));
  CURL* c = curl.get();

  std::unique_ptr<curl_slist, ListFree> headers;
  auto add_header = [&](const std::string& line) {
    curl_slist* grown = api.curl_slist_append(headers.get(), line.c_str());
    if (grown != nullptr) {
      static_cast<void>(headers.release());
      headers.reset(grown);
    }
  };
  for (const auto& [name, value] : request.headers) {
    // "Name;" sends a field with an empty value; "Name:" would drop it.
    add_header(value.empty() ? name + ";" : name + ": " + value);
  }
  add_header("Content-Type:");  // the body is SQL, not a form
  add_header("Expect:");        // send the body at once

  HttpReply reply;
  Sink sink{c, &reply.body, &reader, body_limit};
  std::array<char, CURL_ERROR_SIZE> detail{};
  std::string sent_url = request.url;
  if (!request.url_settings.empty()) {
    sent_url += (sent_url.find('?') == std::string::npos ? "?" : "&") + request.url_settings;
  }
  api.curl_easy_setopt(c, CURLOPT_URL, sent_url.c_str());
  api.curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
  api.curl_easy_setopt(c, CURLOPT_POST, 1L);
  api.curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
  api.curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
  api.curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  api.curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "gzip");
  // Neither the environment's proxy nor a redirect ever gets the credentials.
  api.curl_easy_setopt(c, CURLOPT_PROXY, "");
  api.curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  api.curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  api.curl_easy_setopt(c, CURLOPT_UNRESTRICTED_AUTH, 0L);
  api.curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  api.curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  api.curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail.data());
  api.curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_body);
  api.curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);

  const CURLcode code = api.curl_easy_perform(c);
  api.curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
  std::string text = detail[0] != '\0' ? std::string(detail.data()) : api.curl_easy_strerror(code);
  if (code != CURLE_OK && reply.status == 0) {
    return fail(texts::http_failure(request.url, failure_kind(code), text));
  }
  if (reply.status >= 300 && reply.status < 400) {
    return fail(texts::http_failure(request.url, "Too Many Redirects",
                                    texts::http_redirect_refused(reply.status)));
  }
  if (code != CURLE_OK && !sink.enough) {
    reply.body_too_big = sink.too_big;
    reply.body_error = sink.too_big ? std::string(texts::kClickHouseTooBig) : std::move(text);
  }
  return reply;
}

}  // namespace pelto::zuvdb
