// The framework's own commands without a window: path text rules, base
// folders, programs on PATH, listeners, handles and the checks every command
// makes of its arguments.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/dispatcher.h"
#include "framework/event_hub.h"
#include "framework/handle_table.h"
#include "framework/native_ui.h"
#include "framework/path_ops.h"
#include "framework/plugins/core.h"
#include "framework/plugins/opener.h"

namespace {

using namespace tarvix::framework;
using nlohmann::json;

// An input and the exact text expected back; the base-folder table reuses it with a folder name as
// the input.
struct TextCase {
  std::string input;
  std::string expected;
};

// Worked cases: "a/../.." first cancels "a" and then keeps the remaining ".." because a relative
// path cannot go higher, giving "..", while "/.." stays "/" since nothing lies above the root.
// Empty input gives ".", "..." is an ordinary name, and a trailing separator survives ("a//b/./c/"
// to "a/b/c/").
TEST(Paths, NormalizeResolvesDotsAndKeepsATrailingSeparator) {
  const std::vector<TextCase> cases = {
      {"", "."},
      {".", "."},
      {"./", "./"},
      {"/", "/"},
      {"//", "/"},
      {"/..", "/"},
      {"/../a", "/a"},
      {"a/..", "."},
      {"a/../..", ".."},
      {"../a/../b", "../b"},
      {"a//b/./c/", "a/b/c/"},
      {"/a/b/../../..", "/"},
      {"./a", "a"},
      {"a/./.././b", "b"},
      {"...", "..."},
  };
  for (const auto& c : cases) EXPECT_EQ(paths::normalize(c.input), c.expected) << c.input;
}

// Parts are joined and then normalised. Empty parts are skipped, and a later absolute part does
// not reset the result ({"a","/b"} gives "a/b"), unlike resolve. No parts at all give ".".
TEST(Paths, JoinSkipsEmptyPartsAndNormalises) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "."},
      {{"", ""}, "."},
      {{"a", "b"}, "a/b"},
      {{"/a", "b", "../c"}, "/a/c"},
      {{"a", "/b"}, "a/b"},
      {{"/", "a/"}, "/a/"},
      {{"a", "", "b"}, "a/b"},
      {{"..", "..", "a"}, "../../a"},
  };
  for (const auto& [parts, expected] : cases) {
    EXPECT_EQ(paths::join(parts), expected) << json(parts).dump();
  }
}

// The working folder is passed in, so results do not depend on the process. For
// {"/x","y","/z","w/"} everything before the last absolute part "/z" is dropped and the trailing
// separator is removed, giving "/z/w". Four ".." from "/work/dir" climb past the root and stop at
// "/".
TEST(Paths, ResolveStopsAtTheLastAbsolutePartElseUsesTheWorkingFolder) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "/work/dir"},      {{"a"}, "/work/dir/a"},     {{"/x", "y", "/z", "w/"}, "/z/w"},
      {{"../../../.."}, "/"}, {{"a", ""}, "/work/dir/a"}, {{"/"}, "/"},
  };
  for (const auto& [parts, expected] : cases) {
    EXPECT_EQ(paths::resolve(parts, "/work/dir"), expected) << json(parts).dump();
  }
}

// dirname and basename ignore trailing separators ("a/b/" gives "a" and "b"). extname takes only
// the last dot, a leading dot marks a hidden name rather than an extension (".bashrc" has none),
// and a trailing dot counts (".").
TEST(Paths, DirnameBasenameExtnameAndAbsolute) {
  struct Case {
    std::string path, dir, base, ext;
    bool absolute;
  };
  const std::vector<Case> cases = {
      {"", ".", "", "", false},
      {"/", "/", "", "", true},
      {"a", ".", "a", "", false},
      {"/a", "/", "a", "", true},
      {"/a/b.txt", "/a", "b.txt", ".txt", true},
      {"a/b/", "a", "b", "", false},
      {"/a//b//", "/a", "b", "", true},
      {"x/.bashrc", "x", ".bashrc", "", false},
      {"x/a.tar.gz", "x", "a.tar.gz", ".gz", false},
      {"file.", ".", "file.", ".", false},
      {"..", ".", "..", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paths::dirname(c.path), c.dir) << c.path;
    EXPECT_EQ(paths::basename(c.path), c.base) << c.path;
    EXPECT_EQ(paths::extname(c.path), c.ext) << c.path;
    EXPECT_EQ(paths::is_absolute(c.path), c.absolute) << c.path;
  }
  // The suffix is stripped only when something is left in front of it: "/a/.txt" keeps ".txt", and
  // a suffix that does not match leaves the name unchanged.
  EXPECT_EQ(paths::basename("/a/b.txt", ".txt"), "b");
  EXPECT_EQ(paths::basename("/a/.txt", ".txt"), ".txt");
  EXPECT_EQ(paths::basename("/a/b.txt", ".md"), "b.txt");
}

