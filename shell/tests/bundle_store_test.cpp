/*
 * Tests how an installed bundle is chosen from a bundles folder. The current file names a folder,
 * and that folder's manifest must carry a valid signature under the update key, match the client's
 * native version and the build in the folder name, list only allowed paths, and hash-match each
 * listed file. Each case builds a Store in a temporary home, writes a signed bundle, changes it
 * before or after writing, calls load_bundle_from and compares the reported lines. The expected
 * lines are either the bad-signature line or a per-file hash line, and the other refusals must be
 * silent. Further suites cover the folder location rule, the path rule and appending to the bad
 * list.
 */
#include "bundle_store/bundle_store.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "bundle_store/base64.h"
#include "support/bundle_fixtures.h"
#include "support/test_helpers.h"

namespace {

using tarvix::testing::printable;

namespace fs = std::filesystem;
using tarvix::BundleAssets;
using tarvix::LoadedBundle;
using tarvix::testing::Algorithm;
using tarvix::testing::BundleSpec;
using tarvix::testing::MinisignKey;
using tarvix::testing::OpensslKey;
using tarvix::testing::read_file;
using tarvix::testing::ScopedEnv;
using tarvix::testing::sha256_hex;
using tarvix::testing::SigningKey;
using tarvix::testing::snapshot;
using tarvix::testing::TempDir;
using tarvix::testing::write_bundle;
using tarvix::testing::write_file;

// The key is built once, on first use, and shared by all cases. Cases that need a different key
// make their own.
const MinisignKey& shared_key() {
  static const MinisignKey key;
  return key;
}

// Messages start with the bundle folder name. 0.2.2-17 is the name that the default spec and
// folder produce, as the first test confirms.
const std::string kBadSignature = "bundle 0.2.2-17: bad signature";
// The path is the manifest's relative path. For example, ui/index.html gives "bundle 0.2.2-17:
// ui/index.html does not match its hash".
std::string hash_message(const std::string& path) {
  return "bundle 0.2.2-17: " + path + " does not match its hash";
}

// Everything one choice needs; cases change it before and after the bundle
// is written.
struct Store {
  TempDir home;
  // The store sits inside the temporary home, so a snapshot of home covers both the bundle and the
  // current and bad files.
  fs::path bundles = home.path() / "bundles";
  BundleSpec spec;
  // Cases may point this at another key object, which must outlive the Store; this is why the
  // other keys are function statics.
  const SigningKey* key = &shared_key();
  // Setting this lets a case hand the loader an empty or malformed key text while the bundle stays
  // signed by key.
  std::optional<std::string> pubkey;  // nothing: the key's
  // This is the client's native version passed to the loader, and it must equal the manifest's
  // native for the bundle to be chosen.
  std::string native = "0.2.2";
  std::optional<std::string> folder;   // nothing: the spec's name
  std::optional<std::string> current;  // nothing: the folder name and a line feed
  // write() sets this, and after-callbacks use it to alter files already on disk.
  fs::path dir;
  // load() appends to this without clearing, so a second load on the same Store adds to the
  // earlier lines.
  std::vector<std::string> messages;

  // Writes the signed bundle first, then current. By default current holds the folder name and a
  // line feed, for example 0.2.2-17 followed by a line feed.
  void write() {
    dir = write_bundle(bundles, spec, *key, folder);
    write_file(bundles / "current", current.value_or(folder.value_or(spec.name()) + "\n"));
  }

  // Runs the real choice with this store's native version and key text, and with a logger that
  // appends each reported line to messages.
  std::optional<LoadedBundle> load() {
    return tarvix::load_bundle_from(bundles, native, pubkey.value_or(key->public_key_text()),
                                    [this](std::string_view line) { messages.emplace_back(line); });
  }

  // Reads the first line of bundle.json.sig and base64-decodes it to the signature text. The
  // dereference expects that line to decode, which holds for a signature written by write or by
  // set_signature_file.
  [[nodiscard]] std::string signature_file() const {
    return *tarvix::base64::decode(read_file(dir / "bundle.json.sig")
                                       .substr(0, read_file(dir / "bundle.json.sig").find('\n')));
  }
  // Writes the text base64-wrapped as the loader expects, so that edits to the signature content
  // are judged by verification and not by decoding.
  void set_signature_file(const std::string& text) const {
    write_file(dir / "bundle.json.sig", tarvix::base64::encode(text));
  }
};

// XOR with 0x20 always changes the byte; for example, 'a' (0x61) becomes 'A' (0x41). The file
// keeps its length, but its hash and any signature over it no longer match. at() throws if the
// file is shorter than at + 1 bytes.
void flip_byte(const fs::path& file, std::size_t at) {
  std::string bytes = read_file(file);
  bytes.at(at) = static_cast<char>(bytes.at(at) ^ 0x20);
  write_file(file, bytes);
}

// ---- Choosing: the good cases ------------------------------------------------

TEST(BundleStore, ChoosesAValidBundleAndServesItsUiFiles) {
  Store store;
  store.write();
  // The snapshot is taken after writing, so the comparison at the end shows that load itself wrote
  // nothing.
  const auto before = snapshot(store.home.path());
  const auto loaded = store.load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->bundle.name, "0.2.2-17");
  EXPECT_EQ(loaded->bundle.dir, store.bundles / "0.2.2-17");
  EXPECT_TRUE(store.messages.empty());
  EXPECT_EQ(snapshot(store.home.path()), before);  // nothing written

