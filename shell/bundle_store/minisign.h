#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// minisign public keys and signatures, verified with OpenSSL (Ed25519, and
// BLAKE2b-512 for prehashed signatures).
//
// A public-key file is a comment line and the Base64 of a 42-byte record:
// "Ed", an 8-byte key id, the 32-byte Ed25519 key. A signature file is four
// lines: "untrusted comment: ...", the Base64 of "Ed" (the message itself is
// signed) or "ED" (its BLAKE2b-512 hash is signed), the key id and the 64-byte
// signature; "trusted comment: <text>"; and the Base64 of the global
// signature, which signs the signature bytes followed by <text>.
namespace tarvix::minisign {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;  // "ED" rather than the legacy "Ed"
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // without its "trusted comment: " prefix
  std::array<std::uint8_t, 64> global_signature{};
};

// Reads the text of a public-key file (not Base64-wrapped).
[[nodiscard]] std::optional<PublicKey> parse_public_key(std::string_view file_text);

// Reads the text of a signature file (not Base64-wrapped).
[[nodiscard]] std::optional<Signature> parse_signature(std::string_view file_text);

// True when the key ids match, the signature signs `message` (or its
// BLAKE2b-512 hash) and the global signature signs the trusted comment.
[[nodiscard]] bool verify(const PublicKey& key, const Signature& signature,
                          std::string_view message);

}  // namespace tarvix::minisign
