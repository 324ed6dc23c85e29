/*
 * Feeds JSON texts to the registry decoder, then runs the reader and the set-aside helper on real
 * files in temporary folders. The decoder answers nullopt for text it rejects, while the reader
 * gives an empty map for every failure tried here, so only the folder's contents show what it did
 * with the file. A readable file that does not decode is renamed, and the last test pins how the
 * new name is picked when the first choice is taken.
 */
#include "os/php_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "os/fixtures.h"

namespace pelto::os {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// The defaults equal what the decoder gives for optional members that are absent or null, so a
// case spells out only what its JSON sets. For example, build("8.3", "/f") has no CLI binary, no
// variant and a false user flag.
PhpBuild build(std::string version, std::string fpm, std::optional<std::string> cli = {},
               std::optional<std::string> variant = {}, bool user = false) {
  return PhpBuild{std::move(version), std::move(fpm), std::move(cli), std::move(variant), user};
}

// Rejection and an empty registry are different results: "{}" lacks the builds member and gives
// nullopt, while {"builds":{}} gives an empty map.
TEST(DecodePhpRegistryTest, DecodesStrictly) {
  struct Case {
    std::string_view text;
    std::optional<PhpBuilds> builds;  // none: does not decode
  };
  // Repeats are judged by where they stand. A known member such as builds, version or fpm_binary
  // given twice rejects the text, but a repeated build name or a repeat inside an unknown member
  // does not. Null is accepted for cli_binary and variant, yet not for user_registered. In the
  // array form the values go by position, in the order of build's parameters: lengths 3 and 5
  // decode, 2 and 6 do not.
  const Case cases[] = {
      {"", std::nullopt},
      {" \n\t ", std::nullopt},
      {"{}", std::nullopt},
      {"\xEF\xBB\xBF{\"builds\":{}}", std::nullopt},
      {"null", std::nullopt},
      {"[]", std::nullopt},
      {R"({"builds":[]})", std::nullopt},
      {" {\"builds\":{}}\r\n", PhpBuilds{}},
      {R"({"builds":{}} x)", std::nullopt},
      {R"({"builds":{},"builds":{}})", std::nullopt},
      {R"({"builds":{}} {})", std::nullopt},
      {R"({"builds":{"a":{"version":"8.3.1","fpm_binary":"/p/fpm"}}})",
       PhpBuilds{{"a", build("8.3.1", "/p/fpm")}}},
      {R"({"builds":{"a":{"user_registered":true,"variant":"zts","cli_binary":"/p/php",
            "fpm_binary":"/p/fpm","version":"8.4"}}})",
       PhpBuilds{{"a", build("8.4", "/p/fpm", "/p/php", "zts", true)}}},
      {R"({"builds":{"a":{"version":"8.3","fpm_binary":"/f","cli_binary":null,"variant":null}}})",
       PhpBuilds{{"a", build("8.3", "/f")}}},
      // A build name given twice: the later one counts.
      {R"({"builds":{"x":{"version":"1","fpm_binary":"/1"},"x":{"version":"2","fpm_binary":"/2"}}})",
       PhpBuilds{{"x", build("2", "/2")}}},
      {R"({"builds":{"a":{"version":"8.3","fpm_binary":"/f","version":"8.4"}}})", std::nullopt},
      {R"({"builds":{"a":{"fpm_binary":"/f"}}})", std::nullopt},
      {R"({"builds":{"a":{"version":"8.3"}}})", std::nullopt},
      {R"({"builds":{"a":{"version":83,"fpm_binary":"/f"}}})", std::nullopt},
      {R"({"builds":{"a":{"version":"8.3","fpm_binary":"/f","user_registered":null}}})",
       std::nullopt},
      {R"({"builds":{"a":{"version":"8.3","fpm_binary":"/f","variant":1}}})", std::nullopt},
      // Unknown members are skipped, whatever they hold, but must be JSON.
      {R"({"extra":{"k":1,"k":[2]},"builds":{"a":{"version":"8.3","fpm_binary":"/f",
            "meta":{"version":1,"version":2}}}})",
       PhpBuilds{{"a", build("8.3", "/f")}}},
      {R"({"extra":[1,],"builds":{}})", std::nullopt},
      // Array forms.
      {R"([{}])", PhpBuilds{}},
      {R"([{},1])", std::nullopt},
      {R"({"builds":{"a":["8.3","/f",null]}})", PhpBuilds{{"a", build("8.3", "/f")}}},
      {R"({"builds":{"a":["8.3","/f","/c","v",true]}})",
       PhpBuilds{{"a", build("8.3", "/f", "/c", "v", true)}}},
      {R"({"builds":{"a":["8.3","/f"]}})", std::nullopt},
      {R"({"builds":{"a":["8.3","/f",null,null,false,1]}})", std::nullopt},
      {R"([{"a":{"version":"8.3","fpm_binary":"/f","fpm_binary":"/g"}}])", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_php_registry(c.text), c.builds) << c.text;
}