  // dynamic_cast on a reference throws std::bad_cast for any other type, so this line also checks
  // the concrete asset type.
  const auto& assets = dynamic_cast<const BundleAssets&>(*loaded->assets);
  EXPECT_EQ(assets.size(), 2u);
  // UI files are served under their manifest path with the ui prefix dropped and the leading slash
  // kept, so ui/index.html becomes /index.html.
  EXPECT_EQ(loaded->assets->get("/index.html"), "<!doctype html><title>bundle</title>");
  EXPECT_EQ(loaded->assets->get("/assets/app.js"), "console.log('bundle');");
  // Keys must match exactly: there is no form without the slash and no index fallback for /.
  EXPECT_EQ(loaded->assets->get("index.html"), std::nullopt);
  EXPECT_EQ(loaded->assets->get("/"), std::nullopt);
  EXPECT_EQ(loaded->assets->get("/index.mjs"), std::nullopt);  // host files are not kept
  EXPECT_EQ(loaded->assets->csp_hashes("/index.html"), std::nullopt);
  // for_each must visit exactly the two served keys, /assets/app.js before /index.html, each with
  // the bytes that get returns for it.
  std::vector<std::string> keys;
  loaded->assets->for_each([&](std::string_view key, std::string_view bytes) {
    keys.emplace_back(key);
    EXPECT_EQ(loaded->assets->get(key), std::string(bytes));
  });
  EXPECT_EQ(keys, (std::vector<std::string>{"/assets/app.js", "/index.html"}));
  loaded->assets->setup();  // does nothing
}

// A case that must still end in this bundle being chosen. before alters the spec, key or store
// fields ahead of writing, after alters files on disk, and either may be empty.
struct GoodCase {
  const char* name;
  std::function<void(Store&)> before;  // before the bundle is written
  std::function<void(Store&)> after;   // after it is written
  friend void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }
};

class ChoosesBundle : public ::testing::TestWithParam<GoodCase> {};

TEST_P(ChoosesBundle, Chooses) {
  Store store;
  if (GetParam().before) GetParam().before(store);
  store.write();
  if (GetParam().after) GetParam().after(store);
  const auto before = snapshot(store.home.path());
  const auto loaded = store.load();
  ASSERT_TRUE(loaded);
  // When a case sets folder, the chosen name must be that folder name; otherwise it is the spec's
  // own name.
  EXPECT_EQ(loaded->bundle.name, store.folder.value_or(store.spec.name()));
  EXPECT_TRUE(store.messages.empty());
  EXPECT_EQ(snapshot(store.home.path()), before);
}

// Built once on first use, like shared_key, and returned by reference so that Store::key can keep
// pointing at it.
const OpensslKey& openssl_key() {
  static const OpensslKey key;
  return key;
}

// Each case varies one thing the loader must tolerate: the key type and signing algorithm, white
// space around the current, signature and key texts, bad-list lines that only resemble the name,
// unusual but allowed paths, an empty file, the largest 64-bit build, and other manifest layouts.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChoosesBundle,
    ::testing::Values(
        GoodCase{"minisign_prehashed", nullptr, nullptr},
        GoodCase{"minisign_legacy", [](Store& s) { s.spec.algorithm = Algorithm::kLegacy; },
                 nullptr},
        GoodCase{"openssl_prehashed", [](Store& s) { s.key = &openssl_key(); }, nullptr},
        GoodCase{"openssl_legacy",
                 [](Store& s) {
                   // Both signing algorithms are accepted from both key types, so the two choices
                   // vary independently.
                   s.key = &openssl_key();
                   s.spec.algorithm = Algorithm::kLegacy;
                 },
                 nullptr},
        GoodCase{"current_with_spaces_and_crlf", [](Store& s) { s.current = "  0.2.2-17\r\n"; },
                 nullptr},
        GoodCase{"current_with_unicode_spaces",
                 [](Store& s) {
                   // Current is trimmed of Unicode white space as well as ASCII, here before the
                   // name and after it, together with a tab.
                   s.current =
                       "\xe3\x80\x80\xc2\xa0"
                       "0.2.2-17\xe2\x80\xa8\t";
                 },
                 nullptr},
        GoodCase{"current_without_line_feed", [](Store& s) { s.current = "0.2.2-17"; }, nullptr},
        GoodCase{"bad_list_names_a_prefix", nullptr,
                 [](Store& s) { write_file(s.bundles / "bad", "0.2.2-1\n"); }},
        GoodCase{"bad_list_names_a_longer_name", nullptr,
                 [](Store& s) { write_file(s.bundles / "bad", "0.2.2-170\nx0.2.2-17\n"); }},
        GoodCase{"bad_list_with_the_name_inside_a_line", nullptr,
                 [](Store& s) { write_file(s.bundles / "bad", "0.2.2-17 0.2.2-18\n"); }},
        GoodCase{"bad_list_not_utf8_counts_as_empty", nullptr,
                 [](Store& s) { write_file(s.bundles / "bad", "0.2.2-17\n\xff\n"); }},
        GoodCase{"bad_list_a_folder_counts_as_empty", nullptr,
                 [](Store& s) { fs::create_directories(s.bundles / "bad"); }},
        GoodCase{"signature_text_with_white_space_around", nullptr,
                 [](Store& s) {
                   // The signature text is wrapped in ASCII and Unicode white space on both sides.
                   // The strict decoder refuses white space, so this passing shows the text is
                   // trimmed first.
                   write_file(s.dir / "bundle.json.sig",
                              " \r\n\t" + read_file(s.dir / "bundle.json.sig") + "\r\n \xc2\xa0");
                 }},
        GoodCase{"key_text_with_white_space_around",
                 [](Store& s) { s.pubkey = "\n  " + s.key->public_key_text() + " \r\n"; }, nullptr},
        GoodCase{"scoped_package_path",
                 [](Store& s) {
                   // An extra host file whose path uses @, - and _ shows that these characters
                   // pass both the path rule and the hash check.
                   s.spec.files.emplace_back("host/node_modules/@scope/pkg-1/index_2.js", "x");
                 },
                 nullptr},
        GoodCase{"empty_listed_file",
                 [](Store& s) { s.spec.files.emplace_back("ui/empty.txt", ""); }, nullptr},
        GoodCase{"largest_build", [](Store& s) { s.spec.build = 18446744073709551615ULL; },
                 nullptr},
        GoodCase{"prerelease_native",
                 [](Store& s) {
                   // Native and client match exactly, prerelease tag included, so the bundle is
                   // chosen.
                   s.spec.native = "0.2.2-beta.1";
                   s.native = "0.2.2-beta.1";
                 },
                 nullptr},
        GoodCase{"positional_manifest",
                 [](Store& s) {
                   // Builds the positional form of the manifest: native, build, then [path,
                   // digest] pairs, in place of an object with named fields.
                   std::string files;
                   for (const auto& [path, bytes] : s.spec.files) {
                     files += std::string(files.empty() ? "" : ",") + "[\"" + path + "\",\"" +
                              sha256_hex(bytes) + "\"]";
                   }
                   s.spec.manifest = "[\"0.2.2\",17,[" + files + "]]";
                 },
                 nullptr},
        GoodCase{"manifest_with_unknown_keys",
                 [](Store& s) {
                   // Unknown keys in the top object and in each file entry are ignored, as are
                   // trailing blank lines, as long as native, build and files are right.
                   std::string files;
                   for (const auto& [path, bytes] : s.spec.files) {
                     files += std::string(files.empty() ? "" : ",") + "{\"path\":\"" + path +
                              "\",\"mode\":420,\"sha256\":\"" + sha256_hex(bytes) + "\"}";
                   }
                   s.spec.manifest = R"({"schema":{"v":[1,2]},"native":"0.2.2","build":17,)"
                                     R"("created":"2026-01-01","files":[)" +
                                     files + "]}\n\n";
                 },
                 nullptr}),
    [](const ::testing::TestParamInfo<GoodCase>& info) { return std::string(info.param.name); });

