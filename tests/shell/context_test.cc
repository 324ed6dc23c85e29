// The compiled-in configuration, built on its own thread.
#include "shell/context.h"

#include <gtest/gtest.h>

#include "shell/fixture_assets.h"

namespace pelto::shell {
namespace {

// Builds the context from the fixture table and compares it with the literal values, so a change
// to the identity, version or window size has to be repeated here.
TEST(AppContext, HoldsTheApplicationsIdentityAndWindow) {
  const auto built = build_context_on_thread(test::fixture_assets());
  ASSERT_TRUE(built.has_value()) << built.error();
  const AppContext& ctx = *built;
  EXPECT_EQ(ctx.product_name, "Pelto");
  EXPECT_EQ(ctx.version_text, "1.12.4");
  // The numbers are held apart from the text and must agree with it: "1.12.4" is 1, 12 and 4.
  EXPECT_EQ(ctx.version.major, 1);
  EXPECT_EQ(ctx.version.minor, 12);
  EXPECT_EQ(ctx.version.patch, 4);
  EXPECT_EQ(ctx.identifier, "com.sivro.pelto.gui");
  EXPECT_EQ(ctx.window.label, "main");
  EXPECT_EQ(ctx.window.title, "Pelto");
  EXPECT_EQ(ctx.window.page, "index.html");
  EXPECT_EQ(ctx.window.width, 1100);
  EXPECT_EQ(ctx.window.height, 720);
  EXPECT_EQ(ctx.window.min_width, 820);
  EXPECT_EQ(ctx.window.min_height, 520);
  EXPECT_TRUE(ctx.window.centered);
  // Compares addresses: the context points to the table it was given and holds no copy, so that
  // table must outlive it.
  EXPECT_EQ(ctx.assets, &test::fixture_assets());
}

}  // namespace
}  // namespace pelto::shell
