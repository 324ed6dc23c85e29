// Minisign public keys and signatures, checked with Ed25519 (libsodium).
//
// A signature file has four lines: an untrusted comment, the signature
// (algorithm "ED": over the BLAKE2b-512 hash of the file, or the legacy "Ed":
// over the file itself; then the signing key's id and 64 signature bytes), the
// trusted comment, and the global signature over the signature bytes followed
// by the trusted comment's text.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace pelto::update {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = true;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// The configured key: base64 of the two-line public-key file (comment, key).
std::expected<PublicKey, std::string> parse_public_key_setting(std::string_view setting);
// The key line of a public-key file alone, or the whole file.
std::expected<PublicKey, std::string> parse_public_key_file(std::string_view text);
std::expected<Signature, std::string> parse_signature(std::string_view text);

// The key id as minisign prints it: 16 upper-case hexadecimal digits.
std::string key_id_text(const std::array<std::uint8_t, 8>& id);

// Checks that `sig` was made by `key` over `data`, and that its trusted
// comment is the one signed with it.
std::expected<void, std::string> verify(const PublicKey& key, const Signature& sig,
                                        std::string_view data);

}  // namespace pelto::update
