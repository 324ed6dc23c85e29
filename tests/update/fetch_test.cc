// Redirects on the loopback HTTPS server: five are followed and a sixth is
// not; a redirect's own body counts against the download's size bound.
#include "update/fetch.h"

#include <gtest/gtest.h>

#include "update/updater_fixture.h"

namespace pelto::update {
namespace {

using test::write_file;
namespace fs = std::filesystem;

class Fetch : public test::UpdaterFixture {
 protected:
  FetchOptions options() const {
    FetchOptions o;
    o.max_bytes = 1 << 20;
    o.too_large_error = "too large";
    o.ca_file = certs_->ca.string();
    return o;
  }
};

TEST_F(Fetch, FollowsFiveRedirectsAndNoMore) {
  write_file(www("target.txt"), "arrived");
  struct Case {
    int hops;
    bool arrives;
  };
  const Case cases[] = {{0, true}, {1, true}, {4, true}, {5, true}, {6, false}, {7, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hops);
    const std::string url = server_->https_url("/hops/" + std::to_string(c.hops) + "/target.txt");
    const auto r = fetch_https(url, options());
    if (c.arrives) {
      ASSERT_TRUE(r.has_value()) << r.error();
      EXPECT_EQ(*r, "arrived");
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), "could not download " + url + ": too many redirects");
    }
  }
}

TEST_F(Fetch, CountsARedirectsBodyAgainstTheBound) {
  write_file(www("target.txt"), "arrived");
  // The server goes on sending the redirect's body until the client stops.
  const std::string url =
      server_->https_url("/endless-redirect?to=" + server_->https_url("/target.txt"));
  const auto r = fetch_https(url, options());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "could not download " + url +
                           ": a redirect's body was larger than the whole download may be");
}

TEST_F(Fetch, CountsTheBodiesOfRedirectsWithTheDownload) {
  // Two redirects of 6 bytes each, then 7 bytes.
  write_file(www("target.txt"), "arrived");
  const std::string url = server_->https_url("/hops/2/target.txt");
  const std::string in_redirect =
      "could not download " + url + ": a redirect's body was larger than the whole download may be";
  struct Case {
    std::uint64_t max_bytes;
    std::string error;  // empty: arrives
  };
  const Case cases[] = {{19, ""}, {18, "too large"}, {11, in_redirect}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max_bytes);
    std::vector<std::uint64_t> chunks;
    FetchOptions o = options();
    o.max_bytes = c.max_bytes;
    o.on_chunk = [&](std::uint64_t n) { chunks.push_back(n); };
    const auto r = fetch_https(url, o);
    if (c.error.empty()) {
      ASSERT_TRUE(r.has_value()) << r.error();
      EXPECT_EQ(*r, "arrived");
      // Only the body itself is the download's progress.
      EXPECT_EQ(chunks, std::vector<std::uint64_t>{7});
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), c.error);
    }
  }
}

}  // namespace
}  // namespace pelto::update
