// The shell's own calls: which are answered, and how their arguments read.
#include "shell/shell_calls.h"

#include <gtest/gtest.h>

#include "shell/shell_call_table.h"

namespace pelto::shell {
namespace {

using Json = nlohmann::json;

// Checks the calls that the shell answers itself, from recognising a command name to reading its
// JSON arguments and wording the reply. A name is first sorted by the call table and the
// shell-call test. The read functions then turn arguments into a typed request or an error text,
// which is compared here in full. So rewording an error, even its quoting, means changing the rows
// here. The tests share no state.
TEST(ShellCalls, ClassifiesByExactName) {
  enum class Call {
    kAnswered,    // a row of the table, named exactly so
    kNotAllowed,  // a shell call the page may not make
    kNone,        // not a shell call: the command handler gets it
  };
  struct Case {
    std::string_view cmd;
    Call call;
  };
  // Matching is case-sensitive in both parts of a name. "plugin:app|Version" still has the shell's
  // prefix and is refused, while "Plugin:app|version" lacks it and goes to the command handler.
  // The bare prefix "plugin:" already counts as a shell call.
  const Case cases[] = {
      {"plugin:app|version", Call::kAnswered},
      {"plugin:dialog|open", Call::kAnswered},
      {"plugin:dialog|message", Call::kAnswered},
      {"plugin:process|restart", Call::kAnswered},
      {"plugin:updater|check", Call::kAnswered},
      {"plugin:updater|download_and_install", Call::kAnswered},
      {"plugin:window|set_theme", Call::kAnswered},
      {"plugin:updater|download", Call::kNotAllowed},
      {"plugin:process|exit", Call::kNotAllowed},
      {"plugin:dialog|save", Call::kNotAllowed},
      {"plugin:app|Version", Call::kNotAllowed},
      {"plugin:", Call::kNotAllowed},
      {"list_sites", Call::kNone},
      {"Plugin:app|version", Call::kNone},
      {"", Call::kNone},
  };
  for (const auto& c : cases) {
    const ShellCallRow* row = find_shell_call(c.cmd);
    // The table is asked first, and the prefix matters only when no row was found. This keeps a
    // refused shell call apart from a name that is left to the handler.
    const Call call = row != nullptr         ? Call::kAnswered
                      : is_shell_call(c.cmd) ? Call::kNotAllowed
                                             : Call::kNone;
    EXPECT_EQ(call, c.call) << c.cmd;
    if (row != nullptr) {
      // Guards against a lookup that finds some row, but the wrong one, for example by matching
      // only part of the name.
      EXPECT_EQ(row->name, c.cmd);
    }
  }
}

TEST(ShellCalls, ReadsTheFolderPickerOptions) {
  const auto req = read_open_dialog(
      "plugin:dialog|open",
      Json::parse(
          R"({"options":{"directory":true,"multiple":false,"title":"Choose a directory to park"}})"));
  ASSERT_TRUE(req.has_value());
  EXPECT_TRUE(req->directory);
  EXPECT_FALSE(req->multiple);
  EXPECT_EQ(req->title, "Choose a directory to park");

  // Missing options, null options and null arguments altogether all give the defaults instead of
  // an error.
  for (const char* none : {R"({})", R"({"options":null})", R"(null)"}) {
    const auto defaults = read_open_dialog("plugin:dialog|open", Json::parse(none));
    ASSERT_TRUE(defaults.has_value()) << none;
    EXPECT_FALSE(defaults->directory);
    EXPECT_EQ(defaults->title, "");
  }

  struct Bad {
    std::string_view args;
    std::string_view error;
  };
  // The error names the key at fault: `options` when the whole value has the wrong type,
  // `directory` or `title` when a member has. Strings are shown in double quotes and numbers in
  // backquotes.
  const Bad bad[] = {
      {R"({"options":"dir"})",
       "invalid args `options` for command `plugin:dialog|open`: invalid type: string \"dir\", "
       "expected an object"},
      {R"({"options":{"directory":"yes"}})",
       "invalid args `directory` for command `plugin:dialog|open`: invalid type: string "
       "\"yes\", expected a boolean"},
      {R"({"options":{"title":5}})",
       "invalid args `title` for command `plugin:dialog|open`: invalid type: integer `5`, "
       "expected a string"},
  };
  for (const auto& b : bad) {
    // The command name is passed in because the error text repeats it.
    const auto r = read_open_dialog("plugin:dialog|open", Json::parse(b.args));
    ASSERT_FALSE(r.has_value()) << b.args;
    EXPECT_EQ(r.error(), b.error);
  }
}

TEST(ShellCalls, ReadsTheMessageDialog) {
  const auto confirm = read_message_dialog(
      "plugin:dialog|message",
      Json::parse(
          R"({"message":"Remove blog.test from the list?","title":"Pelto","kind":"warning","buttons":"OkCancel"})"));
  ASSERT_TRUE(confirm.has_value());
  EXPECT_EQ(confirm->message, "Remove blog.test from the list?");
  EXPECT_EQ(confirm->title, "Pelto");
  EXPECT_EQ(confirm->kind, MessageKind::kWarning);
  EXPECT_EQ(confirm->buttons, MessageButtons::kOkCancel);

  // Only the message is given, so this pins the defaults: an information dialog with a single Ok
  // button.
  const auto plain =
      read_message_dialog("plugin:dialog|message", Json::parse(R"({"message":"done"})"));
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->kind, MessageKind::kInfo);
  EXPECT_EQ(plain->buttons, MessageButtons::kOk);

