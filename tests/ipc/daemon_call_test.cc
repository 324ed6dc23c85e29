// daemon_call, daemon_action and daemon_ping against the fake daemon: every
// reply shape and the texts the page receives.

#include "ipc/daemon_call.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fake_daemon_process.h"
#include "ipc/client.h"
#include "ipc/home.h"
#include "run_coroutine.h"

namespace pelto::ipc {
namespace {

using pelto::testing::FakeDaemonProcess;
using testing::run_coroutine;

// Points PELTO_HOME at `home` for the length of a test.
class ScopedPeltoHome {
 public:
  // The old value is copied into a string at once, because the pointer from getenv may not survive
  // the setenv that follows.
  explicit ScopedPeltoHome(const std::string& home) {
    if (const char* old = std::getenv("PELTO_HOME")) saved_ = old;
    ::setenv("PELTO_HOME", home.c_str(), 1);
  }
  // Puts the old value back, or removes the variable if there was none, so nested scopes unwind in
  // reverse order.
  ~ScopedPeltoHome() {
    saved_ ? ::setenv("PELTO_HOME", saved_->c_str(), 1) : ::unsetenv("PELTO_HOME");
  }

 private:
  // Empty when the variable was not set at all, which differs from being set to an empty string.
  std::optional<std::string> saved_;
};

// "value: …" or "error: …".
template <class T>
std::string outcome(const std::expected<T, std::string>& result) {
  if (!result) return "error: " + result.error();
  // The branch must be constexpr: a std::string has no key(), so the other branch may not be
  // compiled for it. Payloads are shown by their key, not their content.
  if constexpr (std::is_same_v<T, std::string>) {
    return "value: " + *result;
  } else {
    return "value: " + std::string(result->key());
  }
}

// Gives each test its own fake daemon and points PELTO_HOME at it, which is how calls without a
// socket argument reach it. daemon_ must stay declared before home_, whose initializer reads
// daemon_.home(); on teardown the variable is restored before the daemon goes.
class DaemonCallTest : public ::testing::Test {
 protected:
  FakeDaemonProcess daemon_{R"({"default": "close"})"};
  ScopedPeltoHome home_{daemon_.home().string()};