TEST(BundleStore, DoesNotServeUnlistedUiFiles) {
  Store store;
  store.write();
  // The file is on disk under ui but absent from the signed manifest, so it must not be served.
  write_file(store.dir / "ui/extra.js", "unlisted");
  const auto loaded = store.load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->assets->get("/extra.js"), std::nullopt);
}

TEST(BundleStore, ChecksBothEntriesOfADuplicateUiPathAndServesTheLater) {
  Store store;
  // Lists ui/index.html a second time with the same bytes. get serves the later entry, whose bytes
  // here equal the first.
  store.spec.files.emplace_back("ui/index.html", store.spec.files.front().second);
  store.write();
  const auto loaded = store.load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->assets->get("/index.html"), store.spec.files.front().second);

  // The second entry is checked too: a wrong hash there ends the choice.
  Store wrong;
  // listed_only adds a manifest entry whose file is not written from it. Here it is a second
  // ui/index.html with a wrong digest, and the mismatch ends the choice even though the earlier
  // entry was fine.
  wrong.spec.listed_only.emplace_back("ui/index.html", std::string(64, '0'));
  wrong.write();
  EXPECT_FALSE(wrong.load());
  EXPECT_EQ(wrong.messages, std::vector<std::string>{hash_message("ui/index.html")});
}

TEST(BundleStore, AnEntryPathOfJustUiIsRefusedAsUnreadable) {
  Store store;
  // ui passes the path rule but names a folder, so reading it fails. That refusal is silent,
  // unlike a hash mismatch.
  store.spec.listed_only.emplace_back("ui", std::string(64, '0'));
  store.write();
  EXPECT_FALSE(store.load());
  EXPECT_TRUE(store.messages.empty());
}

// ---- Choosing: every failure ------------------------------------------------

struct FailureCase {
  const char* name;
  std::function<void(Store&)> before;
  std::function<void(Store&)> after;
  std::string message;  // empty: silent
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class RefusesBundle : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RefusesBundle, FallsBackAndSaysOnlyWhatItShould) {
  Store store;
  if (GetParam().before) GetParam().before(store);
  store.write();
  if (GetParam().after) GetParam().after(store);
  const auto before = snapshot(store.home.path());
  EXPECT_FALSE(store.load());
  if (GetParam().message.empty()) {
    // The streamed front() is evaluated only when the expectation fails, that is when messages is
    // non-empty, so it never reads an empty vector.
    EXPECT_TRUE(store.messages.empty()) << store.messages.front();
  } else {
    EXPECT_EQ(store.messages, std::vector<std::string>{GetParam().message});
  }
  EXPECT_EQ(snapshot(store.home.path()), before);  // the store is never changed
}

// A case with an unsafe path listed after the good files. Where the path
// names a place inside the bundle, a file is put there with the listed
// digest, so that only the path rule can refuse it.
FailureCase unsafe_path(const char* name, std::string path) {
  return FailureCase{
      name, [path](Store& s) { s.spec.listed_only.emplace_back(path, sha256_hex("x")); },
      [path](Store& s) {
        // Paths that cannot be written as a file are skipped, so only the manifest entry is added:
        // empty, absolute, ending in a slash, or ending in a dot such as host/.. or ui/.
        if (path.empty() || path.front() == '/' || path.back() == '/' || path.ends_with(".")) {
          return;
        }
        // For ui/../x this writes dir/x, inside the bundle, so the listed digest of "x" would
        // match and only the path rule can refuse the entry.
        write_file(s.dir / path, "x");
      },
      ""};
}