  struct Bad {
    std::string_view args;
    std::string_view error;
  };
  // A missing message is an error, unlike a missing kind or buttons. A string outside the known
  // set is reported as an unknown variant and does not fall back to the default.
  const Bad bad[] = {
      {R"({})",
       "invalid args `message` for command `plugin:dialog|message`: command "
       "plugin:dialog|message missing required key message"},
      {R"({"message":1})",
       "invalid args `message` for command `plugin:dialog|message`: invalid type: integer "
       "`1`, expected a string"},
      {R"({"message":"x","buttons":"OkMaybe"})",
       "invalid args `buttons` for command `plugin:dialog|message`: unknown variant `OkMaybe`"},
      {R"({"message":"x","kind":"fatal"})",
       "invalid args `kind` for command `plugin:dialog|message`: unknown variant `fatal`"},
  };
  for (const auto& b : bad) {
    const auto r = read_message_dialog("plugin:dialog|message", Json::parse(b.args));
    ASSERT_FALSE(r.has_value()) << b.args;
    EXPECT_EQ(r.error(), b.error);
  }
}

TEST(ShellCalls, ReadsThePopupTheme) {
  struct Case {
    std::string_view args;
    // Holding the expected value or the expected error in one field lets good and bad input share
    // a table.
    std::expected<PopupTheme, std::string_view> want;
  };
  // Null and a missing key both mean the desktop's theme. "auto" does not: it is an error, so a
  // misspelt theme can't pass as the default.
  const Case cases[] = {
      {R"({"theme":"dark"})", PopupTheme::kDark},
      {R"({"theme":"light"})", PopupTheme::kLight},
      {R"({"theme":null})", PopupTheme::kDesktop},
      {R"({})", PopupTheme::kDesktop},
      {R"({"theme":"auto"})",
       std::unexpected("invalid args `theme` for command `plugin:window|set_theme`: unknown "
                       "variant `auto`")},
      {R"({"theme":true})",
       std::unexpected("invalid args `theme` for command `plugin:window|set_theme`: invalid "
                       "type: boolean `true`, expected a string")},
  };
  for (const auto& c : cases) {
    const auto got = read_popup_theme("plugin:window|set_theme", Json::parse(c.args));
    // Both sides must agree on success before either is read. The branches below then dereference
    // a value, or take an error, that is known to be there on both.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.args;
    if (got) {
      EXPECT_EQ(*got, *c.want) << c.args;
    } else {
      EXPECT_EQ(got.error(), c.want.error()) << c.args;
    }
  }
}

TEST(ShellCalls, MessageDialogAnswersWithTheButtonLabel) {
  EXPECT_EQ(message_answer(MessageButtons::kOk, true), "Ok");
  // With a single button the flag makes no difference, so the page gets "Ok" either way. Only the
  // two-button sets tell true from false.
  EXPECT_EQ(message_answer(MessageButtons::kOk, false), "Ok");
  EXPECT_EQ(message_answer(MessageButtons::kOkCancel, true), "Ok");
  EXPECT_EQ(message_answer(MessageButtons::kOkCancel, false), "Cancel");
  EXPECT_EQ(message_answer(MessageButtons::kYesNo, true), "Yes");
  EXPECT_EQ(message_answer(MessageButtons::kYesNo, false), "No");
}

}  // namespace
}  // namespace pelto::shell
