/*
 * Decodes the configured public key and a signature file's text into fixed-size arrays, then
 * checks data against them with libsodium. Both parsers split the text with lines_of, decode with
 * decode_base64 and test the decoded length before copying, so verify gets fully filled fields.
 * verify compares the key ids, checks the signature over the data, and last checks the global
 * signature that binds the trusted comment to it. The one piece of shared state is the result of
 * starting libsodium, kept by sodium_ready.
 */
#include "update/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "update/texts.h"

namespace pelto::update {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

bool sodium_ready() {
  // sodium_init returns 0 the first time, 1 when it has already run and -1 on failure. The static
  // runs it once, even with several threads, and a failure is kept for the life of the process.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::expected<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view text) {
  if (text.empty()) return std::unexpected(std::string(texts::kInvalidBase64));
  std::vector<std::uint8_t> out(text.size());
  std::size_t len = 0;
  const char* end = nullptr;
  // Decoded bytes never outnumber the characters, so a buffer of text.size() is enough. Because
  // `end` is passed, libsodium can succeed after stopping at a foreign character; comparing `end`
  // with the end of the text turns that into a failure.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::unexpected(std::string(texts::kInvalidBase64));
  }
  out.resize(len);
  return out;
}

// A final line break adds no empty line: "a\n" gives one line, "a\n\n" gives two. The views point
// into `text`, which must outlive them.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string key_id_text(const std::array<std::uint8_t, 8>& id) {
  // Stored little-endian; shown as one 64-bit number.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Walks from the last byte to the first: 01 02 03 04 05 06 07 08 becomes "0807060504030201".
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    out += kHex[*it >> 4];
    out += kHex[*it & 0xF];
  }
  return out;
}

std::expected<PublicKey, std::string> parse_public_key_file(std::string_view text) {
  std::string_view key_line;
  for (auto line : lines_of(text)) {
    if (line.empty() || line.starts_with(kUntrusted)) continue;
    // A second key line is an error, so there is no guessing which one counts. With no key line at
    // all, decode_base64 refuses the empty text below.
    if (!key_line.empty()) return std::unexpected(std::string(texts::kBadPublicKey));
    key_line = line;
  }
  auto bytes = decode_base64(key_line);
  // 42 bytes are 2 algorithm letters, 8 of key id and 32 of key.
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    return std::unexpected(std::string(texts::kBadPublicKey));
  }
  PublicKey key;
  std::copy_n(bytes->begin() + 2, 8, key.key_id.begin());
  std::copy_n(bytes->begin() + 10, 32, key.key.begin());
  return key;
}

std::expected<PublicKey, std::string> parse_public_key_setting(std::string_view setting) {
  auto file = decode_base64(setting);
  if (!file) return std::unexpected(std::string(texts::kBadPublicKey));
  return parse_public_key_file(
      std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
}

std::expected<Signature, std::string> parse_signature(std::string_view text) {
  const auto bad = std::unexpected(std::string(texts::kBadSignature));
  const auto lines = lines_of(text);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return bad;
  }
  // Blank lines may follow the fourth; any other content is refused.
  for (std::size_t i = 4; i < lines.size(); ++i) {
    if (!lines[i].empty()) return bad;
  }
  auto sig = decode_base64(lines[1]);
  // 74 bytes are 2 algorithm letters, 8 of key id and 64 of signature.
  if (!sig || sig->size() != 74 || (*sig)[0] != 'E') return bad;
  Signature out;
  if ((*sig)[1] == 'D') {
    out.prehashed = true;
  } else if ((*sig)[1] == 'd') {
    out.prehashed = false;
  } else {
    return std::unexpected(std::string(texts::kUnknownSignatureAlgorithm));
  }
  std::copy_n(sig->begin() + 2, 8, out.key_id.begin());
  std::copy_n(sig->begin() + 10, 64, out.signature.begin());
  // The prefix is cut off because the global signature covers only the text after it.
  out.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  auto global = decode_base64(lines[3]);
  if (!global || global->size() != 64) return bad;
  std::copy_n(global->begin(), 64, out.global_signature.begin());
  return out;
}

std::expected<void, std::string> verify(const PublicKey& key, const Signature& sig,
                                        std::string_view data) {
  if (!sodium_ready()) return std::unexpected(std::string(texts::kNoCrypto));
  // Compared first, so that another key's signature gets a message naming both ids instead of a
  // plain mismatch.
  if (sig.key_id != key.key_id) {
    return std::unexpected(texts::foreign_key(key_id_text(sig.key_id), key_id_text(key.key_id)));
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  int rc;
  if (sig.prehashed) {
    // The full 64-byte length matters: BLAKE2b mixes the output length into the hash, so a shorter
    // one would not be a prefix of this.
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash, bytes, data.size(), nullptr, 0);
    rc = crypto_sign_verify_detached(sig.signature.data(), hash, sizeof hash, key.key.data());
  } else {
    rc = crypto_sign_verify_detached(sig.signature.data(), bytes, data.size(), key.key.data());
  }
  if (rc != 0) return std::unexpected(std::string(texts::kSignatureMismatch));

  // Rebuilds the message of the global signature: a 20-byte comment makes 64 + 20 = 84 bytes.
  std::vector<unsigned char> global(sig.signature.begin(), sig.signature.end());
  global.insert(global.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), global.data(), global.size(),
                                  key.key.data()) != 0) {
    return std::unexpected(std::string(texts::kTrustedCommentMismatch));
  }
  return {};
}

}  // namespace pelto::update
