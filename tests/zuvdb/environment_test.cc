#include "zuvdb/environment.h"

#include <gtest/gtest.h>

namespace pelto::zuvdb {
namespace {

TEST(Environment, ClassifiesFromNamesAndHost) {
  struct Case {
    const char* engine;
    const char* host;
    const char* database;
    const char* file;
    const char* name;
    Environment environment;
    bool is_prod;
  };
  using enum Environment;
  const Case cases[] = {
      {"sqlite", "", "", "/s/app/database/database.sqlite", "app", Local, false},
      {"sqlite", "", "", "/srv/prod/app.sqlite", "app", Production, true},
      {"sqlite", "", "", "/home/deliveries/app.sqlite", "app", Production, true},
      {"sqlite", "", "", "/s/app.sqlite", "shop-stage", Staging, false},
      {"mysql", "127.0.0.1", "shop", "", "shop", Local, false},
      {"mysql", "LOCALHOST", "shop", "", "shop", Local, false},
      {"mysql", " localhost ", "shop", "", "shop", Local, false},
      {"mysql", "", "shop", "", "shop", Local, false},
      {"mysql", "db.test", "shop", "", "shop", Local, true},
      {"mysql", "api.localhost", "shop", "", "shop", Local, true},
      {"postgres", "10.0.0.5", "shop", "", "shop", Staging, true},
      {"postgres", "[::1]", "shop", "", "shop", Staging, true},
      {"postgres", "::1", "shop", "", "shop", Local, false},
      {"mysql", "0.0.0.0", "shop", "", "shop", Local, false},
      {"mysql", "127.0.0.1", "shop_live", "", "shop", Production, true},
      {"mysql", "127.0.0.1", "delivery", "", "shop", Production, true},
      {"mysql", "127.0.0.1", "SHOP_PROD", "", "shop", Production, true},
      {"mysql", "localhost", "app_uat", "", "app", Staging, false},
      {"mysql", "localhost", "graduates", "", "app", Staging, false},
      {"mysql", "localhost", "app_preprod", "", "app", Production, true},
      {"mysql", "localhost", "app_pre-prod", "", "app", Production, true},
      {"mysql", "127.0.0.1", "shop", "", "shop-staging", Staging, false},
      {"clickhouse", "host.docker.internal", "metrics", "", "metrics", Local, false},
      // A non-ASCII letter is not folded: the word does not match.
      {"mysql", "127.0.0.1",
       "PR\xC3\x96"
       "D",
       "", "shop", Local, false},
  };
  for (const auto& c : cases) {
    ConnectionConfig config;
    config.engine = c.engine;
    config.host = c.host;
    config.database = c.database;
    config.file = c.file;
    config.name = c.name;
    EXPECT_EQ(classify_environment(config), c.environment)
        << c.engine << " " << c.host << " " << c.database << " " << c.name;
    EXPECT_EQ(is_prod(config), c.is_prod)
        << c.engine << " " << c.host << " " << c.database << " " << c.name;
  }
}

TEST(Environment, DisplayNames) {
  EXPECT_EQ(environment_name(Environment::Local), "Local");
  EXPECT_EQ(environment_name(Environment::Staging), "Staging");
  EXPECT_EQ(environment_name(Environment::Production), "Production");
}

}  // namespace
}  // namespace pelto::zuvdb