// FolderEnv is filled by hand so the real environment is never read. An XDG value is used only
// when it is absolute and non-empty; otherwise the home-based default applies. The app folders
// append the identifier to the matching base, appLog adds "logs" under appData, and temp takes
// tmpdir verbatim, trailing slash included.
TEST(Paths, BaseFoldersFollowTheXdgRules) {
  paths::FolderEnv env;
  env.home = "/home/u";
  env.identifier = "com.example.app";
  env.xdg_config_home = "/cfg";
  env.xdg_data_home = "relative/data";  // ignored: not absolute
  env.xdg_cache_home = "";              // ignored: empty
  env.tmpdir = "/var/tmp/";
  env.executable_dir = "/opt/app";
  const std::vector<TextCase> cases = {
      {"home", "/home/u"},
      {"temp", "/var/tmp/"},
      {"config", "/cfg"},
      {"data", "/home/u/.local/share"},
      {"cache", "/home/u/.cache"},
      {"appConfig", "/cfg/com.example.app"},
      {"appData", "/home/u/.local/share/com.example.app"},
      {"appCache", "/home/u/.cache/com.example.app"},
      {"appLog", "/home/u/.local/share/com.example.app/logs"},
      {"resource", "/opt/app"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paths::base_folder(c.input, env).path, c.expected) << c.input;
  }
  // Two kinds of failure: "runtime" is a known name that this env cannot supply, while names are
  // case-sensitive, so "Home" and the empty name are unknown.
  EXPECT_EQ(paths::base_folder("runtime", env).error, paths::FolderError::kNotAvailable);
  EXPECT_EQ(paths::base_folder("Home", env).error, paths::FolderError::kUnknownName);
  EXPECT_EQ(paths::base_folder("", env).error, paths::FolderError::kUnknownName);
  // With tmpdir unset, temp falls back to "/tmp".
  env.tmpdir.reset();
  EXPECT_EQ(paths::base_folder("temp", env).path, "/tmp");
}

// exists is injected and logs every path it is asked about, so the search order and its early stop
// are checked without touching the disk.
TEST(Paths, ProgramsAreFoundOnlyInAbsolutePathEntries) {
  std::vector<std::string> asked;
  const std::set<std::string> present = {"/usr/bin/git", "/bin/git", "bin/tool", "/opt/tool"};
  const auto exists = [&](const std::string& p) {
    asked.push_back(p);
    return present.contains(p);
  };
  EXPECT_EQ(paths::find_program("git", "/usr/local/bin:/usr/bin:/bin", exists), "/usr/bin/git");
  // The search stops at the first hit: "/bin/git" is present but never asked about.
  EXPECT_EQ(asked, (std::vector<std::string>{"/usr/local/bin/git", "/usr/bin/git"}));
  // In "bin::.:/opt/" the relative entry, the empty entry and "." are all skipped even though
  // "bin/tool" is present. "/opt/" with its trailing slash still yields "/opt/tool" with one
  // separator.
  EXPECT_EQ(paths::find_program("tool", "bin::.:/opt/", exists), "/opt/tool");
  EXPECT_EQ(paths::find_program("missing", "/usr/bin", exists), std::nullopt);
  // Empty or dot names and anything containing a separator are refused by both functions, even
  // where the full path exists.
  for (const char* name : {"", ".", "..", "bin/git", "/usr/bin/git"}) {
    EXPECT_FALSE(paths::is_program_name(name)) << name;
    EXPECT_EQ(paths::find_program(name, "/usr/bin:/", exists), std::nullopt) << name;
  }
}

