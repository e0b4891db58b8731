/*
 * Checks the framework parts that need neither a window nor a child process: the order in which
 * the dispatcher refuses calls and the reply envelope it encodes, media types by extension,
 * request paths mapped to asset keys, which URLs the opener accepts, brotli-packed embedded
 * assets, and the order of teardown in the resource table. DispatchFixture supplies a dispatcher
 * whose handlers log their own names. A test can therefore tell whether a refusal came before any
 * handler ran, and not only what code came back.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/asset_key.h"
#include "framework/dispatcher.h"
#include "framework/embedded_assets.h"
#include "framework/media_type.h"
#include "framework/plugins/opener.h"
#include "framework/resource_table.h"

namespace {

using namespace tarvix::framework;
using nlohmann::json;

// A dispatcher with three commands, of which the capability grants two, one
// of them only for a "safe" argument.
struct DispatchFixture {
  // Names of the handlers that ran, in call order; empty means the dispatcher answered without
  // reaching any handler.
  std::vector<std::string> ran;
  // echo is granted with no check and scoped only when args.level is "safe". hidden is registered
  // but never granted, so it isolates the permission check from the lookup.
  Dispatcher dispatcher{
      Capability{"main",
                 {{"plugin:demo|echo", nullptr},
                  {"plugin:demo|scoped",
                   [](const json& args) { return args.value("level", "") == "safe"; }}}},
      [this] {
        CommandMap map;
        for (const char* name : {"plugin:demo|echo", "plugin:demo|scoped", "plugin:demo|hidden"}) {
          // Each handler captures this, so the fixture must not be copied or moved once built: the
          // copies' handlers would still write to the original's ran. Each handler returns its
          // arguments as the success value.
          map[name] = [this, name](Invocation call, Reply reply) {
            ran.emplace_back(name);
            reply(CommandResult::success(call.args));
          };
        }
        return map;
      }()};

  CommandResult call(std::string_view message) {
    // Starts as an error so that a dispatch that never replies fails the checks; counting replies
    // also enforces exactly one reply, given before dispatch returns.
    CommandResult out = CommandResult::error("none", "no reply");
    int replies = 0;
    dispatcher.dispatch(message, AppHandle(), nullptr, [&](CommandResult r) {
      out = std::move(r);
      ++replies;
    });
    EXPECT_EQ(replies, 1);
    return out;
  }
};

// One message and what it must yield; code is empty for success, and handler_runs tells whether a
// handler may be reached.
struct DispatchCase {
  const char* message;
  const char* code;  // "" when the call succeeds
  bool handler_runs;
};

class DispatcherCases : public ::testing::TestWithParam<DispatchCase> {};

// Both code and ran are checked: a refusal must not only carry the right code but come before any
// handler runs.
TEST_P(DispatcherCases, RefusesBeforeAnyHandlerRuns) {
  DispatchFixture f;
  const auto result = f.call(GetParam().message);
  EXPECT_EQ(result.ok, std::string(GetParam().code).empty()) << result.message;
  EXPECT_EQ(result.code, GetParam().code);
  EXPECT_EQ(f.ran.empty(), !GetParam().handler_runs);
}

// Order of checks shown by the cases: "nope" is both unregistered and ungranted yet gets
// unknown_command, so lookup precedes permission, while "hidden" is registered and gets
// not_permitted. Missing args are accepted, array args or a non-string command are invalid_args,
// and text that is not JSON is invalid_args too.
INSTANTIATE_TEST_SUITE_P(
    Calls, DispatcherCases,
    ::testing::Values(
        DispatchCase{R"({"id":1,"command":"plugin:demo|echo","args":{"a":1}})", "", true},
        DispatchCase{R"({"id":1,"command":"plugin:demo|echo"})", "", true},
        DispatchCase{R"({"id":1,"command":"plugin:demo|hidden","args":{}})", "not_permitted",
                     false},
        DispatchCase{R"({"id":1,"command":"plugin:demo|scoped","args":{"level":"safe"}})", "",
                     true},
        DispatchCase{R"({"id":1,"command":"plugin:demo|scoped","args":{"level":"root"}})",
                     "not_permitted", false},
        DispatchCase{R"({"id":1,"command":"plugin:demo|nope","args":{}})", "unknown_command",
                     false},
        DispatchCase{R"({"id":1,"command":"restart_app"})", "unknown_command", false},
        DispatchCase{R"({"id":1,"command":"plugin:demo|echo","args":[1]})", "invalid_args", false},
        DispatchCase{R"({"id":1,"command":7})", "invalid_args", false},
        DispatchCase{"not json", "invalid_args", false}));

// A throw inside a handler is turned into a "failed" reply carrying the exception's what() text;
// the message has no id and is still dispatched.
TEST(Dispatcher, AHandlerThatThrowsFailsTheCallInsteadOfTheProcess) {
  Dispatcher d(Capability{"main", {{"x", nullptr}}},
               CommandMap{{"x", [](Invocation, Reply) { throw std::runtime_error("boom"); }}});
  CommandResult out;
  d.dispatch(R"({"command":"x"})", AppHandle(), nullptr, [&](CommandResult r) { out = r; });
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.code, "failed");
  EXPECT_EQ(out.message, "boom");
}

// Success carries only ok and value; an error carries ok, code and message, with no value key.
TEST(Dispatcher, RepliesAreTheEnvelopeTheBridgeScriptReads) {
  EXPECT_EQ(json::parse(encode_reply(CommandResult::success({{"path", "/x"}}))),
            json({{"ok", true}, {"value", {{"path", "/x"}}}}));
  EXPECT_EQ(json::parse(encode_reply(CommandResult::error("not_permitted", "no"))),
            json({{"ok", false}, {"code", "not_permitted"}, {"message", "no"}}));
}

// Only the final path segment's extension counts and it is matched without regard to case: ".CSS"
// is text/css, and the dot in the folder "/a.b" gives no type. Anything unknown falls back to
// application/octet-stream.
TEST(MediaType, FollowsTheExtension) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"/index.html", "text/html"},
      {"/assets/app-1f.js", "text/javascript"},
      {"/assets/index.CSS", "text/css"},
      {"/assets/inter.woff2", "font/woff2"},
      {"/logo.svg", "image/svg+xml"},
      {"/data.json", "application/json"},
      {"/x.wasm", "application/wasm"},
      {"/README", "application/octet-stream"},
      {"/a.b/noext", "application/octet-stream"},
      {"/weird.xyz", "application/octet-stream"}};
  for (const auto& [path, type] : cases) EXPECT_EQ(media_type_for(path), type) << path;
}

// Empty and "/" both mean the index page, and percent escapes are decoded ("%20" to a space).
// Refused: no leading slash, a truncated or non-hex escape, escaped dots that decode to "..", a
// literal "..", and an escaped NUL.
TEST(AssetKey, MapsRequestPathsToTableKeys) {
  EXPECT_EQ(asset_key_for("/"), "/index.html");
  EXPECT_EQ(asset_key_for(""), "/index.html");
  EXPECT_EQ(asset_key_for("/assets/app.js"), "/assets/app.js");
  EXPECT_EQ(asset_key_for("/assets/a%20b.js"), "/assets/a b.js");
  for (const char* bad : {"assets/app.js", "/x%2", "/x%zz", "/a/%2e%2e/b", "/a/..", "/a%00b"}) {
    EXPECT_EQ(asset_key_for(bad), std::nullopt) << bad;
  }
}

TEST(Opener, OpensOnlyWebMailAndTelephoneAddresses) {
  for (const char* ok :
       {"http://x.test/", "https://x.test/a?b", "HTTPS://X.TEST", "mailto:a@b.c", "tel:+441234"}) {
    EXPECT_TRUE(plugins::is_openable_url(ok)) << ok;
  }
  for (const char* no : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "tarvix://x", "",
                         ":x", "https", "-https://x", "smb://host/share"}) {
    EXPECT_FALSE(plugins::is_openable_url(no)) << no;
  }
}

// Packs text at quality 5. The buffer is the encoder's worst-case size plus slack, and size is
// in-out: it goes in as the capacity and comes back as the packed length, which the resize then
// keeps.
std::string brotli(const std::string& text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const uint8_t*>(text.data()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// Each EmbeddedFile pairs a key with packed bytes and the unpacked size. Lookups need the exact
// key: "/index.htm" and a key without a leading slash miss.
TEST(EmbeddedAssets, ExpandsFilesByExactPath) {
  const std::string page = "<!doctype html><div id=\"root\"></div>";
  const std::string script(100000, 'x');
  const std::string packed_page = brotli(page);
  const std::string packed_script = brotli(script);
  // The first half of a valid stream, so decoding cannot finish and get() must return nothing
  // rather than partial text.
  const std::string damaged = packed_script.substr(0, packed_script.size() / 2);
  const EmbeddedFile files[] = {{"/index.html", packed_page, page.size()},
                                {"/assets/app.js", packed_script, script.size()},
                                {"/assets/broken.js", damaged, script.size()}};
  EmbeddedAssets assets(files);
  EXPECT_EQ(assets.get("/index.html"), page);
  EXPECT_EQ(assets.get("/assets/app.js"), script);
  EXPECT_EQ(assets.get("/assets/broken.js"), std::nullopt);
  EXPECT_EQ(assets.get("/index.htm"), std::nullopt);
  EXPECT_EQ(assets.get("index.html"), std::nullopt);
  std::vector<std::string> seen;
  assets.for_each([&](std::string_view key, std::string_view) { seen.emplace_back(key); });
  // for_each visits only the entries that decode, in table order; the damaged file is left out.
  EXPECT_EQ(seen, (std::vector<std::string>{"/index.html", "/assets/app.js"}));
  EXPECT_EQ(assets.csp_hashes("/index.html"), std::nullopt);
}

// clear() destroys entries in reverse order of manage(): 1 then 2 go in, so 2 then 1 come out, and
// the size drops to zero.
TEST(ResourceTable, DestroysEverythingNewestFirstWhenEmptied) {
  std::vector<int> order;
  struct Marker {
    std::vector<int>* order;
    int n;
    ~Marker() { order->push_back(n); }
  };
  ResourceTable table;
  table.manage(std::make_unique<Marker>(Marker{&order, 1}));
  table.manage(std::make_unique<Marker>(Marker{&order, 2}));
  order.clear();  // the temporaries above
  EXPECT_EQ(table.size(), 2u);
  table.clear();
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  EXPECT_EQ(table.size(), 0u);
}

}  // namespace
