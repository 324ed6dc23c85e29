// The updater's calls on the page's side of the bridge: record, arguments,
// channel events.
#include "shell/updater_calls.h"

#include <gtest/gtest.h>

namespace pelto::shell {
namespace {

using Json = nlohmann::json;

// Follows an update offer between the updater and the page. check_answer turns the result of a
// check into text for the page and keeps the offer under a handle, the record's "rid". The page's
// download request brings that handle back with a channel number, and progress returns to the page
// as scripts for that channel. The tests fix which offer is held after each kind of check, and the
// exact texts that cross the bridge. Each test that needs held offers makes its own
// OfferedUpdates.
TEST(UpdaterCalls, OffersEachUpdateUnderItsOwnHandle) {
  OfferedUpdates offered;
  update::Update first;
  first.current_version = "1.12.4";
  first.version = "1.12.5";
  first.date = "2026-12-01";
  first.raw_json = R"({"version":"1.12.5"})";
  update::Update second = first;
  second.version = "1.13.0";
  second.date.reset();
  second.body = "Notes";

  const auto a = offered.add(first);
  ASSERT_TRUE(offered.find(a).has_value());
  EXPECT_EQ(offered.find(a)->version, "1.12.5");
  const auto b = offered.add(second);
  // Handles must differ, or a request with the old one would install the newer update without
  // notice.
  EXPECT_NE(a, b);
  // Only the latest offer is kept: the page installs no other.
  EXPECT_FALSE(offered.find(a).has_value());
  ASSERT_TRUE(offered.find(b).has_value());
  EXPECT_EQ(offered.find(b)->version, "1.13.0");
  EXPECT_FALSE(offered.find(b + 1).has_value());

  // Both sides are parsed first, so key order and spacing don't matter. The manifest must appear
  // as a nested object, not as a quoted string, and the unset body as null. The record is written
  // from the update passed in, so it works for an offer that is no longer held.
  EXPECT_EQ(Json::parse(update_record_json(a, first)),
            Json::parse(R"({"rid":)" + std::to_string(a) +
                        R"(,"currentVersion":"1.12.4","version":"1.12.5","date":"2026-12-01",
                            "body":null,"rawJson":{"version":"1.12.5"}})"));
  EXPECT_EQ(Json::parse(update_record_json(b, second))["body"], "Notes");
  EXPECT_TRUE(Json::parse(update_record_json(b, second))["date"].is_null());
}

TEST(UpdaterCalls, AnswersACheckWithTheManifestAsItsText) {
  OfferedUpdates offered;
  // A byte-order mark before the manifest stays out of the record.
  const std::string manifest =
      R"({"version":"1.12.5","notes":"<b>Fixes</b>","x":[[[1]]],)"
      R"("packages":{"linux-x86_64":{"url":"https://127.0.0.1/p.tar.gz","signature":"s"}}})";
  // The manifest's 1.12.5 is newer than the 1.12.4 passed as the current version, so the read
  // yields an update to offer.
  auto read = update::read_manifest("\xEF\xBB\xBF" + manifest, "linux-x86_64", "1.12.4");
  ASSERT_TRUE(read.has_value()) << read.error();
  // The argument has three outcomes: an update, no update, or an error. Only the first stores an
  // offer; the other two are tried below.
  const auto answer = check_answer(offered, std::move(read));
  ASSERT_TRUE(answer.has_value()) << answer.error();
  const Json record = Json::parse(*answer);
  EXPECT_EQ(record["rawJson"], Json::parse(manifest));
  // Markup in the notes reaches the record unchanged.
  EXPECT_EQ(record["body"], "<b>Fixes</b>");
  ASSERT_TRUE(offered.find(record["rid"].get<std::int64_t>()).has_value());

  // Nothing newer, or a failed check, keeps the offer the page holds.
  EXPECT_EQ(check_answer(offered, std::optional<update::Update>()), "null");
  // The error text is passed on word for word, with nothing put before it.
  EXPECT_EQ(check_answer(offered, std::unexpected("the update manifest is invalid: not JSON")),
            std::unexpected("the update manifest is invalid: not JSON"));
  EXPECT_TRUE(offered.find(record["rid"].get<std::int64_t>()).has_value());

  // An update without a manifest text has null there.
  EXPECT_TRUE(Json::parse(update_record_json(1, update::Update{}))["rawJson"].is_null());
}

TEST(UpdaterCalls, KeepsOnlyAnOfferThePageCanRead) {
  OfferedUpdates offered;
  update::Update shown;
  shown.current_version = "1.12.4";
  shown.version = "1.12.5";
  shown.raw_json = R"({"version":"1.12.5"})";
  // A readable offer goes in first, so that each refused one below has something it could wrongly
  // replace.
  const auto first = check_answer(offered, std::optional(shown));
  ASSERT_TRUE(first.has_value()) << first.error();
  const auto rid = Json::parse(*first)["rid"].get<std::int64_t>();

  struct Case {
    const char* what;
    std::string raw_json;
    std::string error_start;
  };
  // The raw text is placed inside the record, so stray text breaks the record around it: after the
  // manifest's closing brace the parser meets x where it expects a comma or the record's own
  // brace. The NUL row is joined from std::string parts because a plain literal would end at the
  // NUL.
  const Case cases[] = {
      {"a NUL after the manifest", std::string(R"({"version":"1.13.0"})") + '\0' + "{}",
       "the update offer could not be handed to the page: it holds a NUL byte"},
      {"text after the manifest", R"({"version":"1.13.0"} x)",
       "the update offer could not be handed to the page: expected `,` or `}` at line 1 column "},
      {"bytes that are not UTF-8", "\"\xff\"",
       "the update offer could not be handed to the page: invalid utf-8 sequence of 1 bytes "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Copying the good offer leaves the raw text as the only reason for a refusal, and the new
    // version number makes a wrong replacement visible.
    update::Update unreadable = shown;
    unreadable.version = "1.13.0";
    unreadable.raw_json = c.raw_json;
    const auto answer = check_answer(offered, std::optional(unreadable));
    ASSERT_FALSE(answer.has_value());
    // Only the start is compared, since two of the errors go on with a position in the text.
    EXPECT_TRUE(answer.error().starts_with(c.error_start)) << answer.error();
    // The offer on the page is still the one kept.
    ASSERT_TRUE(offered.find(rid).has_value());
    // The handle alone would not show an overwritten entry; the version does.
    EXPECT_EQ(offered.find(rid)->version, "1.12.5");
  }
  // An answer that was handed out must pass the page's own readability check too.
  EXPECT_TRUE(page_readable(*first).has_value());
}

TEST(UpdaterCalls, ReadsTheDownloadArguments) {
  const std::string_view cmd = "plugin:updater|download_and_install";
  const auto ok = read_download_request(cmd, Json::parse(R"({"onEvent":{"channel":7},"rid":3})"));
  ASSERT_TRUE(ok.has_value()) << ok.error();
  EXPECT_EQ(ok->channel, 7);
  EXPECT_EQ(ok->rid, 3);

  struct Bad {
    const char* args;
    const char* error;
  };
  // An onEvent object without a channel is reported as a missing onEvent, not as a missing
  // channel. A string where a number belongs is an invalid type, while -1 has the right type but
  // an invalid value, as both numbers must be unsigned.
  const Bad bad[] = {
      {R"({"rid":3})",
       "invalid args `onEvent` for command `plugin:updater|download_and_install`: command "
       "plugin:updater|download_and_install missing required key onEvent"},
      {R"({"onEvent":"7","rid":3})",
       "invalid args `onEvent` for command `plugin:updater|download_and_install`: invalid type: "
       "string \"7\", expected a channel"},
      {R"({"onEvent":{},"rid":3})",
       "invalid args `onEvent` for command `plugin:updater|download_and_install`: command "
       "plugin:updater|download_and_install missing required key onEvent"},
      {R"({"onEvent":{"channel":7}})",
       "invalid args `rid` for command `plugin:updater|download_and_install`: command "
       "plugin:updater|download_and_install missing required key rid"},
      {R"({"onEvent":{"channel":7},"rid":"3"})",
       "invalid args `rid` for command `plugin:updater|download_and_install`: invalid type: "
       "string \"3\", expected u64"},
      {R"({"onEvent":{"channel":-1},"rid":3})",
       "invalid args `onEvent` for command `plugin:updater|download_and_install`: invalid value: "
       "integer `-1`, expected u64"},
  };
  for (const auto& b : bad) {
    const auto r = read_download_request(cmd, Json::parse(b.args));
    ASSERT_FALSE(r.has_value()) << b.args;
    EXPECT_EQ(r.error(), b.error);
  }
}

TEST(UpdaterCalls, WritesTheChannelEvents) {
  using update::DownloadEvent;
  // These compare exact text, so member order counts: "data" comes before "event".
  EXPECT_EQ(channel_event_json({DownloadEvent::kStarted, 1234, 0}),
            R"({"data":{"contentLength":1234},"event":"Started"})");
  // An unknown length leaves contentLength out altogether; it is not sent as null.
  EXPECT_EQ(channel_event_json({DownloadEvent::kStarted, std::nullopt, 0}),
            R"({"data":{},"event":"Started"})");
  EXPECT_EQ(channel_event_json({DownloadEvent::kProgress, std::nullopt, 512}),
            R"({"data":{"chunkLength":512},"event":"Progress"})");
  // Finished carries no data member at all, unlike a Started event without a length, which has an
  // empty one.
  EXPECT_EQ(channel_event_json({DownloadEvent::kFinished, std::nullopt, 0}),
            R"({"event":"Finished"})");
  // The event travels as a quoted string, so its own quotes are escaped. The && makes the script
  // do nothing on a page that has not defined the receiving function.
  EXPECT_EQ(channel_script(7, 2, R"({"event":"Finished"})"),
            R"(window.__peltoChannel && window.__peltoChannel(7, 2, "{\"event\":\"Finished\"}");)");
}

}  // namespace
}  // namespace pelto::shell
