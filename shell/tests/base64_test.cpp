/*
 * Checks a strict base64 codec. decode yields the bytes or nothing, and accepts only the standard
 * alphabet in complete, padded 4-character groups with zero unused bits and no white space. encode
 * pads to whole groups. A round trip covers every byte value at every length up to 256.
 */
#include "bundle_store/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using tarvix::base64::decode;
using tarvix::base64::encode;

struct DecodeCase {
  const char* name;
  std::string text;
  std::optional<std::string> bytes;  // nothing: refused
  // gtest prints parameters through PrintTo, so a failing case shows its name rather than its raw
  // bytes.
  friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class Base64Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Base64Decode, DecodesStrictly) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(decode(c.text), c.bytes) << c.name;
}

// In the trailing-bit cases, two characters carry 12 bits but one byte uses 8, so the low 4 bits
// of the last character must be zero: g (index 32) passes and h (33) fails. Zm9= fails the same
// way, because 9 is index 61 and its low two bits are 01.
INSTANTIATE_TEST_SUITE_P(
    Cases, Base64Decode,
    ::testing::Values(DecodeCase{"empty", "", std::string()},
                      DecodeCase{"one byte", "Zg==", std::string("f")},
                      DecodeCase{"two bytes", "Zm8=", std::string("fo")},
                      DecodeCase{"three bytes", "Zm9v", std::string("foo")},
                      DecodeCase{"six bytes", "Zm9vYmFy", std::string("foobar")},
                      DecodeCase{"both extra symbols", "+/+/", std::string("\xfb\xff\xbf", 3)},
                      DecodeCase{"zero bytes inside", "AAAA", std::string(3, '\0')},
                      DecodeCase{"unpadded one byte", "Zg", std::nullopt},
                      DecodeCase{"unpadded two bytes", "Zm8", std::nullopt},
                      DecodeCase{"half padding", "Zg=", std::nullopt},
                      DecodeCase{"trailing bits one byte", "Zh==", std::nullopt},
                      DecodeCase{"trailing bits two bytes", "Zm9=", std::nullopt},
                      DecodeCase{"padding inside", "Zg==Zm9v", std::nullopt},
                      DecodeCase{"padding in the middle of a group", "Z=9v", std::nullopt},
                      DecodeCase{"three padding symbols", "Z===", std::nullopt},
                      DecodeCase{"only padding", "====", std::nullopt},
                      DecodeCase{"url-safe alphabet", "-_-_", std::nullopt},
                      DecodeCase{"white space inside", "Zm9v Zm9v", std::nullopt},
                      DecodeCase{"line feed at the end", "Zm9v\n", std::nullopt},
                      DecodeCase{"leading space", " Zm9v", std::nullopt},
                      DecodeCase{"non-ASCII", "Zm9\xc3\xa9", std::nullopt},
                      DecodeCase{"NUL", std::string("Zm9\0", 4), std::nullopt}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) {
      std::string name = info.param.name;
      for (char& c : name) {
        // gtest names may hold only letters, digits and underscores, so "one byte" becomes
        // one_byte. The unsigned char cast keeps isalnum defined for bytes above 127.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(Base64, EncodesWithPadding) {
  EXPECT_EQ(encode(""), "");
  EXPECT_EQ(encode("f"), "Zg==");
  EXPECT_EQ(encode("fo"), "Zm8=");
  EXPECT_EQ(encode("foo"), "Zm9v");
  EXPECT_EQ(encode("foobar"), "Zm9vYmFy");
}

TEST(Base64, RoundTripsEveryByteValueAndLength) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  // Lengths 0 to 256 cover all three remainders modulo 3, so every padding form is exercised over
  // every byte value.
  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    const std::string part = bytes.substr(0, length);
    EXPECT_EQ(decode(encode(part)), part) << length;
  }
}

}  // namespace
