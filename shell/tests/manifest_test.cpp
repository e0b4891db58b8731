/*
 * Checks parse_manifest against two tables of JSON text and one nesting test. ManifestAccepts
 * pairs each text with the Manifest it must yield. ManifestRefuses lists texts whose result must
 * test false. The accepted cases cover key order, white space, escaped keys, unknown keys at any
 * depth, a positional array form for the manifest and its entries, and the limits of build. The
 * refused cases pin down how strict the parser is: no trailing data, comments or byte order mark,
 * no repeated or missing keys, and build only as a plain non-negative integer that fits.
 */
#include "bundle_store/manifest.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using tarvix::FileEntry;
using tarvix::Manifest;
using tarvix::parse_manifest;

// Shaped like a hex SHA-256 digest, but its content is never checked: the "empty texts" case shows
// an empty sha256 is accepted too.
const std::string kHash(64, 'a');
// One valid entry object, reused by the keyed, positional and duplicate cases.
const std::string kEntry = R"({"path":"ui/index.html","sha256":")" + kHash + R"("})";

// build is spliced in raw, so callers pass JSON tokens such as "17", "\"17\"" or "null" to vary
// its type; manifest_with("17") gives {"native":"0.2.2","build":17,"files":[]}.
std::string manifest_with(const std::string& build, const std::string& files = "[]") {
  return R"({"native":"0.2.2","build":)" + build + R"(,"files":)" + files + "}";
}

// One accepted input and the exact Manifest it must produce.
struct AcceptCase {
  const char* name;
  std::string json;
  Manifest expected;
  // Lets gtest print a failing case by its label instead of dumping the struct's bytes.
  friend void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }
};

class ManifestAccepts : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(ManifestAccepts, Reads) {
  // The result is tested as a bool and then dereferenced, so a refused text must give an empty
  // value, never a partial manifest.
  const auto manifest = parse_manifest(GetParam().json);
  ASSERT_TRUE(manifest) << GetParam().json;
  EXPECT_EQ(*manifest, GetParam().expected);
}

// Positional order is native, build, files; kOne matches every case that carries kEntry once.
const Manifest kOne{"0.2.2", 17, {FileEntry{"ui/index.html", kHash}}};
const Manifest kEmpty{"0.2.2", 17, {}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestAccepts,
    ::testing::Values(
        AcceptCase{"plain", manifest_with("17", "[" + kEntry + "]"), kOne},
        AcceptCase{"keys in another order",
                   R"({"files":[)" + kEntry + R"(],"build":17,"native":"0.2.2"})", kOne},
        AcceptCase{"white space around", " \t\r\n" + manifest_with("17") + " \n\r\t ", kEmpty},
        AcceptCase{"escaped key and value", R"({"na\u0074ive":"0.2\u002e2","build":17,"files":[]})",
                   kEmpty},
        AcceptCase{"unknown keys of every kind",
                   R"({"x":null,"native":"0.2.2","y":[1,{"z":[true,-1.5e3]}],"build":17,)"
                   R"("w":{"native":5},"files":[],"v":"s","u":false,"t":-3,"x":1})",
                   kEmpty},
        AcceptCase{"unknown keys in an entry",
                   R"({"native":"0.2.2","build":17,"files":[{"size":12,"path":"ui/index.html",)"
                   R"("meta":{"a":[]},"sha256":")" +
                       kHash + R"("}]})",
                   kOne},
        AcceptCase{"positional manifest", R"(["0.2.2",17,[)" + kEntry + "]]", kOne},
        AcceptCase{"positional entry",
                   manifest_with("17", R"([["ui/index.html",")" + kHash + R"("]])"), kOne},
        AcceptCase{"both positional", R"(["0.2.2",17,[["ui/index.html",")" + kHash + R"("]]])",
                   kOne},
        AcceptCase{"build zero", manifest_with("0"), Manifest{"0.2.2", 0, {}}},
        AcceptCase{"build at the top", manifest_with("18446744073709551615"),
                   Manifest{"0.2.2", 18446744073709551615ULL, {}}},
        AcceptCase{"empty texts", R"({"native":"","build":1,"files":[{"path":"","sha256":""}]})",
                   Manifest{"", 1, {FileEntry{"", ""}}}},
        AcceptCase{
            "duplicate paths", manifest_with("17", "[" + kEntry + "," + kEntry + "]"),
            Manifest{"0.2.2",
                     17,
                     {FileEntry{"ui/index.html", kHash}, FileEntry{"ui/index.html", kHash}}}}),
    [](const ::testing::TestParamInfo<AcceptCase>& info) {
      // Test names may hold only letters, digits and underscores, so spaces become underscores:
      // "build zero" becomes build_zero.
      std::string name = info.param.name;
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

// An input that must be refused; no expected value is needed.
struct RefuseCase {
  const char* name;
  std::string json;
  friend void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }
};

class ManifestRefuses : public ::testing::TestWithParam<RefuseCase> {};

TEST_P(ManifestRefuses, Refuses) {
  EXPECT_FALSE(parse_manifest(GetParam().json)) << GetParam().json;
}

