// Minisign signatures made by the minisign tool, checked by the updater.
#include "update/minisign.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/temp_dir.h"
#include "update/update_fixture.h"

namespace pelto::update {
namespace {

using test::read_file;
using test::SigningKey;
using test::write_file;

// The key pairs are made once for the suite and live in one temporary folder, which has to outlast
// them because they hold only paths into it.
class Minisign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing_support::TempDir;
    ours_ = new SigningKey(SigningKey::create(dir_->path(), "ours"));
    theirs_ = new SigningKey(SigningKey::create(dir_->path(), "theirs"));
  }
  static void TearDownTestSuite() {
    delete theirs_;
    delete ours_;
    delete dir_;
  }

  static PublicKey key(const SigningKey& k) { return *parse_public_key_setting(k.setting()); }

  // Each call overwrites the same data file. The signature comes back as text, so one returned
  // earlier stays usable.
  static std::string sign(std::string_view data, const SigningKey& k, bool legacy) {
    const auto file = dir_->path() / "data";
    write_file(file, data);
    return k.sign(file, legacy);
  }

  static inline testing_support::TempDir* dir_ = nullptr;
  static inline SigningKey* ours_ = nullptr;
  static inline SigningKey* theirs_ = nullptr;
};

TEST_F(Minisign, ReadsTheConfiguredKey) {
  const std::string setting = ours_->setting();
  // Base64 writes 3 bytes as 4 characters, so 152 characters stand for a file of 112 to 114 bytes.
  EXPECT_EQ(setting.size(), 152u);
  const auto k = parse_public_key_setting(setting);
  ASSERT_TRUE(k.has_value()) << k.error();
  // The comment line ends in the key id, which minisign writes without
  // leading zeros (one key in sixteen has one).
  std::string id = key_id_text(k->key_id);
  // An id such as 0A1B becomes A1B. For an id of zeros alone the search finds nothing, and the
  // minimum then leaves a single 0.
  id.erase(0, std::min(id.find_first_not_of('0'), id.size() - 1));
  const std::string file = read_file(ours_->public_file);
  EXPECT_NE(file.find("minisign public key " + id + "\n"), std::string::npos) << file;

  for (const char* bad : {"", "not base64!", "dW50cnVzdGVkIGNvbW1lbnQ6IHgK"}) {
    EXPECT_EQ(parse_public_key_setting(bad).error(),
              "the configured update public key is not a minisign public key")
        << bad;
  }
}

TEST_F(Minisign, VerifiesBothForms) {
  const std::string data = "package bytes\n";
  for (bool legacy : {false, true}) {
    const auto sig = parse_signature(sign(data, *ours_, legacy));
    ASSERT_TRUE(sig.has_value()) << sig.error();
    EXPECT_EQ(sig->prehashed, !legacy);
    // This text is the default trusted comment of SigningKey::sign; RefusesWhatDoesNotVerify
    // searches for it too.
    EXPECT_EQ(sig->trusted_comment, "pelto test package");
    EXPECT_TRUE(verify(key(*ours_), *sig, data).has_value()) << legacy;
  }
}

TEST_F(Minisign, RefusesWhatDoesNotVerify) {
  const std::string data = "package bytes\n";
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "prehashed");
    const std::string text = sign(data, *ours_, legacy);
    const Signature sig = *parse_signature(text);

    // The key id still matches here, so the check gets as far as the signature over the data.
    EXPECT_EQ(verify(key(*ours_), sig, "package bytes!\n").error(),
              "the update package does not match its signature");

    // A different key id gets its own message naming both keys, rather than the one for a mismatch
    // with the data.
    const auto other = verify(key(*theirs_), sig, data);
    ASSERT_FALSE(other.has_value());
    EXPECT_EQ(other.error(), "the update package is signed by key " + key_id_text(sig.key_id) +
                                 ", not by the key " + key_id_text(key(*theirs_).key_id));

    std::string edited = text;
    const auto at = edited.find("pelto test package");
    // The replacement has the same length and leaves the signature line alone, so the data still
    // verifies and only the trusted comment fails.
    edited.replace(at, 5, "PELTO");
    EXPECT_EQ(verify(key(*ours_), *parse_signature(edited), data).error(),
              "the update signature's trusted comment does not match its signature");

    // Another key's signature with our key id pasted in still fails.
    Signature forged = *parse_signature(sign(data, *theirs_, legacy));
    forged.key_id = sig.key_id;
    EXPECT_EQ(verify(key(*ours_), forged, data).error(),
              "the update package does not match its signature");
  }
}

TEST_F(Minisign, RefusesMalformedSignatures) {
  const std::string good = sign("x", *ours_, false);
  // Returns line n of the good signature, counted from 0 and without its newline, so each case
  // below has to put the newlines back.
  const auto line = [&](int n) {
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) start = good.find('\n', start) + 1;
    return good.substr(start, good.find('\n', start) - start);
  };
  // In order: nothing at all, the signature line alone, the last two lines missing, a last line
  // that is too short, one character too many on the signature line, a wrong prefix on the trusted
  // comment, and a fifth line.
  const std::string cases[] = {
      "",
      line(1),
      line(0) + "\n" + line(1) + "\n",
      line(0) + "\n" + line(1) + "\n" + line(2) + "\n" + "AAAA\n",
      line(0) + "\n" + line(1) + "x\n" + line(2) + "\n" + line(3) + "\n",
      line(0) + "\n" + line(1) + "\n" + "comment: x\n" + line(3) + "\n",
      good + "extra\n",
  };
  for (const auto& text : cases) {
    EXPECT_EQ(parse_signature(text).error(), "the update signature is not a minisign signature")
        << text;
  }
}

}  // namespace
}  // namespace pelto::update