// The accepted names use ASCII letters, digits and ':', '/', '_', '-'; a space, a dot, a non-ASCII
// letter or a control character makes a name invalid.
TEST(Events, NamesAndListenersPerWindow) {
  for (const char* good : {"a", "tarvix:update-ready", "x/y_z-1"}) EXPECT_TRUE(is_event_name(good));
  for (const char* bad : {"", "a b", "a.b", "é", "a\n"}) EXPECT_FALSE(is_event_name(bad)) << bad;

  EventHub hub;
  const auto a = hub.listen("ping", "main");
  const auto b = hub.listen("ping", "main");
  const auto c = hub.listen("ping", "other");
  hub.listen("pong", "main");
  // With no window filter, listeners are grouped per window in order of first listen, and each
  // group keeps its ids in listen order.
  auto to = hub.targets("ping", std::nullopt);
  ASSERT_EQ(to.size(), 2u);
  EXPECT_EQ(to[0].window, "main");
  EXPECT_EQ(to[0].listeners, (std::vector<EventHub::Id>{a, b}));
  EXPECT_EQ(to[1].listeners, (std::vector<EventHub::Id>{c}));
  EXPECT_EQ(hub.targets("ping", "other").size(), 1u);

  // unlisten needs both the event and the id to match, and it reports false on a second removal of
  // the same id.
  EXPECT_FALSE(hub.unlisten("pong", a));  // a listens to ping
  EXPECT_TRUE(hub.unlisten("ping", a));
  EXPECT_FALSE(hub.unlisten("ping", a));
  // forget_window drops the window's listeners across every event; pong's only listener was on
  // main, so it has no target left.
  hub.forget_window("main");
  to = hub.targets("ping", std::nullopt);
  ASSERT_EQ(to.size(), 1u);
  EXPECT_EQ(to[0].window, "other");
  EXPECT_TRUE(hub.targets("pong", std::nullopt).empty());
}

// get<T> also checks the stored type, so an id holding another type yields nothing. close succeeds
// once, and the id is gone afterwards.
TEST(Handles, AreFoundByNumberAndTypeAndClosedOnce) {
  HandleTable table;
  struct Update {
    std::string version;
  };
  const auto id = table.add(std::make_shared<Update>(Update{"1.2.3"}));
  const auto other = table.add(std::make_shared<int>(5));
  EXPECT_NE(id, other);
  ASSERT_TRUE(table.get<Update>(id));
  EXPECT_EQ(table.get<Update>(id)->version, "1.2.3");
  EXPECT_FALSE(table.get<Update>(other));  // another type
  EXPECT_TRUE(table.close(id));
  EXPECT_FALSE(table.get<Update>(id));
  EXPECT_FALSE(table.close(id));
}

// Bounds are half-open: (1919,1079) is the left monitor's last point, x 1920 already belongs to
// the right one, and y 1080 at x 100 lies below the left monitor and outside the right one, so it
// matches none. Negative coordinates match none.
TEST(Monitors, APointBelongsToTheMonitorWhoseBoundsHoldIt) {
  const std::vector<MonitorInfo> monitors = {{"left", {0, 0, 1920, 1080}, {}, 1},
                                             {"right", {1920, 0, 2560, 1440}, {}, 2}};
  EXPECT_EQ(plugins::monitor_at(monitors, 0, 0)->name, "left");
  EXPECT_EQ(plugins::monitor_at(monitors, 1919, 1079)->name, "left");
  EXPECT_EQ(plugins::monitor_at(monitors, 1920, 0)->name, "right");
  EXPECT_EQ(plugins::monitor_at(monitors, 1920, 1439)->name, "right");
  EXPECT_EQ(plugins::monitor_at(monitors, 100, 1080), nullptr);
  EXPECT_EQ(plugins::monitor_at(monitors, -1, 0), nullptr);
}

// Every framework command, granted, without a window: what each answers.
struct CallCase {
  // The full name, in the "plugin:<plugin>|<command>" form that the dispatcher looks up.
  const char* command;
  json args;
  json expected;  // the value, or {"code": ...} for a refusal
};

// Each parameter is one call sent to the same freshly built dispatcher.
class CoreCommands : public ::testing::TestWithParam<CallCase> {};

// Every core and opener command is granted with no scope check (nullptr), so refusals come from
// the commands' own argument checks or from the missing window, never from permissions.
// AppHandle() and nullptr give the calls no app state and no window.
TEST_P(CoreCommands, AnswerOrRefuseTheirArguments) {
  AppConfig config;
  config.version = "2.3.4";
  config.product_name = "Tarvix";
  config.identifier = "com.example.app";
  CommandMap commands;
  Capability capability{"main", {}};
  auto all = plugins::core_plugins(config);
  all.push_back(plugins::opener());
  for (auto& p : all) {
    for (auto& [name, fn] : p.commands) {
      // One string is both granted and registered, so a command is reachable only under exactly
      // this name.
      const std::string full = "plugin:" + p.name + "|" + name;
      capability.permissions.push_back({full, nullptr});
      commands[full] = std::move(fn);
    }
  }
  const Dispatcher dispatcher(std::move(capability), std::move(commands));
  const auto& c = GetParam();
  std::optional<CommandResult> result;
  dispatcher.dispatch(json({{"id", 1}, {"command", c.command}, {"args", c.args}}).dump(),
                      AppHandle(), nullptr, [&](CommandResult r) { result = std::move(r); });
  ASSERT_TRUE(result) << c.command;
  // An expected object with a "code" key stands for a refusal; anything else must be the exact
  // success value.
  if (c.expected.is_object() && c.expected.contains("code")) {
    EXPECT_FALSE(result->ok) << c.command << " " << c.args.dump();
    EXPECT_EQ(result->code, c.expected["code"]) << c.command << " " << c.args.dump();
  } else {
    EXPECT_TRUE(result->ok) << c.command << " " << c.args.dump() << ": " << result->message;
    EXPECT_EQ(result->value, c.expected) << c.command << " " << c.args.dump();
  }
}

