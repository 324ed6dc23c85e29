// Answers a request of the page's own origin from the asset table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/assets.h"

namespace pelto::shell {

// The request path as the table knows it: one trailing "/" dropped,
// percent-decoded (invalid UTF-8 replaced by U+FFFD), one leading "/" dropped;
// an empty path stands for "index.html".
std::string normalize_request_path(std::string_view uri_path);

// The keys tried for a normalized path, first hit wins: the path, the path
// with ".html", and the path with "/index.html". The page has no routes of its
// own, so a path that names none of these is not found (rather than answered
// with the page's document).
std::array<std::string, 3> lookup_candidates(std::string_view normalized);

// The MIME type sent with a file, from its extension and, failing that, its content.
std::string content_type_for(std::string_view path, std::span<const std::uint8_t> body);

// The policy sent with every served file: our own origin only; inline styles allowed.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data:; font-src 'self' data:; connect-src 'self'; frame-src 'self'; "
    "object-src 'none'; base-uri 'self'; form-action 'none'";

struct ServedAsset {
  std::string key;  // the table key that answered
  std::vector<std::uint8_t> body;
  std::string content_type;
};

// Serves the path of a request URI; nullopt when no candidate is found.
std::optional<ServedAsset> serve_request(const AssetTable& table, std::string_view uri_path);

}  // namespace pelto::shell