// A manifest given as bytes, signed as it stands.
FailureCase manifest_case(const char* name, std::function<std::string(const Store&)> make,
                          std::string message = "") {
  // The manifest is replaced in before, so the refusal or message comes from parsing and the later
  // checks rather than from the signature.
  return FailureCase{name, [make](Store& s) { s.spec.manifest = make(s); }, nullptr,
                     std::move(message)};
}

// Builds the object form from the spec's files with their real digests. build is pasted in as raw
// JSON text so that cases can use -17, 17.0, 1.7e1 or a number past 64 bits, and extra_files is
// appended inside the array without a separator, so it must bring its own leading comma.
std::string manifest_json(const Store& s, const std::string& build = "17",
                          const std::string& extra_files = "") {
  std::string files;
  for (const auto& [path, bytes] : s.spec.files) {
    files += std::string(files.empty() ? "" : ",") + R"({"path":")" + path + R"(","sha256":")" +
             sha256_hex(bytes) + "\"}";
  }
  return R"({"native":"0.2.2","build":)" + build + R"(,"files":[)" + files + extra_files + "]}";
}

// Refusals that must say nothing: a missing, empty, non-UTF-8 or folder current, a name on the bad
// list, a missing or unreadable manifest or signature file, a manifest that fails to parse or
// names another native or build, a disallowed path, and missing required files.
INSTANTIATE_TEST_SUITE_P(
    Silent, RefusesBundle,
    ::testing::Values(
        FailureCase{"no_current", nullptr, [](Store& s) { fs::remove(s.bundles / "current"); }, ""},
        FailureCase{"current_empty", [](Store& s) { s.current = ""; }, nullptr, ""},
        FailureCase{"current_white_space_only", [](Store& s) { s.current = " \r\n\t\xc2\xa0\n"; },
                    nullptr, ""},
        FailureCase{"current_not_utf8", [](Store& s) { s.current = "0.2.2-17\xff"; }, nullptr, ""},
        FailureCase{"current_a_folder", nullptr,
                    [](Store& s) {
                      // A folder of that name leaves nothing readable, and this counts like having
                      // no current.
                      fs::remove(s.bundles / "current");
                      fs::create_directories(s.bundles / "current");
                    },
                    ""},
        FailureCase{"current_names_a_missing_bundle", [](Store& s) { s.current = "0.2.2-18"; },
                    nullptr, ""},
        FailureCase{"on_the_bad_list", nullptr,
                    [](Store& s) { write_file(s.bundles / "bad", "0.2.2-17\n"); }, ""},
        FailureCase{"on_the_bad_list_with_crlf", nullptr,
                    [](Store& s) { write_file(s.bundles / "bad", "0.2.2-3\r\n0.2.2-17\r\n"); }, ""},
        FailureCase{"on_the_bad_list_without_final_line_feed", nullptr,
                    [](Store& s) { write_file(s.bundles / "bad", "x\n  0.2.2-17 "); }, ""},
        FailureCase{"on_the_bad_list_with_unicode_spaces", nullptr,
                    [](Store& s) {
                      // Bad-list lines are trimmed like current, so Unicode spaces around the name
                      // still match it.
                      write_file(s.bundles / "bad",
                                 "\xc2\xa0"
                                 "0.2.2-17\xe3\x80\x80\n");
                    },
                    ""},
        FailureCase{"manifest_missing", nullptr,
                    [](Store& s) { fs::remove(s.dir / "bundle.json"); }, ""},
        FailureCase{"signature_missing", nullptr,
                    [](Store& s) { fs::remove(s.dir / "bundle.json.sig"); }, ""},
        FailureCase{"signature_file_not_utf8", nullptr,
                    [](Store& s) { write_file(s.dir / "bundle.json.sig", "\xff\xfe"); }, ""},
        manifest_case("manifest_not_json", [](const Store&) { return std::string("not json"); }),
        manifest_case("manifest_with_bom",
                      [](const Store& s) { return "\xEF\xBB\xBF" + manifest_json(s); }),
        manifest_case("manifest_with_trailing_text",
                      [](const Store& s) { return manifest_json(s) + "\n;"; }),
        manifest_case("manifest_with_duplicate_key",
                      [](const Store& s) {
                        // Inserting at index 1 places "build":17, right after the opening brace,
                        // so build appears twice. The manifest is refused even though both values
                        // are equal.
                        std::string json = manifest_json(s);
                        return json.insert(1, R"("build":17,)");
                      }),
        manifest_case("manifest_without_files",
                      [](const Store&) { return std::string(R"({"native":"0.2.2","build":17})"); }),
        manifest_case("build_negative", [](const Store& s) { return manifest_json(s, "-17"); }),
        manifest_case("build_fraction", [](const Store& s) { return manifest_json(s, "17.0"); }),
        manifest_case("build_exponent", [](const Store& s) { return manifest_json(s, "1.7e1"); }),
        manifest_case("build_beyond_64_bits",
                      [](const Store& s) { return manifest_json(s, "18446744073709551616"); }),
        FailureCase{"native_of_an_older_client", [](Store& s) { s.spec.native = "0.2.1"; }, nullptr,
                    ""},
        FailureCase{"native_differs_in_build_metadata",
                    [](Store& s) {
                      // Build metadata after + makes the native differ from the client's 0.2.2.
                      // The folder name follows, so only the native comparison can refuse it.
                      s.spec.native = "0.2.2+1";
                      s.folder = "0.2.2+1-17";
                    },
                    nullptr, ""},
        FailureCase{"name_with_leading_zeros", [](Store& s) { s.folder = "0.2.2-017"; }, nullptr,
                    ""},
        FailureCase{"folder_of_another_build", [](Store& s) { s.folder = "0.2.2-18"; }, nullptr,
                    ""},
        FailureCase{"name_with_different_case",
                    [](Store& s) {
                      // The folder uses lower-case rc while the manifest and client use RC, so a
                      // name comparison that ignored case would accept it.
                      s.spec.native = "0.2.2-RC";
                      s.native = "0.2.2-RC";
                      s.folder = "0.2.2-rc-17";
                    },
                    nullptr, ""},
        unsafe_path("path_dot_dot", "ui/../x"), unsafe_path("path_double_slash", "ui//x"),
        unsafe_path("path_trailing_slash", "ui/x/"), unsafe_path("path_leading_slash", "/ui/x"),
        unsafe_path("path_upper_case_root", "UI/x"), unsafe_path("path_backslash", "ui\\x"),
        unsafe_path("path_space", "ui/a b.js"), unsafe_path("path_non_ascii", "ui/\xc3\xa9.js"),
        unsafe_path("path_dot", "ui/./x"), unsafe_path("path_other_root", "workflows/x"),
        unsafe_path("path_root_prefix", "uix/a"), unsafe_path("path_colon", "ui/c:x"),
        unsafe_path("path_empty", ""), unsafe_path("path_ends_in_dot_dot", "host/.."),
        FailureCase{"listed_file_missing",
                    [](Store& s) { s.spec.listed_only.emplace_back("ui/gone.js", sha256_hex("")); },
                    nullptr, ""},
        FailureCase{"listed_file_a_folder",
                    [](Store& s) { s.spec.listed_only.emplace_back("ui/assets", sha256_hex("")); },
                    nullptr, ""},
        FailureCase{"no_ui_index", [](Store& s) { s.spec.files.erase(s.spec.files.begin()); },
                    nullptr, ""},
        FailureCase{"ui_index_only_in_other_case",
                    [](Store& s) { s.spec.files.front().first = "ui/Index.html"; }, nullptr, ""},
        FailureCase{"no_host_entry", [](Store& s) { s.spec.files.pop_back(); }, nullptr, ""},
        FailureCase{"host_entry_elsewhere",
                    [](Store& s) { s.spec.files.back().first = "host/dist/index.mjs"; }, nullptr,
                    ""},
        FailureCase{"host_entry_on_disk_but_not_listed", [](Store& s) { s.spec.files.pop_back(); },
                    [](Store& s) { write_file(s.dir / "host/index.mjs", "x"); }, ""},
        FailureCase{"no_files", [](Store& s) { s.spec.files.clear(); }, nullptr, ""}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Each case must end in the single bad-signature line. The causes are a missing or malformed
// update key, a badly wrapped signature, a signature by another key or over other bytes, and any
// change to the manifest or signature after signing. The last case shows the signature is checked
// before the manifest is parsed: an unparsable manifest alone is silent, but with one changed byte
// the signature message is reported.
INSTANTIATE_TEST_SUITE_P(
    BadSignature, RefusesBundle,
    ::testing::Values(
        FailureCase{"no_update_key", [](Store& s) { s.pubkey = ""; }, nullptr, kBadSignature},
        FailureCase{"key_white_space_only", [](Store& s) { s.pubkey = " \n"; }, nullptr,
                    kBadSignature},
        FailureCase{"key_not_base64", [](Store& s) { s.pubkey = "not base64!"; }, nullptr,
                    kBadSignature},
        FailureCase{"key_unpadded",
                    [](Store& s) {
                      // Drops any = padding from the end of the base64 key text, and the strict
                      // decoder refuses the result.
                      std::string text = s.key->public_key_text();
                      while (text.back() == '=') text.pop_back();
                      s.pubkey = text;
                    },
                    nullptr, kBadSignature},
        FailureCase{"key_not_utf8",
                    [](Store& s) {
                      // Keeps the key line but replaces the comment line with one holding a
                      // non-UTF-8 byte, then re-wraps the text in base64.
                      s.pubkey = tarvix::base64::encode(
                          "untrusted comment: \xff\n" +
                          s.key->public_key_file().substr(s.key->public_key_file().find('\n') + 1));
                    },
                    nullptr, kBadSignature},
        FailureCase{"key_text_is_a_bare_key_line",
                    [](Store& s) {
                      // The key text must decode to the whole key file, comment line included. The
                      // bare second line alone is refused.
                      const std::string file = s.key->public_key_file();
                      s.pubkey = tarvix::base64::encode(file.substr(file.find('\n') + 1));
                    },
                    nullptr, kBadSignature},
        FailureCase{"key_not_base64_wrapped", [](Store& s) { s.pubkey = s.key->public_key_file(); },
                    nullptr, kBadSignature},
        FailureCase{"signature_not_base64", nullptr,
                    [](Store& s) { write_file(s.dir / "bundle.json.sig", "!!!!"); }, kBadSignature},
        FailureCase{"signature_empty", nullptr,
                    [](Store& s) { write_file(s.dir / "bundle.json.sig", "\n"); }, kBadSignature},
        FailureCase{"signature_unpadded", nullptr,
                    [](Store& s) {
                      // Strips the final line feed and padding, then one more character if the
                      // length is still a multiple of four, so the text never ends in a whole
                      // 4-character group. For example, a length of 88 becomes 87.
                      std::string text = read_file(s.dir / "bundle.json.sig");
                      while (text.back() == '\n' || text.back() == '=') text.pop_back();
                      if (text.size() % 4 == 0) text.pop_back();
                      write_file(s.dir / "bundle.json.sig", text);
                    },
                    kBadSignature},
        FailureCase{"signature_not_base64_wrapped", nullptr,
                    [](Store& s) { write_file(s.dir / "bundle.json.sig", s.signature_file()); },
                    kBadSignature},
        FailureCase{"signature_decodes_to_non_utf8", nullptr,
                    [](Store& s) { s.set_signature_file(s.signature_file() + "\xff"); },
                    kBadSignature},
        FailureCase{"signature_by_another_key", nullptr,
                    [](Store& s) {
                      // A fresh key makes a valid signature over the real manifest, but that key
                      // is not the update key.
                      const OpensslKey other;
                      s.set_signature_file(
                          other.sign(read_file(s.dir / "bundle.json"), Algorithm::kPrehashed, "t"));
                    },
                    kBadSignature},
        FailureCase{"signature_under_another_key_id",
                    [](Store& s) {
                      // The key is static so that the pointer kept in s.key stays valid after the
                      // lambda returns. It serves as both signer and public key, yet after
                      // set_signing_key_id its signatures are refused.
                      static OpensslKey key;
                      key.set_signing_key_id("12345678");
                      s.key = &key;
                    },
                    nullptr, kBadSignature},
        FailureCase{"flipped_byte_in_manifest", nullptr,
                    [](Store& s) { flip_byte(s.dir / "bundle.json", 5); }, kBadSignature},
        FailureCase{"byte_added_to_manifest", nullptr,
                    [](Store& s) {
                      // One trailing space changes the signed bytes, and the bundle is refused
                      // even though the JSON would parse the same.
                      write_file(s.dir / "bundle.json", read_file(s.dir / "bundle.json") + " ");
                    },
                    kBadSignature},
        FailureCase{"changed_trusted_comment", nullptr,
                    [](Store& s) {
                      std::string text = s.signature_file();
                      // Finds the timestamp in the trusted comment and replaces the first digit
                      // after the ten characters of "timestamp:". The signature bytes themselves
                      // are untouched.
                      const auto at = text.find("timestamp:1700000000");
                      text[at + 10] = '2';
                      s.set_signature_file(text);
                    },
                    kBadSignature},
        FailureCase{"flipped_global_signature", nullptr,
                    [](Store& s) {
                      std::string text = s.signature_file();
                      // The global signature is the last line. Starting rfind at size - 2 skips
                      // the final line feed and finds the one before it, so start is that line's
                      // first character.
                      const auto start = text.rfind('\n', text.size() - 2) + 1;
                      // The first 88 characters of that line are decoded and the lowest bit of the
                      // first byte is flipped before the line is re-encoded.
                      auto global = *tarvix::base64::decode(text.substr(start, 88));
                      global[0] = static_cast<char>(global[0] ^ 1);
                      s.set_signature_file(text.substr(0, start) + tarvix::base64::encode(global) +
                                           "\n");
                    },
                    kBadSignature},
        FailureCase{
            "signature_of_an_older_manifest", nullptr,
            [](Store& s) { s.set_signature_file(s.key->sign("{}", Algorithm::kPrehashed, "t")); },
            kBadSignature},
        FailureCase{"signature_not_minisign", nullptr,
                    [](Store& s) { s.set_signature_file("hello\nworld\n"); }, kBadSignature},
        FailureCase{"signature_checked_before_the_manifest",
                    [](Store& s) { s.spec.manifest = "not json"; },
                    [](Store& s) { flip_byte(s.dir / "bundle.json", 0); }, kBadSignature}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A mismatch is reported with the file's manifest path. Digests must equal the lower-case
// 64-character hex exactly, and because entries are checked in order, a mismatch comes before a
// later disallowed path could end the choice silently.
INSTANTIATE_TEST_SUITE_P(
    HashMismatch, RefusesBundle,
    ::testing::Values(FailureCase{"flipped_byte_in_ui_index", nullptr,
                                  [](Store& s) { flip_byte(s.dir / "ui/index.html", 3); },
                                  hash_message("ui/index.html")},
                      FailureCase{"flipped_byte_in_ui_asset", nullptr,
                                  [](Store& s) { flip_byte(s.dir / "ui/assets/app.js", 0); },
                                  hash_message("ui/assets/app.js")},
                      FailureCase{"flipped_byte_in_host_entry", nullptr,
                                  [](Store& s) { flip_byte(s.dir / "host/index.mjs", 7); },
                                  hash_message("host/index.mjs")},
                      FailureCase{"byte_added_to_host_entry", nullptr,
                                  [](Store& s) {
                                    // One added line feed changes the file's bytes, so its hash no
                                    // longer matches.
                                    write_file(s.dir / "host/index.mjs",
                                               read_file(s.dir / "host/index.mjs") + "\n");
                                  },
                                  hash_message("host/index.mjs")},
                      FailureCase{"file_emptied", nullptr,
                                  [](Store& s) { write_file(s.dir / "ui/assets/app.js", ""); },
                                  hash_message("ui/assets/app.js")},
                      manifest_case(
                          "upper_case_digest",
                          [](const Store& s) {
                            // Upper-cases only the host entry's digest, found by its exact text.
                            // The file is unchanged, yet the entry still counts as a mismatch.
                            std::string json = manifest_json(s);
                            const std::string hash = sha256_hex(s.spec.files.back().second);
                            std::string upper = hash;
                            for (char& c : upper) c = static_cast<char>(std::toupper(c));
                            json.replace(json.find(hash), hash.size(), upper);
                            return json;
                          },
                          hash_message("host/index.mjs")),
                      manifest_case(
                          "digest_too_short",
                          [](const Store& s) {
                            std::string json = manifest_json(s);
                            const std::string hash = sha256_hex(s.spec.files.front().second);
                            // find(hash) + 63 is the last of the 64 hex characters, so erasing it
                            // leaves a 63-character digest for ui/index.html.
                            json.erase(json.find(hash) + 63, 1);
                            return json;
                          },
                          hash_message("ui/index.html")),
                      FailureCase{"mismatch_stops_before_a_later_unsafe_path",
                                  [](Store& s) {
                                    // A disallowed path listed after the files, which on its own
                                    // would refuse silently.
                                    s.spec.listed_only.emplace_back("ui/../x", sha256_hex(""));
                                  },
                                  [](Store& s) { flip_byte(s.dir / "host/index.mjs", 0); },
                                  hash_message("host/index.mjs")}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(BundleStore, EveryListedFileIsChecked) {
  // Adds two entries in other folders, then for i from 0 to 4 uses a fresh store and flips the
  // first byte of the i-th listed file. Each run must report exactly that file's hash message.
  // at(i) throws if the spec holds fewer entries.
  for (std::size_t i = 0; i < 5; ++i) {
    Store store;
    store.spec.files.emplace_back("host/workflows/a.yaml", "steps: []");
    store.spec.files.emplace_back("ui/assets/deep/b.css", "body{}");
    store.write();
    const std::string path = store.spec.files.at(i).first;
    flip_byte(store.dir / path, 0);
    EXPECT_FALSE(store.load()) << path;
    EXPECT_EQ(store.messages, std::vector<std::string>{hash_message(path)});
  }
}

TEST(BundleStore, NoBundlesFolderMeansNoBundle) {
  std::vector<std::string> messages;
  // nullopt stands for no known bundles folder. Both it and a folder that does not exist give no
  // bundle and no message.
  EXPECT_FALSE(tarvix::load_bundle_from(std::nullopt, "0.2.2", shared_key().public_key_text(),
                                        [&](std::string_view l) { messages.emplace_back(l); }));
  const TempDir home;
  EXPECT_FALSE(tarvix::load_bundle_from(home.path() / "bundles", "0.2.2",
                                        shared_key().public_key_text(),
                                        [&](std::string_view l) { messages.emplace_back(l); }));
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(fs::exists(home.path() / "bundles"));  // never created
}

// ---- The location rule -------------------------------------------------------

std::string account_home() {
  // The home directory from the password entry of the effective user, or empty when there is none.
  // This is the expected fallback when HOME is empty or unset.
  const passwd* entry = ::getpwuid(::geteuid());
  return entry != nullptr ? entry->pw_dir : "";
}

TEST(BundlesDir, TarvixHomeIsTakenAsItStands) {
  const ScopedEnv home("HOME", "/somewhere/else");
  {
    // TARVIX_HOME is joined with bundles as given, without resolving or normalising it.
    const ScopedEnv base("TARVIX_HOME", "/data/tarvix");
    EXPECT_EQ(tarvix::bundles_dir(), fs::path("/data/tarvix/bundles"));
  }
  {
    // The dot segment and trailing slash are kept, giving relative/./dir/bundles.
    const ScopedEnv base("TARVIX_HOME", "relative/./dir/");
    EXPECT_EQ(tarvix::bundles_dir(), fs::path("relative/./dir/bundles"));
  }
  {
    // An empty value yields the relative path bundles.
    const ScopedEnv base("TARVIX_HOME", "");
    EXPECT_EQ(tarvix::bundles_dir(), fs::path("bundles"));
  }
}

TEST(BundlesDir, OtherwiseTheHomeFolderJoinedWithDotTarvix) {
  // With TARVIX_HOME unset, .tarvix/bundles under HOME is used. An empty HOME is treated like a
  // missing one and falls back to the account's home.
  const ScopedEnv base("TARVIX_HOME", std::nullopt);
  {
    const ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(tarvix::bundles_dir(), fs::path("/home/someone/.tarvix/bundles"));
  }
  {
    const ScopedEnv home("HOME", "");
    EXPECT_EQ(tarvix::bundles_dir(), fs::path(account_home()) / ".tarvix/bundles");
  }
  {
    const ScopedEnv home("HOME", std::nullopt);
    EXPECT_EQ(tarvix::bundles_dir(), fs::path(account_home()) / ".tarvix/bundles");
  }
}

TEST(BundlesDir, LoadBundleUsesTheRuleAndWritesItsMessagesToStandardError) {
  Store store;
  store.write();
  // Points the location rule at the store's home, where the Store already wrote the bundle.
  const ScopedEnv base("TARVIX_HOME", store.home.path().string());
  EXPECT_TRUE(tarvix::load_bundle("0.2.2", shared_key().public_key_text()));

  ::testing::internal::CaptureStderr();
  // An empty key gives a bad signature, and load_bundle writes each message to standard error
  // followed by a line feed.
  EXPECT_FALSE(tarvix::load_bundle("0.2.2", ""));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), kBadSignature + "\n");

  // Flipping a byte of a UI file in the same bundle turns the failure into a hash mismatch for
  // that file.
  flip_byte(store.dir / "ui/index.html", 0);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(tarvix::load_bundle("0.2.2", shared_key().public_key_text()));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), hash_message("ui/index.html") + "\n");
}

// ---- The path rule -----------------------------------------------------------

struct PathCase {
  std::string path;
  bool safe;
  friend void PrintTo(const PathCase& c, std::ostream* os) { *os << printable(c.path); }
};

class PathRule : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathRule, Decides) {
  EXPECT_EQ(tarvix::is_safe_bundle_path(GetParam().path), GetParam().safe) << GetParam().path;
}

// Accepted here: a lower-case ui or host root, alone or followed by segments of ASCII letters,
// digits, '.', '-', '_' and '@', including dot-led names and runs of three dots. Refused: an
// upper-case or other root, empty, . or .. segments, leading or trailing slashes, a leading space
// or ./, backslash, colon, space, tab, line feed, NUL, +, %, ~, * and non-ASCII bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathRule,
    ::testing::Values(
        PathCase{"ui/index.html", true}, PathCase{"ui/assets/app-1.2_x.js", true},
        PathCase{"host/index.mjs", true}, PathCase{"host/node_modules/@scope/pkg/index.js", true},
        PathCase{"ui", true}, PathCase{"host", true}, PathCase{"ui/.hidden", true},
        PathCase{"ui/...", true}, PathCase{"ui/a..b", true}, PathCase{"host/A-Z_0-9@.x", true},
        PathCase{"ui/../x", false}, PathCase{"ui//x", false}, PathCase{"ui/x/", false},
        PathCase{"/ui/x", false}, PathCase{"UI/x", false}, PathCase{"Host/x", false},
        PathCase{"ui\\x", false}, PathCase{"ui/a\\b", false}, PathCase{"ui/a b.js", false},
        PathCase{"ui/\xc3\xa9.js", false}, PathCase{"ui/.", false}, PathCase{"ui/..", false},
        PathCase{"ui/./x", false}, PathCase{"ui/", false}, PathCase{"", false},
        PathCase{"/", false}, PathCase{"uix", false}, PathCase{"ui.x/y", false},
        PathCase{"hosts/x", false}, PathCase{"workflows/x", false}, PathCase{"ui/c:x", false},
        PathCase{"ui/a\tb", false}, PathCase{"ui/a\nb", false}, PathCase{"ui/a+b", false},
        PathCase{"ui/a%20b", false}, PathCase{"ui/a~", false}, PathCase{"ui/a*", false},
        PathCase{std::string("ui/a\0b", 6), false}, PathCase{" ui/x", false},
        PathCase{"./ui/x", false}));

