/*
 * Checks how a connection's settings are sorted into Local, Staging or Production, and whether the
 * connection counts as production. A table of cases drives it: each row becomes a
 * ConnectionConfig, which goes to classify_environment and is_prod separately. The two answers can
 * differ, since a host that is not local makes is_prod true whatever the environment. A last test
 * fixes the display names.
 */
#include "zuvdb/environment.h"

#include <gtest/gtest.h>

namespace pelto::zuvdb {
namespace {

TEST(Environment, ClassifiesFromNamesAndHost) {
  struct Case {
    Engine engine;
    const char* host;
    const char* database;
    const char* file;
    const char* name;
    Environment environment;
    bool is_prod;
  };
  using enum Environment;
  // Words match anywhere inside a name, so "delivery" is Production through "live" and "graduates"
  // is Staging through "uat". Production wins over a local host, as with shop_live on 127.0.0.1.
  // Hosts are compared without case or surrounding spaces, but the brackets in "[::1]" count,
  // making it Staging where "::1" is Local.
  const Case cases[] = {
      {Engine::Sqlite, "", "", "/s/app/database/database.sqlite", "app", Local, false},
      {Engine::Sqlite, "", "", "/srv/prod/app.sqlite", "app", Production, true},
      {Engine::Sqlite, "", "", "/home/deliveries/app.sqlite", "app", Production, true},
      {Engine::Sqlite, "", "", "/s/app.sqlite", "shop-stage", Staging, false},
      {Engine::Mysql, "127.0.0.1", "shop", "", "shop", Local, false},
      {Engine::Mysql, "LOCALHOST", "shop", "", "shop", Local, false},
      {Engine::Mysql, " localhost ", "shop", "", "shop", Local, false},
      {Engine::Mysql, "", "shop", "", "shop", Local, false},
      {Engine::Mysql, "db.test", "shop", "", "shop", Local, true},
      {Engine::Mysql, "api.localhost", "shop", "", "shop", Local, true},
      {Engine::Postgres, "10.0.0.5", "shop", "", "shop", Staging, true},
      {Engine::Postgres, "[::1]", "shop", "", "shop", Staging, true},
      {Engine::Postgres, "::1", "shop", "", "shop", Local, false},
      {Engine::Mysql, "0.0.0.0", "shop", "", "shop", Local, false},
      {Engine::Mysql, "127.0.0.1", "shop_live", "", "shop", Production, true},
      {Engine::Mysql, "127.0.0.1", "delivery", "", "shop", Production, true},
      {Engine::Mysql, "127.0.0.1", "SHOP_PROD", "", "shop", Production, true},
      {Engine::Mysql, "localhost", "app_uat", "", "app", Staging, false},
      {Engine::Mysql, "localhost", "graduates", "", "app", Staging, false},
      {Engine::Mysql, "localhost", "app_preprod", "", "app", Production, true},
      {Engine::Mysql, "localhost", "app_pre-prod", "", "app", Production, true},
      {Engine::Mysql, "127.0.0.1", "shop", "", "shop-staging", Staging, false},
      {Engine::ClickHouse, "host.docker.internal", "metrics", "", "metrics", Local, false},
      // A non-ASCII letter is not folded: the word does not match.
      {Engine::Mysql, "127.0.0.1",
       "PR\xC3\x96"
       "D",
       "", "shop", Local, false},
  };
  for (const auto& c : cases) {
    // A fresh config for each row, so no field carries over from the row before.
    ConnectionConfig config;
    config.engine = c.engine;
    config.host = c.host;
    config.database = c.database;
    config.file = c.file;
    config.name = c.name;
    EXPECT_EQ(classify_environment(config), c.environment)
        << engine_name(c.engine) << " " << c.host << " " << c.database << " " << c.name;
    EXPECT_EQ(is_prod(config), c.is_prod)
        << engine_name(c.engine) << " " << c.host << " " << c.database << " " << c.name;
  }
}

TEST(Environment, DisplayNames) {
  EXPECT_EQ(environment_name(Environment::Local), "Local");
  EXPECT_EQ(environment_name(Environment::Staging), "Staging");
  EXPECT_EQ(environment_name(Environment::Production), "Production");
}

}  // namespace
}  // namespace pelto::zuvdb