  // Installs the spec as the default reply, so it answers whatever command is sent, and returns
  // the result as text. The spec is pasted in as JSON, so a bare word such as "close" needs its
  // own quotes.
  std::string action_with(const std::string& reply_spec) {
    daemon_.set_scenario(R"({"default": )" + reply_spec + "}");
    return outcome(run_coroutine(daemon_action(cmd::Status{})));
  }
};

// A message payload yields its text and another payload yields "ok", but ok without data is an
// error. When ok is false the data is ignored; a missing error gets a stock text, while an empty
// one is kept as it is.
TEST_F(DaemonCallTest, ActionOutcomesForEveryReplyShape) {
  struct Case {
    std::string reply_spec;  // the fake daemon's reply, in its scenario form
    std::string outcome;
  };
  const std::string big(20000, 'm');
  // Positions in the error texts follow from the bytes. The prefix {"ok":" takes indexes 0 to 6,
  // so the bad byte is at 7. The cut-off character is "incomplete" when the stream ends there, but
  // "invalid" when a line feed follows. In the pong reply, column 28 is the brace that closes the
  // pong object.
  const std::vector<Case> cases = {
      {R"({"reply": {"ok": true, "error": null, "data": {"message": "done"}}})", "value: done"},
      {R"({"reply": {"ok": true, "error": null, "data": {"sites": []}}})", "value: ok"},
      {R"({"reply": {"ok": true, "error": null, "data": null}})", "error: empty daemon response"},
      {R"({"reply": {"ok": true, "error": "ignored"}})", "error: empty daemon response"},
      {R"({"reply": {"ok": false, "error": "no such site", "data": {"message": "x"}}})",
       "error: no such site"},
      {R"({"reply": {"ok": false}})", "error: unknown daemon error"},
      {R"({"reply": {"ok": false, "error": ""}})", "error: "},
      // Trailing white space before the line feed, ASCII and other.
      {R"({"raw": "{\"ok\":true,\"data\":{\"message\":\"a\"}}  \t\r"})", "value: a"},
      {R"({"raw": "{\"ok\":true,\"data\":{\"message\":\"a\"}}\u00a0\u3000\u2029"})", "value: a"},
      // Leading white space is the reader's: JSON white space only.
      {R"({"raw": " \t{\"ok\":true,\"data\":{\"message\":\"b\"}}"})", "value: b"},
      {R"({"raw": "{\"ok\":true,\"data\":{\"message\":\"whole\"}}", "no_newline": true})",
       "value: whole"},
      {R"({"raw": "{\"ok\":true,\"data\":{\"message\":\"first\"}}\n{\"ok\":true,\"data\":{\"message\":\"second\"}}"})",
       "value: first"},
      {R"({"reply": {"ok": true, "data": {"message": ")" + big + R"("}}})", "value: " + big},
      {R"("close")",
       "error: daemon unreachable: connection closed before a full message was received"},
      {R"({"raw": ""})",
       "error: daemon unreachable: json: EOF while parsing a value at line 1 column 0"},
      {R"({"raw": "{}"})",
       "error: daemon unreachable: json: missing field `ok` at line 1 column 2"},
      {R"({"raw": "{\"ok\":true,\"data\":{\"pong\":{}}}"})",
       "error: daemon unreachable: json: missing field `version` at line 1 column 28"},
      // {"ok":"<0xFF>"} and {"ok":"<first two bytes of a three-byte character>
      {R"({"raw_hex": "7b226f6b223a22ff227d"})",
       "error: daemon unreachable: io: invalid utf-8 sequence of 1 bytes from index 7"},
      {R"({"raw_hex": "7b226f6b223a22e282", "no_newline": true})",
       "error: daemon unreachable: io: incomplete utf-8 byte sequence from index 7"},
      {R"({"raw_hex": "7b226f6b223a22e282"})",
       "error: daemon unreachable: io: invalid utf-8 sequence of 2 bytes from index 7"},
  };
  for (const auto& c : cases) EXPECT_EQ(action_with(c.reply_spec), c.outcome) << c.reply_spec;

  // White space after the object is accepted above, but any other character is not. Only the text
  // up to the column number is compared.
  const std::string trailing = action_with(R"({"raw": "{\"ok\":true} x"})");
  EXPECT_TRUE(trailing.starts_with(
      "error: daemon unreachable: json: trailing characters at line 1 column "))
      << trailing;
}

TEST_F(DaemonCallTest, CallReturnsThePayload) {
  // The status reply is an array rather than an object: its items are taken by position as ok,
  // error and data.
  daemon_.set_scenario(R"({"commands": {
    "list_sites": {"reply": {"ok": true, "error": null, "data": {"sites": []}}},
    "status": {"raw": "[true,null,{\"message\":\"arr\"}]"}
  }})");
  const auto sites = run_coroutine(daemon_call(cmd::ListSites{}));
  ASSERT_TRUE(sites.has_value()) << sites.error();
  const auto* list = sites->get_if<ResponseDataVariant::kSites>();
  // get_if gives null for another kind of payload, so this must stop the test before list is
  // dereferenced.
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->empty());
  EXPECT_EQ(outcome(run_coroutine(daemon_call(cmd::Status{}))), "value: message");
}

