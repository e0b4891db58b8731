/*
 * Checks the shell's fixed configuration: the main window's settings, the main capability's
 * verdicts for a table of calls, and that the granted commands match the commands the program and
 * its plugins register. It also checks the updater public key text in the app config and how
 * `update_pubkey_text` reads a plugin settings object. Each test builds its values from fresh
 * calls into `shell_config`, so the tests share no state and can run in any order.
 */
#include "shell_config/shell_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "framework/permissions.h"
#include "framework/plugins/core.h"
#include "framework/plugins/credentials.h"
#include "framework/plugins/dialog.h"
#include "framework/plugins/opener.h"
#include "startup/startup.h"

namespace {

using nlohmann::json;
using tarvix::framework::Verdict;

TEST(ShellConfig, MainWindowSettings) {
  const auto w = tarvix::shell_config::main_window();
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "Tarvix");
  EXPECT_EQ(w.entry, "index.html");
  // Comparing the width and height as one pair makes a failure print both numbers together.
  EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(1280, 800));
  EXPECT_TRUE(w.resizable && w.decorated && w.visible && w.focused && w.create_at_start);
}

struct CapabilityCase {
  const char* command;
  json args;
  Verdict verdict;
};

TEST(ShellConfig, CapabilityGrantsWhatTheUiMayCallAndNothingElse) {
  const auto capability = tarvix::shell_config::main_capability();
  EXPECT_EQ(capability.window, "main");
  // The lambda answers true for any string it is given, so no verdict below can come from that
  // predicate refusing.
  const auto exists = [](std::string_view) { return true; };
  const std::vector<CapabilityCase> cases = {
      {"restart_app", json::object(), Verdict::kAllowed},
      {"plugin:dialog|open", {{"directory", true}}, Verdict::kAllowed},
      {"plugin:dialog|message", json::object(), Verdict::kAllowed},
      {"plugin:dialog|confirm", json::object(), Verdict::kAllowed},
      {"plugin:dialog|save", json::object(), Verdict::kNotPermitted},
      {"plugin:opener|open_url", {{"url", "https://tarvix.test"}}, Verdict::kAllowed},
      {"plugin:opener|open_url", {{"url", "mailto:a@b.c"}}, Verdict::kAllowed},
      {"plugin:opener|open_url", {{"url", "file:///etc/passwd"}}, Verdict::kNotPermitted},
      {"plugin:opener|open_url", json::object(), Verdict::kNotPermitted},
      {"plugin:updater|check", json::object(), Verdict::kAllowed},
      {"plugin:credentials|get", {{"key", "tarvix.auth"}}, Verdict::kAllowed},
      {"plugin:credentials|set", {{"key", "tarvix.auth"}, {"value", "t"}}, Verdict::kAllowed},
      {"plugin:credentials|get", {{"key", "ssh"}}, Verdict::kNotPermitted},
      {"plugin:window|set_title", json::object(), Verdict::kNotPermitted},
      {"plugin:window|toggle_maximize", json::object(), Verdict::kAllowed},
      {"plugin:fs|read_file", json::object(), Verdict::kNotPermitted},
  };
  // The streamed command and the dumped arguments name the failing row, since several rows share a
  // command such as `plugin:opener|open_url`.
  for (const auto& c : cases) {
    EXPECT_EQ(tarvix::framework::check_call(capability, exists, c.command, c.args), c.verdict)
        << c.command << " " << c.args.dump();
  }
}

// The table and the commands the program registers match: a granted command
// has a handler (the updater's come with the updater), and what is registered
// but not granted is only the save dialog.
TEST(ShellConfig, EveryGrantedCommandIsAnsweredAndOnlyTheSaveDialogIsHeldBack) {
  std::set<std::string> registered;
  // `registered` holds full command names: plugin commands as "plugin:<plugin>|<command>", and
  // program commands as they are named in `commands()`.
  auto plugins = tarvix::framework::plugins::core_plugins(tarvix::shell_config::app_config());
  plugins.push_back(tarvix::framework::plugins::opener());
  plugins.push_back(tarvix::framework::plugins::dialog());
  plugins.push_back(tarvix::framework::plugins::credentials());
  for (const auto& p : plugins) {
    for (const auto& [name, fn] : p.commands) registered.insert("plugin:" + p.name + "|" + name);
  }
  for (const auto& [name, fn] : tarvix::shell_config::commands()) registered.insert(name);

  std::set<std::string> granted;
  for (const auto& p : tarvix::shell_config::main_capability().permissions) {
    granted.insert(p.command);
  }
  for (const auto& command : granted) {
    // No updater plugin is pushed into `plugins` above, so granted updater commands would always
    // look unanswered and are skipped.
    if (command.starts_with("plugin:updater|")) continue;
    EXPECT_TRUE(registered.contains(command)) << command << " is granted but has no handler";
  }
  std::vector<std::string> held_back;
  // Both sets are sorted, so `set_difference` yields the registered names that are not granted, in
  // sorted order; the expected result is exactly one name.
  std::ranges::set_difference(registered, granted, std::back_inserter(held_back));
  EXPECT_EQ(held_back, std::vector<std::string>{"plugin:dialog|save"});
}

TEST(ShellConfig, TheOnlyProgramCommandIsRestartApp) {
  const auto commands = tarvix::shell_config::commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_TRUE(commands.contains("restart_app"));
}

TEST(ShellConfig, UpdaterKeyIsTheBase64OfAMinisignPublicKeyFile) {
  const auto config = tarvix::shell_config::app_config();
  const auto key = tarvix::startup::update_pubkey_text(config.plugins);
  // The length is fixed at 152 characters, and the search below checks that nothing outside the
  // Base64 alphabet and `=` appears.
  EXPECT_EQ(key.size(), 152u);
  EXPECT_EQ(
      key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
      std::string::npos);
}

TEST(Startup, UpdateKeyTextIsTheUpdaterPubkeyWhenItIsAString) {
  // Only a string under `updater.pubkey` is returned; a number, a null, an `updater` that is
  // itself a string, another plugin's key, an empty object and an array all give an empty text.
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"updater", {{"pubkey", "UldR"}}}}, "UldR"},
      {{{"updater", {{"pubkey", 5}}}}, ""},
      {{{"updater", {{"pubkey", nullptr}}}}, ""},
      {{{"updater", "UldR"}}, ""},
      {{{"other", {{"pubkey", "UldR"}}}}, ""},
      {json::object(), ""},
      {json::array(), ""},
  };
  for (const auto& [settings, expected] : cases) {
    EXPECT_EQ(tarvix::startup::update_pubkey_text(settings), expected) << settings.dump();
  }
}

}  // namespace