// A repeated key is refused even when its second spelling is an escape of the first. Builds such
// as -0, 17.0, 1e1 and 17E0 are refused even though their value is a whole number.
// 18446744073709551616 is one past the largest accepted build. A leading zero is refused, as the
// JSON grammar requires.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestRefuses,
    ::testing::Values(
        RefuseCase{"empty", ""}, RefuseCase{"white space only", "  \n"},
        RefuseCase{"not json", "native=0.2.2"},
        RefuseCase{"byte order mark", "\xEF\xBB\xBF" + manifest_with("17")},
        RefuseCase{"something after the object", manifest_with("17") + " x"},
        RefuseCase{"a second object", manifest_with("17") + manifest_with("17")},
        RefuseCase{"a NUL after the object", manifest_with("17") + std::string(1, '\0')},
        RefuseCase{"comment", "/* c */" + manifest_with("17")},
        RefuseCase{"trailing comma", R"({"native":"0.2.2","build":17,"files":[],})"},
        RefuseCase{"no native", R"({"build":17,"files":[]})"},
        RefuseCase{"no build", R"({"native":"0.2.2","files":[]})"},
        RefuseCase{"no files", R"({"native":"0.2.2","build":17})"},
        RefuseCase{"native twice", R"({"native":"0.2.2","native":"0.2.2","build":17,"files":[]})"},
        RefuseCase{"build twice", R"({"native":"0.2.2","build":17,"build":17,"files":[]})"},
        RefuseCase{"files twice", R"({"native":"0.2.2","build":17,"files":[],"files":[]})"},
        RefuseCase{"native twice escaped",
                   R"({"native":"0.2.2","nativ\u0065":"0.2.2","build":17,"files":[]})"},
        RefuseCase{"entry without path", manifest_with("17", R"([{"sha256":")" + kHash + "\"}]")},
        RefuseCase{"entry without sha256", manifest_with("17", R"([{"path":"ui/index.html"}])")},
        RefuseCase{"entry path twice",
                   manifest_with("17", R"([{"path":"a","path":"b","sha256":"c"}])")},
        RefuseCase{"entry sha256 twice",
                   manifest_with("17", R"([{"path":"a","sha256":"b","sha256":"c"}])")},
        RefuseCase{"build negative", manifest_with("-1")},
        RefuseCase{"build negative zero", manifest_with("-0")},
        RefuseCase{"build fraction", manifest_with("17.0")},
        RefuseCase{"build exponent", manifest_with("1e1")},
        RefuseCase{"build exponent zero", manifest_with("17E0")},
        RefuseCase{"build too large", manifest_with("18446744073709551616")},
        RefuseCase{"build far too large", manifest_with("123456789012345678901234567890")},
        RefuseCase{"build leading zero", manifest_with("017")},
        RefuseCase{"build as text", manifest_with("\"17\"")},
        RefuseCase{"build null", manifest_with("null")},
        RefuseCase{"build true", manifest_with("true")},
        RefuseCase{"native a number", R"({"native":2,"build":17,"files":[]})"},
        RefuseCase{"native null", R"({"native":null,"build":17,"files":[]})"},
        RefuseCase{"files an object", manifest_with("17", "{}")},
        RefuseCase{"files null", manifest_with("17", "null")},
        RefuseCase{"entry a string", manifest_with("17", R"(["ui/index.html"])")},
        RefuseCase{"entry a number", manifest_with("17", "[1]")},
        RefuseCase{"path a number", manifest_with("17", R"([{"path":1,"sha256":"a"}])")},
        RefuseCase{"sha256 an array", manifest_with("17", R"([{"path":"a","sha256":[]}])")},
        RefuseCase{"the manifest an array of two", R"(["0.2.2",17])"},
        RefuseCase{"the manifest an array of four", R"(["0.2.2",17,[],1])"},
        RefuseCase{"the manifest an empty array", "[]"},
        RefuseCase{"positional in the wrong order", R"([17,"0.2.2",[]])"},
        RefuseCase{"positional entry of one", manifest_with("17", R"([["ui/index.html"]])")},
        RefuseCase{"positional entry of three", manifest_with("17", R"([["a","b","c"]])")},
        RefuseCase{"the manifest a string", "\"0.2.2\""}, RefuseCase{"the manifest a number", "17"},
        RefuseCase{"the manifest null", "null"},
        RefuseCase{"invalid utf8 in a string", R"({"native":"0.2.)"
                                               "\xff"
                                               R"(","build":1,"files":[]})"},
        RefuseCase{"lone surrogate", R"({"native":"\ud800","build":1,"files":[]})"},
        RefuseCase{"control character in a string",
                   "{\"native\":\"a\x01\",\"build\":1,\"files\":[]}"},
        RefuseCase{"unclosed", R"({"native":"0.2.2","build":17,"files":[)"}),
    [](const ::testing::TestParamInfo<RefuseCase>& info) {
      // Same naming rule as the accepted table.
      std::string name = info.param.name;
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

// An unknown value 10000 arrays deep must be skipped, and the known keys after it must still be
// read; checking build is 17 shows the parse went on past the nesting.
TEST(Manifest, SkipsDeeplyNestedUnknownValues) {
  std::string deep;
  // Opens 10000 arrays and then closes them all, so the value is balanced: 20000 characters.
  for (int i = 0; i < 10000; ++i) deep += "[";
  for (int i = 0; i < 10000; ++i) deep += "]";
  const auto manifest =
      parse_manifest(R"({"deep":)" + deep + R"(,"native":"0.2.2","build":17,"files":[]})");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->build, 17u);
}

}  // namespace
