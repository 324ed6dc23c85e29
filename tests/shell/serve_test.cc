// Serving requests of the page's origin: path rules, fallbacks, content types.
#include "shell/serve.h"

#include <gtest/gtest.h>

#include <sstream>

#include "shell/fixture_assets.h"
#include "shell/table_builder.h"

namespace pelto::shell {
namespace {

using test::brotli;
using test::fixture_assets;

// Pins the steps between a requested path and the answer to it: cleaning the path, finding a table
// key, choosing a content type, and the policy text. The path and content type tests call their
// functions directly on literal rows. The lookup tests go through serve_request, over the
// generated fixture table or a small table built in memory. No test leaves state for another, so
// they may run in any order.
TEST(Serve, RequestPathIsNormalized) {
  struct Case {
    std::string_view uri_path;
    std::string_view normalized;
  };
  // Escapes are decoded before the UTF-8 check: %C3%A9 gives two bytes that form one valid
  // character, while %C3 alone is cut short and becomes U+FFFD. A path with nothing left after its
  // slash is trimmed names index.html.
  const Case cases[] = {
      {"", "index.html"},
      {"/", "index.html"},
      {"/index.html", "index.html"},
      {"/assets/app.css/", "assets/app.css"},
      {"/help//", "help/"},  // only one trailing slash goes
      {"//x", "/x"},         // only one leading slash goes
      {"/assets/%61pp.css", "assets/app.css"},
      {"/a%20b", "a b"},
      {"/a%2", "a%2"},  // incomplete escape stays
      {"/a%zz", "a%zz"},
      {"/%FF", "\xEF\xBF\xBD"},  // invalid UTF-8 replaced
      {"/caf%C3%A9", "caf\xC3\xA9"},
      {"/%C3", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_request_path(c.uri_path), c.normalized) << c.uri_path;
  }
}

TEST(Serve, FirstCandidateThatIsFoundAnswers) {
  struct Case {
    std::string_view uri_path;
    std::string_view key;
  };
  // Normalised paths have no leading slash but table keys do. So "/help/" is trimmed to "help",
  // which is no key itself, and is answered by "/help/index.html".
  const Case cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/index", "/index.html"},      // path + ".html"
      {"/help", "/help/index.html"},  // path + "/index.html"
      {"/help/", "/help/index.html"},
      {"/assets/app.css", "/assets/app.css"},
      {"/assets/app.css/", "/assets/app.css"},
      {"/assets/%61pp.js", "/assets/app.js"},
  };
  for (const auto& c : cases) {
    const auto served = serve_request(fixture_assets(), c.uri_path);
    ASSERT_TRUE(served.has_value()) << c.uri_path;
    EXPECT_EQ(served->key, c.key) << c.uri_path;
  }
  // The key alone doesn't show that the stored bytes were decoded, so one body is read as text
  // too.
  const auto css = serve_request(fixture_assets(), "/assets/app.css");
  const std::string text(css->body.begin(), css->body.end());
  EXPECT_TRUE(text.starts_with("@font-face")) << text;
}

// The page has no routes of its own: a path that names no file is not found,
// never answered with the page's document.
TEST(Serve, UnknownPathsAreNotFound) {
  // "/index.html/x" and "/help/nothing" extend paths that do exist, so a fallback to a parent
  // would show here. "/%2e%2e/index.html" decodes to "../index.html", which must not be folded
  // into the page's key.
  const std::string_view paths[] = {
      "/settings", "/assets/missing.js", "/index.html/x", "/help/nothing", "/%2e%2e/index.html",
  };
  for (const auto path : paths) {
    EXPECT_FALSE(serve_request(fixture_assets(), path).has_value()) << path;
  }
}

TEST(Serve, EntryThatDoesNotDecodeIsNotFound) {
  test::MemoryTable t({
      {"/index.html", brotli("<!doctype html><title>doc</title>")},
      {"/app.js", {0x1b, 0xff, 0x00, 0x42}},
  });
  EXPECT_FALSE(serve_request(t.table(), "/app.js").has_value());
  // The good entry in the same table shows that lookup works there, so the miss above comes from
  // the bytes of /app.js.
  EXPECT_TRUE(serve_request(t.table(), "/index.html").has_value());
}

TEST(Serve, ContentTypeFromExtensionThenContent) {
  struct Case {
    std::string_view path;
    std::string_view body;
    std::string_view type;
  };
  // Rows with an extension have empty bodies, which proves that the name alone decides, in either
  // letter case. Rows without one depend on the first bytes; leading spaces before the doctype are
  // skipped.
  const Case cases[] = {
      {"/index.html", "", "text/html; charset=utf-8"},
      {"/assets/index-BmgAQpFT.js", "", "text/javascript; charset=utf-8"},
      {"/assets/APP.JS", "", "text/javascript; charset=utf-8"},
      {"/assets/index.mjs", "", "text/javascript; charset=utf-8"},
      {"/assets/index-C0Q-iAXI.css", "", "text/css; charset=utf-8"},
      {"/assets/jetbrains-mono-latin-400-normal-V6pRDFza.woff2", "", "font/woff2"},
      {"/assets/jetbrains-mono-latin-400-normal-6-qcROiO.woff", "", "font/woff"},
      {"/logo.svg", "", "image/svg+xml"},
      {"/icon.png", "", "image/png"},
      {"/data.json", "", "application/json"},
      {"/README", "  <!DOCTYPE html><html></html>", "text/html; charset=utf-8"},
      {"/page", "<html><body></body></html>", "text/html; charset=utf-8"},
      {"/font", "wOF2\x00\x01", "font/woff2"},
      {"/blob", "\x01\x02\x03", "application/octet-stream"},
      {"/empty", "", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> body(c.body.begin(), c.body.end());
    EXPECT_EQ(content_type_for(c.path, body), c.type) << c.path;
  }
}

TEST(Serve, PolicyAllowsOnlyOwnOriginAndInlineStyles) {
  // Every source named in the policy is our own origin, "none", inline data,
  // or (for styles only) inline style.
  std::istringstream directives{std::string(kContentSecurityPolicy)};
  std::string directive;
  bool inline_styles = false;
  while (std::getline(directives, directive, ';')) {
    std::istringstream words(directive);
    std::string name, source;
    words >> name;
    // Extraction skips the blank after each semicolon, and a directive without sources never
    // enters this loop.
    while (words >> source) {
      if (source == "'unsafe-inline'") {
        EXPECT_EQ(name, "style-src");
        inline_styles = true;
      } else if (source == "data:") {
        EXPECT_TRUE(name == "img-src" || name == "font-src") << name;
      } else {
        EXPECT_TRUE(source == "'self'" || source == "'none'") << name << " " << source;
      }
    }
  }
  // Without this flag, a policy that had lost its inline styles would still pass the loop.
  EXPECT_TRUE(inline_styles);
  EXPECT_NE(kContentSecurityPolicy.find("default-src 'self'"), std::string_view::npos);
  // The semicolon in the searched text matters: it proves that 'self' ends the script-src list, so
  // no second source follows it.
  EXPECT_NE(kContentSecurityPolicy.find("script-src 'self';"), std::string_view::npos);
}

}  // namespace
}  // namespace pelto::shell
