/*
 * Tests minisign key and signature parsing and verify() against signatures from two fixture
 * signers, the minisign program and OpensslKey, each in its legacy and prehashed algorithms. The
 * helper verifies() chains parse_public_key, parse_signature and verify, so a refusal at any stage
 * reads as false. Text helpers read or replace one line by index and flip one bit inside a Base64
 * line. The MinisignTamper table applies each change to a freshly signed file, after asserting
 * that the untouched file verifies, so only the change can explain a refusal.
 */
#include "bundle_store/minisign.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "bundle_store/base64.h"
#include "support/bundle_fixtures.h"

namespace {

using tarvix::minisign::parse_public_key;
using tarvix::minisign::parse_signature;
using tarvix::minisign::verify;
using tarvix::testing::Algorithm;
using tarvix::testing::MinisignKey;
using tarvix::testing::OpensslKey;
using tarvix::testing::SigningKey;

// Ends in a newline. The tests append a space to it to show that every byte of the message is
// covered by the signature.
const std::string kMessage = "{\"native\":\"0.2.2\",\"build\":17,\"files\":[]}\n";
// Holds a tab; it must come back byte for byte as the parsed trusted comment.
const std::string kComment = "timestamp:1700000000\tfile:bundle.json";

// Short-circuits: if either file fails to parse, verify is never called and the answer is false.
bool verifies(const std::string& key_file, const std::string& signature_file,
              const std::string& message) {
  const auto key = parse_public_key(key_file);
  const auto signature = parse_signature(signature_file);
  return key && signature && verify(*key, *signature, message);
}

// The minisign program's key is made once: it is slow-ish.
const MinisignKey& minisign_key() {
  // Function-local static: built on the first call and shared by every test in this binary.
  static const MinisignKey key;
  return key;
}

TEST(Minisign, VerifiesBothAlgorithmsOfTheMinisignProgram) {
  const auto& key = minisign_key();
  for (const Algorithm algorithm : {Algorithm::kLegacy, Algorithm::kPrehashed}) {
    const std::string signature = key.sign(kMessage, algorithm, kComment);
    const auto parsed = parse_signature(signature);
    ASSERT_TRUE(parsed);
    // The parsed prehashed flag must follow the algorithm that was used to sign.
    EXPECT_EQ(parsed->prehashed, algorithm == Algorithm::kPrehashed);
    EXPECT_EQ(parsed->trusted_comment, kComment);
    EXPECT_TRUE(verifies(key.public_key_file(), signature, kMessage));
    EXPECT_FALSE(verifies(key.public_key_file(), signature, kMessage + " "));
  }
}

TEST(Minisign, VerifiesBothAlgorithmsOfAnOpensslKey) {
  const OpensslKey key;
  for (const Algorithm algorithm : {Algorithm::kLegacy, Algorithm::kPrehashed}) {
    const std::string signature = key.sign(kMessage, algorithm, kComment);
    EXPECT_TRUE(verifies(key.public_key_file(), signature, kMessage));
  }
}

TEST(Minisign, ReadsThePublicKeyRecord) {
  const OpensslKey key;
  const auto parsed = parse_public_key(key.public_key_file());
  ASSERT_TRUE(parsed);
  // key_id is a byte container, so it is turned into a string before being compared with the
  // fixture's id.
  EXPECT_EQ(std::string(parsed->key_id.begin(), parsed->key_id.end()), key.key_id());
}

TEST(Minisign, AcceptsCarriageReturnLineEnds) {
  const OpensslKey key;
  std::string key_file = key.public_key_file();
  std::string signature = key.sign(kMessage, Algorithm::kPrehashed, kComment);
  // Puts \r before every \n, so "a\nb\n" becomes "a\r\nb\r\n"; both files are converted, but the
  // message is not.
  auto crlf = [](std::string text) {
    std::string out;
    for (char c : text) {
      if (c == '\n') out.push_back('\r');
      out.push_back(c);
    }
    return out;
  };
  EXPECT_TRUE(verifies(crlf(key_file), crlf(signature), kMessage));
}

// Replaces line `index` of a file's text.
std::string with_line(const std::string& text, std::size_t index, const std::string& line) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t i = 0; start <= text.size(); ++i) {
    const auto end = text.find('\n', start);
    // When no \n is left, the length is npos, so substr takes the rest of the text.
    const std::string current = text.substr(start, end == std::string::npos ? end : end - start);
    out += (i == index ? line : current);
    if (end == std::string::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

// Skips `index` newlines and returns that line without its \n. The text must have at least `index`
// lines; on the last line, find gives npos and the substring runs to the end.
std::string line_of(const std::string& text, std::size_t index) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

// Flips one bit of the Base64-encoded bytes on line `index`, at `byte`.
std::string flip_in_line(const std::string& text, std::size_t index, std::size_t byte) {
  auto bytes = *tarvix::base64::decode(line_of(text, index));
  bytes[byte] = static_cast<char>(bytes[byte] ^ 0x01);
  return with_line(text, index, tarvix::base64::encode(bytes));
}

struct TamperCase {
  const char* name;
  // A plain function pointer; the captureless lambdas in the table convert to it.
  std::string (*tamper)(const std::string& signature);
  friend void PrintTo(const TamperCase& c, std::ostream* os) { *os << c.name; }
};

class MinisignTamper : public ::testing::TestWithParam<TamperCase> {};

TEST_P(MinisignTamper, RefusesTheSignature) {
  const OpensslKey key;
  for (const Algorithm algorithm : {Algorithm::kLegacy, Algorithm::kPrehashed}) {
    const std::string signature = key.sign(kMessage, algorithm, kComment);
    // Asserting first ensures that the later refusal comes from the tamper alone.
    ASSERT_TRUE(verifies(key.public_key_file(), signature, kMessage));
    EXPECT_FALSE(verifies(key.public_key_file(), GetParam().tamper(signature), kMessage))
        << GetParam().name;
  }
}

// A minisign signature file has four lines: untrusted comment, the Base64 record (2-byte algorithm
// "Ed" or "ED", 8-byte key id, 64-byte signature), trusted comment, and global signature. So byte
// 3 falls in the key id and byte 40 in the signature. The cut at rfind(size-2) skips the final
// newline and drops the last line.
INSTANTIATE_TEST_SUITE_P(
    Cases, MinisignTamper,
    ::testing::Values(
        TamperCase{"trusted_comment_changed",
                   [](const std::string& s) {
                     // The global signature covers the trusted comment, so new text there must
                     // fail.
                     return with_line(s, 2, "trusted comment: timestamp:1700000001\tfile:x");
                   }},
        TamperCase{"trusted_comment_prefix_missing",
                   [](const std::string& s) {
                     // Strips "trusted " and leaves "comment: ...", so the required prefix is
                     // missing.
                     return with_line(s, 2, line_of(s, 2).substr(std::string("trusted ").size()));
                   }},
        TamperCase{"untrusted_comment_prefix_missing",
                   [](const std::string& s) { return with_line(s, 0, "signature"); }},
        TamperCase{"signature_byte_flipped",
                   [](const std::string& s) { return flip_in_line(s, 1, 40); }},
        TamperCase{"key_id_byte_flipped",
                   [](const std::string& s) { return flip_in_line(s, 1, 3); }},
        TamperCase{"algorithm_unknown",
                   [](const std::string& s) {
                     auto bytes = *tarvix::base64::decode(line_of(s, 1));
                     // The second algorithm byte becomes neither 'd' nor 'D', so the algorithm
                     // matches no known kind.
                     bytes[1] = 'x';
                     return with_line(s, 1, tarvix::base64::encode(bytes));
                   }},
        TamperCase{"algorithm_swapped",
                   [](const std::string& s) {
                     auto bytes = *tarvix::base64::decode(line_of(s, 1));
                     // Swaps legacy and prehashed. The bytes were signed under the other
                     // algorithm, so even if the record parses, it must not verify.
                     bytes[1] = bytes[1] == 'd' ? 'D' : 'd';
                     return with_line(s, 1, tarvix::base64::encode(bytes));
                   }},
        TamperCase{"global_signature_flipped",
                   [](const std::string& s) { return flip_in_line(s, 3, 10); }},
        TamperCase{"signature_record_too_short",
                   [](const std::string& s) {
                     auto bytes = *tarvix::base64::decode(line_of(s, 1));
                     // Drops the last byte, so the record is one byte shorter than its fixed size.
                     bytes.pop_back();
                     return with_line(s, 1, tarvix::base64::encode(bytes));
                   }},
        TamperCase{"global_signature_missing",
                   [](const std::string& s) { return s.substr(0, s.rfind('\n', s.size() - 2)); }},
        TamperCase{"signature_line_unpadded",
                   [](const std::string& s) {
                     // Removes the '=' padding, so unpadded Base64 must be refused.
                     std::string line = line_of(s, 1);
                     while (line.back() == '=') line.pop_back();
                     return with_line(s, 1, line);
                   }},
        TamperCase{"empty", [](const std::string&) { return std::string(); }}),
    [](const ::testing::TestParamInfo<TamperCase>& info) { return std::string(info.param.name); });

TEST(Minisign, RefusesASignatureByAnotherKey) {
  const OpensslKey key;
  const OpensslKey other;
  // The signature is made by `other`, and it must fail both under an unrelated OpensslKey and
  // under the minisign program's key.
  const std::string signature = other.sign(kMessage, Algorithm::kPrehashed, kComment);
  EXPECT_FALSE(verifies(key.public_key_file(), signature, kMessage));
  EXPECT_FALSE(verifies(minisign_key().public_key_file(), signature, kMessage));
}

TEST(Minisign, RefusesARightSignatureUnderAnotherKeyId) {
  OpensslKey key;
  // The bytes are signed by this same key, but the record carries a different id, so a key id
  // mismatch alone must cause refusal.
  key.set_signing_key_id("ABCDEFGH");
  const std::string signature = key.sign(kMessage, Algorithm::kPrehashed, kComment);
  EXPECT_FALSE(verifies(key.public_key_file(), signature, kMessage));
}

TEST(Minisign, RefusesMalformedPublicKeys) {
  const OpensslKey key;
  const std::string good = key.public_key_file();
  // The decoded public key record, which the lines below lengthen, shorten or relabel.
  const std::string record = *tarvix::base64::decode(line_of(good, 1));
  EXPECT_TRUE(parse_public_key(good));
  EXPECT_FALSE(parse_public_key(""));
  EXPECT_FALSE(parse_public_key(line_of(good, 1)));  // no comment line
  // One byte too long, then one byte too short, then the algorithm bytes replaced by "ED", then a
  // character that is not Base64.
  EXPECT_FALSE(parse_public_key(with_line(good, 1, tarvix::base64::encode(record + "x"))));
  EXPECT_FALSE(parse_public_key(with_line(good, 1, tarvix::base64::encode(record.substr(1)))));
  EXPECT_FALSE(
      parse_public_key(with_line(good, 1, tarvix::base64::encode("ED" + record.substr(2)))));
  EXPECT_FALSE(parse_public_key(with_line(good, 1, line_of(good, 1) + "!")));
}

}  // namespace