// The steps share one home and depend on their order, since each starts from the files the one
// before it left.
TEST(ReadPhpRegistryTest, SetsAsideOnlyAFileThatDoesNotDecode) {
  TempDir home;
  const std::string path = php_registry_path(home.path());
  EXPECT_EQ(path, home / "runtimes/php-builds.json");
  // Sorted because directory iteration has no fixed order. The iterator throws when the folder is
  // missing, so this is first called after a file has been written there.
  const auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home / "runtimes"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };

  EXPECT_TRUE(read_php_registry(home.path()).empty());  // no file, no folder

  // Mixes the object form and the array form in one registry. Build b comes first in the text, so
  // finding a at begin() shows that the map is ordered by name.
  write_file(path, R"({"builds":{"b":{"version":"2","fpm_binary":"/b"},"a":["1","/a",null]}})");
  const auto builds = read_php_registry(home.path());
  ASSERT_EQ(builds.size(), 2u);
  EXPECT_EQ(builds.begin()->first, "a");
  EXPECT_EQ(listing(), std::vector<std::string>{"php-builds.json"});

  // The result is the same empty map as for a missing file. Only the listing shows that the file
  // kept its name.
  write_file(path, "{\"builds\":{\"\xff\":1}}");  // not UTF-8: left alone
  EXPECT_TRUE(read_php_registry(home.path()).empty());
  EXPECT_EQ(listing(), std::vector<std::string>{"php-builds.json"});

  // Valid JSON, but without the builds member, so it does not decode and is moved away.
  write_file(path, "{}");
  EXPECT_TRUE(read_php_registry(home.path()).empty());
  const auto names = listing();
  ASSERT_EQ(names.size(), 1u);
  // The reader picks the number, so the test can pin only its form. The regex must match the whole
  // name, which also rules out a trailing counter.
  EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(php-builds\.json\.corrupt-[0-9]{10,})")))
      << names[0];
  EXPECT_EQ(read_file(home / ("runtimes/" + names[0])), "{}");

  std::filesystem::remove(home / ("runtimes/" + names[0]));
  // This works only because the previous read renamed the file; a regular file still at this path
  // would make the call fail.
  std::filesystem::create_directory(path);  // a folder where the file should be
  EXPECT_TRUE(read_php_registry(home.path()).empty());
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

// A rename can silently replace its target on POSIX systems, so a free name has to be found first
// or an earlier copy would be lost.
TEST(SetAsideTest, NeverReplacesAnExistingFile) {
  TempDir dir;
  const std::string path = dir / "php-builds.json";
  const std::string taken = path + ".corrupt-1700000000";
  write_file(taken, "set aside earlier");
  write_file(taken + "-1", "and again");

  write_file(path, "broken");
  // The number passed in forms the suffix, and a counter is added while the name is taken: the
  // plain name and "-1" both exist, so "-2" is used.
  EXPECT_EQ(set_aside(path, 1700000000), taken + "-2");
  EXPECT_EQ(read_file(taken), "set aside earlier");
  EXPECT_EQ(read_file(taken + "-1"), "and again");
  EXPECT_EQ(read_file(taken + "-2"), "broken");
  EXPECT_FALSE(std::filesystem::exists(path));

  write_file(path, "broken later");
  // A new number gives a free name at once, so no counter is added although older copies are still
  // there.
  EXPECT_EQ(set_aside(path, 1700000001), path + ".corrupt-1700000001");
  // With no file to move there is no new name to report.
  EXPECT_EQ(set_aside(dir / "missing.json", 1), std::nullopt);
}

}  // namespace
}  // namespace pelto::os
