// Who may call the bridge and where the web view may go.
#include "shell/origin.h"

#include <gtest/gtest.h>

namespace pelto::shell {
namespace {

TEST(Origin, OnlyOurOwnOriginIsOurs) {
  struct Case {
    std::string_view uri;
    bool own;       // is_own_origin, and navigation allowed while the shell loads its page
    bool navigate;  // navigation_allowed otherwise: what a frame of the page may show
  };
  const Case cases[] = {
      {"pelto://localhost/", true, false},
      {"pelto://localhost", true, false},
      {"pelto://localhost/index.html", true, false},
      {"pelto://localhost/settings?tab=php#x", true, false},
      {"pelto://localhost?x", true, false},
      {"pelto://localhost.evil.example/", false, false},
      {"pelto://localhost:8080/", false, false},
      {"pelto://user@localhost/", false, false},
      {"pelto://other/", false, false},
      {"pelto:/localhost/", false, false},
      {"https://localhost/", false, false},
      {"http://127.0.0.1:5173/", false, false},
      {"file:///etc/passwd", false, false},
      {"data:text/html,<script>1</script>", false, false},
      {"blob:pelto://localhost/0b0e", false, false},
      {"javascript:alert(1)", false, false},
      {"about:blank", false, true},
      {"about:srcdoc", false, true},
      {"about:srcdoc#top", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_own_origin(c.uri), c.own) << c.uri;
    EXPECT_EQ(navigation_allowed(c.uri, true), c.own || c.navigate) << c.uri;
    EXPECT_EQ(navigation_allowed(c.uri, false), c.navigate) << c.uri;
    EXPECT_EQ(main_frame_may_show(c.uri), c.own) << c.uri;  // about:blank for frames only
    EXPECT_EQ(sender_allowed(c.uri, true), c.own) << c.uri;
    EXPECT_FALSE(sender_allowed(c.uri, false)) << c.uri;
  }
}

}  // namespace
}  // namespace pelto::shell