// Shorthand for the two refusal codes most of the cases expect.
const json kInvalid = {{"code", "invalid_args"}};
const json kFailed = {{"code", "failed"}};

INSTANTIATE_TEST_SUITE_P(
    Framework, CoreCommands,
    ::testing::Values(
        CallCase{"plugin:app|version", {}, "2.3.4"},
        CallCase{"plugin:app|identifier", {}, "com.example.app"},
        CallCase{"plugin:app|framework_version", {}, plugins::kFrameworkVersion},
        CallCase{"plugin:app|installer_kind", {}, nullptr},
        CallCase{"plugin:app|supports_multiple_windows", {}, false},
        CallCase{"plugin:app|register_listener", {{"event", "back button"}}, kInvalid},
        CallCase{"plugin:app|remove_listener", {{"event", "x"}}, kInvalid},
        CallCase{"plugin:event|listen", {{"event", "a.b"}}, kInvalid},
        CallCase{"plugin:event|listen", {}, kInvalid},
        CallCase{"plugin:event|unlisten", {{"event", "a"}, {"id", -1}}, kInvalid},
        CallCase{"plugin:event|unlisten", {{"event", "a"}, {"id", 99}}, nullptr},
        CallCase{"plugin:event|emit", {{"event", "a"}, {"payload", {1, 2}}}, nullptr},
        CallCase{"plugin:event|emit", {{"payload", 1}}, kInvalid},
        CallCase{"plugin:event|emit_to", {{"event", "a"}}, kInvalid},
        CallCase{"plugin:path|join", {{"paths", {"/a", "b/../c"}}}, "/a/c"},
        CallCase{"plugin:path|join", {{"paths", "/a"}}, kInvalid},
        CallCase{"plugin:path|join", {{"paths", {"/a", 3}}}, kInvalid},
        CallCase{"plugin:path|resolve", {{"paths", {"/a", "..", "b"}}}, "/b"},
        CallCase{"plugin:path|normalize", {{"path", "a//b/../c"}}, "a/c"},
        CallCase{"plugin:path|dirname", {{"path", "/a/b"}}, "/a"},
        CallCase{"plugin:path|extname", {{"path", "x.md"}}, ".md"},
        CallCase{"plugin:path|basename", {{"path", "/a/b.md"}, {"ext", ".md"}}, "b"},
        CallCase{"plugin:path|basename", {{"path", "/a/b.md"}, {"ext", 1}}, kInvalid},
        CallCase{"plugin:path|is_absolute", {{"path", "a"}}, false},
        CallCase{"plugin:path|dirname", {{"path", nullptr}}, kInvalid},
        CallCase{"plugin:path|resolve_directory", {{"directory", "desktops"}}, kInvalid},
        CallCase{
            "plugin:path|resolve_directory", {{"directory", "home"}, {"path", "/etc"}}, kInvalid},
        CallCase{"plugin:path|resolve_program", {{"name", "../sh"}}, kInvalid},
        CallCase{"plugin:path|resolve_program", {{"name", "no-such-program-here"}}, nullptr},
        CallCase{"plugin:resources|close", {{"rid", 7}}, kFailed},
        CallCase{"plugin:resources|close", {{"rid", "7"}}, kInvalid},
        CallCase{"plugin:resources|close", {{"rid", 1.5}}, kInvalid},
        CallCase{"plugin:window|inner_size", {}, kFailed},
        CallCase{"plugin:window|title", {{"label", "other"}}, kFailed},
        CallCase{"plugin:window|is_focused", {{"label", 3}}, kInvalid},
        CallCase{"plugin:webview|get_all_webviews",
                 {},
                 json::array({{{"label", "main"}, {"windowLabel", "main"}}})},
        CallCase{"plugin:webview|toggle_devtools", {}, kFailed},
        CallCase{"plugin:opener|reveal_item_in_dir", {{"path", "relative/x"}}, kInvalid},
        CallCase{"plugin:opener|reveal_item_in_dir", {{"path", "/no/such/file"}}, kFailed},
        CallCase{"plugin:window|set_title", {{"title", "x"}}, {{"code", "unknown_command"}}}));

}  // namespace
