/*
 * Checks the bundle text helpers against fixed inputs. is_utf8 must accept well-formed sequences
 * of every length and refuse stray, truncated, overlong, surrogate and out-of-range bytes. trim
 * must strip Unicode white space from both ends but keep format characters such as the zero-width
 * space and the byte-order mark. split_lines must break at line feeds only, drop one carriage
 * return before each feed, and yield no empty last line for a trailing feed.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "bundle_store/text.h"
#include "support/test_helpers.h"

namespace {

using tarvix::testing::printable;

using tarvix::bundle_text::is_utf8;
using tarvix::bundle_text::split_lines;
using tarvix::bundle_text::trim;

// Sequences of one to four bytes are covered, plus the empty string, which has nothing to refuse.
TEST(Utf8, AcceptsWellFormedText) {
  EXPECT_TRUE(is_utf8(""));
  EXPECT_TRUE(is_utf8("plain ascii"));
  EXPECT_TRUE(is_utf8("\xc3\xa9"));              // é
  EXPECT_TRUE(is_utf8("\xe2\x82\xac"));          // €
  EXPECT_TRUE(is_utf8("\xf0\x9f\x98\x80"));      // U+1F600
  EXPECT_TRUE(is_utf8("\xf4\x8f\xbf\xbf"));      // U+10FFFF
  // Built with an explicit length of 3, because a plain literal would stop at the embedded NUL and
  // only test "a".
  EXPECT_TRUE(is_utf8(std::string("a\0b", 3)));  // NUL is a character
}

TEST(Utf8, RefusesMalformedText) {
  EXPECT_FALSE(is_utf8("\xff"));
  EXPECT_FALSE(is_utf8("\x80"));              // lone continuation byte
  EXPECT_FALSE(is_utf8("\xc3"));              // cut short
  EXPECT_FALSE(is_utf8("\xc0\xaf"));          // overlong "/"
  EXPECT_FALSE(is_utf8("\xe0\x80\xaf"));      // overlong
  EXPECT_FALSE(is_utf8("\xed\xa0\x80"));      // surrogate U+D800
  EXPECT_FALSE(is_utf8("\xf4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_FALSE(is_utf8("\xef\xbb"));          // half a byte-order mark
}

struct TrimCase {
  std::string text;
  std::string trimmed;
  // On failure gtest prints the parameter through PrintTo; only the input is shown, passed through
  // printable rather than written raw.
  friend void PrintTo(const TrimCase& c, std::ostream* os) { *os << printable(c.text); }
};

class Trim : public ::testing::TestWithParam<TrimCase> {};

// For each case, trim applied to text must give exactly trimmed.
TEST_P(Trim, RemovesUnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trim(GetParam().text), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Trim,
    ::testing::Values(TrimCase{"", ""}, TrimCase{"  0.2.2-17\r\n", "0.2.2-17"},
                      TrimCase{"\t\v\f 0.2.2-17 \x1c", "0.2.2-17 \x1c"},  // U+001C is not
                      TrimCase{"\xc2\xa0"
                               "0.2.2-17\xc2\x85",
                               "0.2.2-17"},                        // NBSP, NEL
                      TrimCase{"\xe3\x80\x80x\xe2\x80\xa8", "x"},  // U+3000, U+2028
                      TrimCase{"\xe2\x80\x80\xe2\x80\x8a"
                               "x\xe2\x80\xaf\xe2\x81\x9f",
                               "x"},
                      TrimCase{"\xe1\x9a\x80x\xe2\x80\xa9", "x"},  // U+1680, U+2029
                      TrimCase{"\xe2\x80\x8bx\xe2\x80\x8b", "\xe2\x80\x8bx\xe2\x80\x8b"},  // ZWSP
                      TrimCase{"\xef\xbb\xbfx", "\xef\xbb\xbfx"},  // a BOM is not white space
                      TrimCase{"a b", "a b"}, TrimCase{" \r\n\t ", ""}));

TEST(SplitLines, SplitsAtLineFeedsAndDropsOneCarriageReturn) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(split_lines(""), Lines{});
  EXPECT_EQ(split_lines("a"), Lines{"a"});
  EXPECT_EQ(split_lines("a\n"), Lines{"a"});
  EXPECT_EQ(split_lines("a\r\nb"), (Lines{"a", "b"}));
  // Worked case: "a\r\r\nb\n\n" gives "a\r", "b" and ""; only the carriage return next to each
  // feed goes, and the final feed closes the empty third line without opening a fourth.
  EXPECT_EQ(split_lines("a\r\r\nb\n\n"), (Lines{"a\r", "b", ""}));
  // A carriage return with no line feed after it is plain text.
  EXPECT_EQ(split_lines("a\rb"), Lines{"a\rb"});
  // A lone feed gives one empty line, while the empty string gives none.
  EXPECT_EQ(split_lines("\n"), Lines{""});
}

}  // namespace
