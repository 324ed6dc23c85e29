/*
 * Turns a request path into the bytes and MIME type of an asset. The path is normalized first,
 * then expanded into three keys that are tried in order, and the first one the table holds is
 * served. The type is worked out from the key that matched, not from the path requested, so
 * "/about" answered by "/about.html" goes out as HTML. The functions keep no state; the table is
 * passed in and only read.
 */
#include "shell/serve.h"

#include <algorithm>
#include <cctype>

#include "json/hex.h"
#include "json/utf8.h"

namespace pelto::shell {
namespace {

// Decodes in one pass, so "%2541" gives "%41" and not "A". An escape that is cut short or has a
// non-hex digit stays as it stands: "100%" and "%zz" come out unchanged.
std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Both digits must lie inside the input: in "%41" the last index is 0 + 2, below the size of
    // 3.
    if (in[i] == '%' && i + 2 < in.size()) {
      const int hi = json::hex_value(in[i + 1]);
      const int lo = json::hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        // Skips the two digits; the loop's own step passes the "%".
        i += 2;
        continue;
      }
    }
    out.push_back(in[i]);
  }
  return out;
}

bool ends_with_ci(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(),
                    s.end() - static_cast<std::ptrdiff_t>(suffix.size()), [](char a, char b) {
                      // tolower is undefined for negative values, which a plain char above 0x7F
                      // can have, hence the casts.
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

bool starts_with_bytes(std::span<const std::uint8_t> body, std::string_view prefix) {
  return body.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), body.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

struct ExtensionType {
  std::string_view extension;
  std::string_view type;
};

// The leading dot keeps the entries apart, as no extension here is the ending of another, so their
// order does not matter.
constexpr ExtensionType kTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".htm", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".ttf", "font/ttf"},
    {".otf", "font/otf"},
    {".wasm", "application/wasm"},
    {".txt", "text/plain; charset=utf-8"},
};

}  // namespace

// The trailing slash is dropped before decoding and the leading one after it, so an encoded "%2F"
// at the end survives while one at the start is removed. "/docs/" gives "docs"; "/" gives
// "index.html".
std::string normalize_request_path(std::string_view uri_path) {
  if (!uri_path.empty() && uri_path.back() == '/') uri_path.remove_suffix(1);
  // Validated after decoding, since escapes such as "%FF" can produce bytes that are not UTF-8.
  std::string path = json::to_valid_utf8(percent_decode(uri_path));
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";
  return path;
}

// Table keys begin with "/", which normalizing took off: "docs" gives "/docs", "/docs.html" and
// "/docs/index.html".
std::array<std::string, 3> lookup_candidates(std::string_view normalized) {
  const std::string base = "/" + std::string(normalized);
  return {base, base + ".html", base + "/index.html"};
}

std::string content_type_for(std::string_view path, std::span<const std::uint8_t> body) {
  for (const auto& t : kTypes) {
    if (ends_with_ci(path, t.extension)) return std::string(t.type);
  }
  // No known extension: look at the bytes.
  std::size_t start = 0;
  while (start < body.size() && std::isspace(body[start]) != 0) ++start;
  // Leading whitespace is skipped for the HTML test alone; the binary signatures below must stand
  // at byte 0 of `body`.
  const auto rest = body.subspan(start);
  const auto ci_prefix = [&](std::string_view p) {
    return rest.size() >= p.size() &&
           std::equal(p.begin(), p.end(), rest.begin(), [](char a, std::uint8_t b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(b);
           });
  };
  if (ci_prefix("<!doctype html") || ci_prefix("<html")) return "text/html; charset=utf-8";
  if (starts_with_bytes(body, "\x89PNG")) return "image/png";
  if (starts_with_bytes(body, "wOF2")) return "font/woff2";
  if (starts_with_bytes(body, "wOFF")) return "font/woff";
  return "application/octet-stream";
}

std::optional<ServedAsset> serve_request(const AssetTable& table, std::string_view uri_path) {
  for (auto& key : lookup_candidates(normalize_request_path(uri_path))) {
    if (auto body = load_asset(table, key)) {
      ServedAsset out;
      // Must come before the two moves below, which empty `*body` and `key`.
      out.content_type = content_type_for(key, *body);
      out.body = std::move(*body);
      out.key = std::move(key);
      return out;
    }
  }
  return std::nullopt;
}

}  // namespace pelto::shell
