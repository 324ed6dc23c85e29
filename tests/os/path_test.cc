/*
 * Compares join_path with a table of joined paths: a slash is added only when the folder is not
 * empty, does not already end in one, and the name is not empty.
 */
#include "os/path.h"

#include <gtest/gtest.h>

namespace pelto::os {
namespace {

TEST(JoinPathTest, OneSlashBetweenFolderAndName) {
  struct Case {
    std::string_view dir;
    std::string_view name;
    std::string_view joined;
  };
  const Case cases[] = {
      {"/srv/site", ".env", "/srv/site/.env"},
      {"/srv/site/", ".env", "/srv/site/.env"},
      {"/", "pelto", "/pelto"},
      {"site", "database/database.sqlite", "site/database/database.sqlite"},
      {"", ".git", ".git"},
      {"/srv/site", "", "/srv/site"},
      {"/srv/site/", "", "/srv/site/"},
      {"", "", ""},
      // The name is taken as it stands: a leading slash is kept.
      {"/srv", "/abs", "/srv//abs"},
      {"/srv//", "x", "/srv//x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(join_path(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
}

}  // namespace
}  // namespace pelto::os
