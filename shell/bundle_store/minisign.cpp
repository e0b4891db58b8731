/*
 * Parses minisign public-key and signature texts and verifies them with OpenSSL. Both parsers
 * split the text into lines, Base64-decode a fixed-size record and copy fixed offsets into arrays.
 * verify checks that the key ids match, that the Ed25519 signature covers the message or its
 * BLAKE2b-512 digest, and that the global signature covers the signature bytes plus the trusted
 * comment. OpenSSL objects are held in unique_ptr with custom deleters, so every early return
 * frees them.
 */
#include "bundle_store/minisign.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bundle_store/base64.h"
#include "bundle_store/text.h"

namespace tarvix::minisign {

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// A Base64 line of a key or signature file, with the spaces around it.
std::optional<std::string> decode_line(std::string_view line) {
  // An all-blank line gives nothing rather than an empty decode.
  const auto first = line.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  const auto last = line.find_last_not_of(" \t\r\n");
  return base64::decode(line.substr(first, last - first + 1));
}

template <std::size_t N>
void copy_bytes(std::string_view from, std::array<std::uint8_t, N>& to) {
  // `from` must hold at least N bytes; every caller guarantees this through its size check and
  // substr lengths.
  std::copy_n(reinterpret_cast<const std::uint8_t*>(from.data()), N, to.begin());
}

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

bool ed25519_verify(const std::array<std::uint8_t, 32>& key,
                    const std::array<std::uint8_t, 64>& signature, const unsigned char* message,
                    std::size_t length) {
  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
  if (!pkey) return false;
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx) return false;
  // Ed25519 takes no separate digest, so the digest type is null and the one-shot EVP_DigestVerify
  // call is used.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message, length) == 1;
}

std::optional<std::array<std::uint8_t, 64>> blake2b512(std::string_view message) {
  std::array<std::uint8_t, 64> digest{};
  unsigned int length = 0;
  // The reported length must equal 64 before the digest is trusted as complete.
  if (EVP_Digest(message.data(), message.size(), digest.data(), &length, EVP_blake2b512(),
                 nullptr) != 1 ||
      length != digest.size()) {
    return std::nullopt;
  }
  return digest;
}

}  // namespace

std::optional<PublicKey> parse_public_key(std::string_view file_text) {
  const auto lines = bundle_text::split_lines(file_text);
  if (lines.size() < 2) return std::nullopt;
  const auto record = decode_line(lines[1]);
  // 42 bytes = 2 for "Ed" + 8 for the key id + 32 for the key; the comment line is not checked.
  if (!record || record->size() != 42 || record->compare(0, 2, "Ed") != 0) return std::nullopt;
  PublicKey key;
  copy_bytes(std::string_view(*record).substr(2, 8), key.key_id);
  copy_bytes(std::string_view(*record).substr(10, 32), key.key);
  return key;
}

std::optional<Signature> parse_signature(std::string_view file_text) {
  const auto lines = bundle_text::split_lines(file_text);
  if (lines.size() < 4) return std::nullopt;
  if (!lines[0].starts_with(kUntrustedPrefix)) return std::nullopt;
  const auto record = decode_line(lines[1]);
  // 74 bytes = 2 for the algorithm tag + 8 for the key id + 64 for the signature.
  if (!record || record->size() != 74) return std::nullopt;
  Signature signature;
  if (record->compare(0, 2, "Ed") == 0) {
    signature.prehashed = false;
  } else if (record->compare(0, 2, "ED") == 0) {
    signature.prehashed = true;
  } else {
    return std::nullopt;
  }
  copy_bytes(std::string_view(*record).substr(2, 8), signature.key_id);
  copy_bytes(std::string_view(*record).substr(10, 64), signature.signature);
  if (!lines[2].starts_with(kTrustedPrefix)) return std::nullopt;
  // The comment text after the prefix is kept as it stands, because the global signature is
  // checked against these exact bytes.
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  const auto global = decode_line(lines[3]);
  if (!global || global->size() != 64) return std::nullopt;
  copy_bytes(*global, signature.global_signature);
  return signature;
}

bool verify(const PublicKey& key, const Signature& signature, std::string_view message) {
  // Mismatching key ids fail before any cryptographic work is done.
  if (key.key_id != signature.key_id) return false;
  bool valid = false;
  if (signature.prehashed) {
    // For "ED" signatures, the signed message is the 64-byte BLAKE2b-512 digest, not the manifest
    // itself.
    const auto digest = blake2b512(message);
    if (!digest) return false;
    valid = ed25519_verify(key.key, signature.signature, digest->data(), digest->size());
  } else {
    valid = ed25519_verify(key.key, signature.signature,
                           reinterpret_cast<const unsigned char*>(message.data()), message.size());
  }
  if (!valid) return false;
  // The global signature covers the 64 signature bytes followed directly by the trusted comment
  // bytes, with no separator.
  std::vector<unsigned char> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  return ed25519_verify(key.key, signature.global_signature, global.data(), global.size());
}

}  // namespace tarvix::minisign