// Each request arrives as one line, encoded as the table says.
TEST_F(DaemonCallTest, SendsOneLinePerRequest) {
  daemon_.set_scenario(R"({"default": {"reply": {"ok": true, "data": {"message": "m"}}}})");
  // The calls run one after another in a single coroutine, each finished before the next starts,
  // so the order of the recorded requests is fixed.
  auto task = []() -> asio::awaitable<std::vector<std::string>> {
    std::vector<std::string> results;
    // Commands built inside the co_await expression itself.
    results.push_back(outcome(
        co_await daemon_action(cmd::Link{std::string(100, 'p') + "\n\"\\", std::string(40, 'n')})));
    results.push_back(outcome(co_await daemon_action(cmd::Link{"/a", std::nullopt})));
    SettingsPatch patch;
    // Only this field is set; the unset ones are still sent, as null, just like the missing name
    // of the link above.
    patch.http_port = 8080;
    results.push_back(outcome(co_await daemon_action(cmd::UpdateSettings{patch})));
    co_return results;
  };
  EXPECT_EQ(run_coroutine(task()), (std::vector<std::string>{"value: m", "value: m", "value: m"}));
  EXPECT_EQ(
      daemon_.requests(),
      (std::vector<std::string>{
          R"({"cmd":"link","path":")" + std::string(100, 'p') + R"(\n\"\\","name":")" +
              std::string(40, 'n') + R"("})",
          R"({"cmd":"link","path":"/a","name":null})",
          R"({"cmd":"update_settings","patch":{"tld":null,"default_php":null,"auto_start":null,)"
          R"("http_port":8080,"https_port":null,"dns_port":null,"mail_enabled":null,"mail_port":null}})",
      }));
  // The line feed inside the path is escaped, so the only raw one is the terminator at the end.
  const std::string line = request_line(Request(cmd::Park{"a\nb"}));
  EXPECT_EQ(line, "{\"cmd\":\"park\",\"path\":\"a\\nb\"}\n");
  // The line is just 29 bytes long, so a capacity of 128 shows that room was reserved ahead.
  EXPECT_GE(line.capacity(), 128u);
}

TEST_F(DaemonCallTest, PingConnectsAndSendsNothing) {
  EXPECT_TRUE(run_coroutine(daemon_ping(daemon_.socket_path())));
  EXPECT_FALSE(run_coroutine(daemon_ping(daemon_.home() / "run" / "missing.sock")));
  // Connecting alone must not leave a request behind.
  EXPECT_TRUE(daemon_.requests().empty());
}

TEST(DaemonCallFailureTest, NoDaemonAndOverlongSocketPaths) {
  // mkdtemp writes the final name into this buffer, so it has to be a writable array.
  char pattern[] = "/tmp/pelto-nodaemon-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  {
    ScopedPeltoHome home(dir.string());
    EXPECT_EQ(outcome(run_coroutine(daemon_call(cmd::ListSites{}))),
              "error: daemon unreachable: io: No such file or directory (os error 2)");
  }
  // <home>/run/peltod.sock of exactly 103 bytes is tried; of 104 it is refused at once.
  const std::size_t suffix = std::string_view("/run/peltod.sock").size();
  for (const std::size_t length : {103u, 104u}) {
    // Pads the home with "h" to reach the wanted length. The directory is 26 bytes and the suffix
    // 16, so for 103 the padding is 103 - 16 - 26 - 1 = 60, the 1 being the slash, and for 104 it
    // is 61.
    const std::string home =
        dir.string() + "/" + std::string(length - suffix - dir.string().size() - 1, 'h');
    ScopedPeltoHome scoped(home);
    // Guards the arithmetic: with a wrong length the cases below would no longer sit on either
    // side of the limit.
    ASSERT_EQ(daemon_socket_path(home).string().size(), length);
    // The padded folder is never created, so the shorter path gets as far as connecting and finds
    // no file.
    EXPECT_EQ(outcome(run_coroutine(daemon_action(cmd::Status{}))),
              length == 103
                  ? "error: daemon unreachable: io: No such file or directory (os error 2)"
                  : "error: daemon unreachable: io: path must be shorter than SUN_LEN");
    EXPECT_FALSE(run_coroutine(daemon_ping(daemon_socket_path(home))));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pelto::ipc