// ---- The bad list ------------------------------------------------------------

struct MarkCase {
  const char* name;
  std::optional<std::string> before;  // nothing: no file
  // The exact bytes the bad list must hold after one mark.
  std::string after;
  friend void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }
};

class MarkBundleBad : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkBundleBad, AppendsTheNameOnItsOwnLine) {
  const TempDir home;
  const fs::path bundles = home.path() / "bundles";
  // The bundles folder must exist first, because marking never creates it, as a later test shows.
  fs::create_directories(bundles);
  if (GetParam().before) write_file(bundles / "bad", *GetParam().before);
  tarvix::mark_bundle_bad_in(bundles, "0.2.2-17");
  EXPECT_EQ(read_file(bundles / "bad"), GetParam().after);
}

// Each mark appends the name and a line feed and keeps the existing bytes, CRLF included. A last
// line ending in a carriage return is completed to CRLF, a name already listed is appended again,
// and a list that is not UTF-8 is replaced rather than extended.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkBundleBad,
    ::testing::Values(
        MarkCase{"created", std::nullopt, "0.2.2-17\n"},
        MarkCase{"empty", std::string(), "0.2.2-17\n"},
        MarkCase{"appended", std::string("0.2.2-3\n"), "0.2.2-3\n0.2.2-17\n"},
        MarkCase{"crlf_kept", std::string("0.2.2-3\r\n"), "0.2.2-3\r\n0.2.2-17\n"},
        // The last line lacks its line feed: one is written first, so that
        // neither entry is spoiled.
        MarkCase{"last_line_without_line_feed", std::string("0.2.2-3"), "0.2.2-3\n0.2.2-17\n"},
        MarkCase{"last_line_ends_in_carriage_return", std::string("0.2.2-3\r"),
                 "0.2.2-3\r\n0.2.2-17\n"},
        MarkCase{"already_listed", std::string("0.2.2-17\n"), "0.2.2-17\n0.2.2-17\n"},
        MarkCase{"not_utf8_counts_as_empty", std::string("\xff\xfe\n"), "0.2.2-17\n"}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST(MarkBundleBadEffects, TheMarkedBundleIsSkippedNextTime) {
  Store store;
  store.write();
  write_file(store.bundles / "bad", "0.2.2-3");  // no final line feed
  ASSERT_TRUE(store.load());
  tarvix::mark_bundle_bad_in(store.bundles, "0.2.2-17");
  // The marked bundle is now refused, and a bad-listed name is refused without any message.
  EXPECT_FALSE(store.load());
  EXPECT_TRUE(store.messages.empty());
  // The earlier entry is intact too.
  EXPECT_EQ(read_file(store.bundles / "bad"), "0.2.2-3\n0.2.2-17\n");
}

TEST(MarkBundleBadEffects, DoesNothingWithoutABundlesFolder) {
  const TempDir home;
  // nullopt and a missing folder both leave the file system as it was.
  tarvix::mark_bundle_bad_in(std::nullopt, "0.2.2-17");
  tarvix::mark_bundle_bad_in(home.path() / "bundles", "0.2.2-17");
  EXPECT_FALSE(fs::exists(home.path() / "bundles"));  // nothing is created
}

TEST(MarkBundleBadEffects, AnUnwritableListIsIgnored) {
  const TempDir home;
  fs::create_directories(home.path() / "bundles" / "bad");  // a folder where the file goes
  // The failed write is swallowed without throwing, and the folder in the file's place stays as it
  // was.
  tarvix::mark_bundle_bad_in(home.path() / "bundles", "0.2.2-17");
  EXPECT_TRUE(fs::is_directory(home.path() / "bundles" / "bad"));
}

TEST(MarkBundleBadEffects, UsesTheLocationRule) {
  const TempDir home;
  fs::create_directories(home.path() / "bundles");
  const ScopedEnv base("TARVIX_HOME", home.path().string());
  // mark_bundle_bad finds the folder through TARVIX_HOME, as load_bundle does.
  tarvix::mark_bundle_bad("0.2.2-17");
  EXPECT_EQ(read_file(home.path() / "bundles" / "bad"), "0.2.2-17\n");
}

}  // namespace
