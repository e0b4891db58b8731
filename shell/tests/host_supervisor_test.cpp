/*
 * Drives the host supervisor against a throwaway world: an executable folder whose host runtime is
 * a shell script, and a home folder holding a bundles folder. Each test starts a host through
 * start_host and then reads the files the script wrote to check the host's arguments, environment,
 * working folder, shared handles and process tree. The supervisor's own state is checked through
 * host_pid, wait_for_watch_idle, the restart callback and its diagnostics. Start, stop and the
 * queries are free functions whose state persists across tests, so TearDown always stops the host
 * and waits for the watch to end.
 */
#include "host_supervisor/host_supervisor.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "build_config.h"
#include "support/bundle_fixtures.h"
#include "support/test_helpers.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tarvix::ChosenBundle;
using tarvix::HostSupervisorOptions;
using tarvix::SetupInputs;
using tarvix::testing::eventually;
using tarvix::testing::process_gone;
using tarvix::testing::read_file;
using tarvix::testing::ScopedEnv;
using tarvix::testing::TempDir;
using tarvix::testing::write_file;

// The pids of this process's children.
std::set<int> our_children() {
  // Scans /proc for numeric entries and keeps those whose parent pid is this process.
  std::set<int> children;
  DIR* proc = ::opendir("/proc");
  while (const dirent* entry = ::readdir(proc)) {
    const std::string name = entry->d_name;
    // Skips non-process entries such as "self".
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat("/proc/" + name + "/stat");
    std::string line;
    // A process that ends between readdir and the read yields no line and is skipped.
    if (!std::getline(stat, line)) continue;
    // The command name in the stat line sits in parentheses and may itself contain spaces or ')',
    // so parsing starts at the last ')'; the +2 skips ") ", and the fields after it are state and
    // then parent pid.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    int ppid = 0;
    rest >> state >> ppid;
    if (ppid == ::getpid()) children.insert(std::stoi(name));
  }
  ::closedir(proc);
  return children;
}

// A folder posing as the executable's, with host/ and a stand-in runtime
// (a shell script named `node`), and a home folder with a bundles folder.
//
// The stand-in records its arguments, environment, working folder and pid,
// starts a grandchild in its group, and then exits at once (mode "exit<code>"
// or "signal") or runs on (mode "run", after starting one more grandchild
// that leaves the group with setsid), as the "mode" file says.
//
// A descendant that left the group can only be found through its parent
// while the host still runs; the early-exit modes therefore do not make one.
class HostWorld : public ::testing::Test {
 protected:
  // The built-in host entry, the script runtime and the default mode "run", which keeps the host
  // alive.
  void SetUp() override {
    fs::create_directories(host_dir / "dist");
    fs::create_directories(bundles);
    write_file(host_dir / "dist/index.mjs", "// built-in host\n");
    install_runtime();
    set_mode("run");
  }

  // The host is stopped first so that the watch can end; pids recorded by the script are then
  // given 5 s to vanish before they are killed and the test fails.
  void TearDown() override {
    tarvix::stop_host();
    EXPECT_TRUE(tarvix::wait_for_watch_idle(10s));
    // A safety net: a leaked sleeper would hold the test runner's output open.
    for (const char* file : {"grandchild", "escaped"}) {
      const std::string text = read_file(record / file);
      if (!text.empty() && !eventually([&] { return process_gone(std::stoi(text)); }, 5s)) {
        ADD_FAILURE() << file << " outlived the test";
        ::kill(std::stoi(text), SIGKILL);
      }
    }
  }

  // The record folder is baked into the script. Arguments, environment, working folder and pid are
  // written before the mode is read, so they exist in every mode. "ready" is touched last, after
  // the grandchild pids, so ready() implies those pids are recorded. "exit3" strips to exit code
  // 3, "signal" ends the script with SIGKILL, and "run" waits on its sleeps.
  void install_runtime() {
    const std::string r = record.string();
    write_file(host_dir / "node",
               "#!/bin/sh\n"
               "r='" +
                   r +
                   "'\n"
                   "printf '%s\\n' \"$@\" > \"$r/args\"\n"
                   "env > \"$r/env\"\n"
                   "pwd > \"$r/cwd\"\n"
                   "echo $$ > \"$r/pid\"\n"
                   "mode=$(cat \"$r/mode\")\n"
                   "sleep 300 & echo $! > \"$r/grandchild\"\n"
                   "if [ \"$mode\" = run ]; then setsid sleep 300 & echo $! > \"$r/escaped\"; fi\n"
                   "touch \"$r/ready\"\n"
                   "case \"$mode\" in\n"
                   "  exit*) exit \"${mode#exit}\" ;;\n"
                   "  signal) kill -9 $$ ;;\n"
                   "  *) wait ;;\n"
                   "esac\n");
    // Makes the script executable; other tests drop the execute bit or swap the file for a folder
    // to make the start fail.
    fs::permissions(host_dir / "node", fs::perms::owner_all);
  }

  // The script reads the mode once at start, so it must be set before start(); a change afterwards
  // has no effect.
  void set_mode(const std::string& mode) {
    fs::create_directories(record);
    write_file(record / "mode", mode);
  }

  // A bundle folder with its own host entry (the stand-in does not run it).
  ChosenBundle bundle(const std::string& name = "0.2.2-17") {
    // A bundle named like a version, with its own host entry and a workflows folder, for the
    // bundle-specific variables.
    const fs::path dir = bundles / name;
    write_file(dir / "host/index.mjs", "// bundle host\n");
    fs::create_directories(dir / "host/workflows");
    return ChosenBundle{name, dir};
  }

  // checks times interval is the length of the watch: 3 × 20 ms is 60 ms, and the default 100 × 50
  // ms is 5 s. Diagnostics are collected under the mutex so that said() can read them while the
  // supervisor may still be reporting.
  HostSupervisorOptions options(int checks = 100, std::chrono::milliseconds interval = 50ms) {
    HostSupervisorOptions o;
    o.executable_dir = exe_dir;
    o.bundle_url = "https://updates.example/download/js";
    o.watch_checks = checks;
    o.watch_interval = interval;
    o.diagnostics = [this](std::string_view line) {
      const std::lock_guard lock(mutex);
      lines.emplace_back(line);
    };
    return o;
  }

  // Counts the restarts the supervisor asks for; the counter is atomic because tests read it while
  // the supervisor may still run.
  tarvix::RestartApplication restart() {
    return [this] { ++restarts; };
  }

  std::unique_ptr<tarvix::HostGuard> start(std::optional<ChosenBundle> chosen,
                                           HostSupervisorOptions o) {
    // The inputs are the native version, the update key and the chosen bundle, if any.
    return tarvix::start_host(SetupInputs{"0.2.2", "UPDATE-KEY", std::move(chosen)}, restart(),
                              std::move(o));
  }

  bool ready() const { return fs::exists(record / "ready"); }

  // The script prints one argument per line, so each line is one argument.
  std::vector<std::string> args() const {
    std::vector<std::string> out;
    std::istringstream in(read_file(record / "args"));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  // The recorded TARVIX_ variables.
  std::map<std::string, std::string> tarvix_env() const {
    // Keeps only TARVIX_ variables and skips TARVIX_SOURCE_DIR so that the exact comparisons do
    // not depend on it. The split is at the first '=', so a value may itself contain '='.
    std::map<std::string, std::string> out;
    std::istringstream in(read_file(record / "env"));
    for (std::string line; std::getline(in, line);) {
      if (!line.starts_with("TARVIX_") || line.starts_with("TARVIX_SOURCE_DIR=")) continue;
      const auto eq = line.find('=');
      out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
  }

  int recorded_pid(const char* file) const {
    std::string text;
    // Waits for the trailing newline that echo writes, so a half-written number is never parsed.
    eventually([&] {
      text = read_file(record / file);
      return !text.empty() && text.back() == '\n';
    });
    return std::stoi(text);
  }

  std::vector<std::string> said() {
    // Returns a copy taken under the lock.
    const std::lock_guard lock(mutex);
    return lines;
  }

  // Members initialise in declaration order, so every path below derives from root and the
  // environment is set before any test body runs.
  TempDir root;
  fs::path exe_dir = root.path() / "app";
  fs::path host_dir = exe_dir / "host";
  fs::path home = root.path() / "home";
  fs::path bundles = home / "bundles";
  fs::path record = root.path() / "record";
  // The home variable points the supervisor at this test's home folder; the built-in test expects
  // it to be passed on unchanged.
  ScopedEnv tarvix_home{"TARVIX_HOME", home.string()};
  ScopedEnv marker{"TARVIX_TEST_INHERITED", "from the shell"};
  // The built-in host's environment must lack TARVIX_BUNDLE, while a bundle's host must get the
  // bundle's name, so this value is never passed on as is.
  ScopedEnv stale_bundle{"TARVIX_BUNDLE", "left over"};
  std::mutex mutex;
  std::vector<std::string> lines;
  std::atomic<int> restarts{0};
};

// The built-in host gets its entry as its only argument; the workflows and node_modules folders
// lie under host/, and inherited variables pass through. It runs in the test's current folder, and
// host_pid matches the pid the script recorded.
TEST_F(HostWorld, StartsTheBuiltInHostWithItsVariables) {
  auto guard = start(std::nullopt, options());
  ASSERT_TRUE(eventually([&] { return ready(); }));
  EXPECT_EQ(args(), std::vector<std::string>{(host_dir / "dist/index.mjs").string()});
  EXPECT_EQ(tarvix_env(), (std::map<std::string, std::string>{
                              {"TARVIX_HOME", home.string()},  // the shell's own, passed on
                              {"TARVIX_TEST_INHERITED", "from the shell"},
                              {"TARVIX_WORKFLOWS_DIR", (host_dir / "workflows").string()},
                              {"TARVIX_NODE_MODULES", (host_dir / "node_modules").string()},
                              {"TARVIX_NATIVE_VERSION", "0.2.2"},
                              {"TARVIX_UPDATE_PUBKEY", "UPDATE-KEY"},
                              {"TARVIX_BUNDLE_URL", "https://updates.example/download/js"},
                          }));
  EXPECT_EQ(read_file(record / "cwd"), fs::current_path().string() + "\n");
  EXPECT_EQ(tarvix::host_pid(), recorded_pid("pid"));
  EXPECT_TRUE(said().empty());
}

// The host's stdin, stdout and stderr resolve to the same targets as this process's.
TEST_F(HostWorld, TheHostSharesOurStandardHandles) {
  auto guard = start(std::nullopt, options());
  ASSERT_TRUE(eventually([&] { return ready(); }));
  const int pid = recorded_pid("pid");
  for (const char* fd : {"0", "1", "2"}) {
    EXPECT_EQ(fs::read_symlink(std::string("/proc/self/fd/") + fd),
              fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + fd));
  }
}

// Even with a host that exits at once, no watch starts for the built-in host: idle is reported
// without waiting, nothing is restarted and nothing is marked.
TEST_F(HostWorld, NoWatchForTheBuiltInHost) {
  set_mode("exit0");
  auto guard = start(std::nullopt, options(3, 20ms));
  EXPECT_TRUE(tarvix::wait_for_watch_idle(0ms));  // none was started
  ASSERT_TRUE(eventually([&] { return ready(); }));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(restarts, 0);
  EXPECT_FALSE(fs::exists(bundles / "bad"));
  EXPECT_TRUE(said().empty());
  EXPECT_TRUE(tarvix::host_pid());  // an ended host stays in the slot until stopped
}

// A bundle's host takes its entry and workflows from the bundle, but node_modules still comes from
// the executable's host folder.
TEST_F(HostWorld, StartsABundlesHostWithTheBundlesEntryAndWorkflows) {
  const ChosenBundle chosen = bundle();
  auto guard = start(chosen, options(3, 20ms));
  ASSERT_TRUE(eventually([&] { return ready(); }));
  EXPECT_EQ(args(), std::vector<std::string>{(chosen.dir / "host/index.mjs").string()});
  const auto env = tarvix_env();
  EXPECT_EQ(env.at("TARVIX_WORKFLOWS_DIR"), (chosen.dir / "host/workflows").string());
  EXPECT_EQ(env.at("TARVIX_NODE_MODULES"), (host_dir / "node_modules").string());
  EXPECT_EQ(env.at("TARVIX_BUNDLE"), "0.2.2-17");
  EXPECT_EQ(env.at("TARVIX_NATIVE_VERSION"), "0.2.2");
  EXPECT_EQ(env.at("TARVIX_UPDATE_PUBKEY"), "UPDATE-KEY");
}

// An empty update key is passed as an empty variable, not left out; with no bundle URL the build
// setting is used.
TEST_F(HostWorld, AnEmptyUpdateKeyIsPassedEmptyAndTheUrlDefaultsToTheBuildSetting) {
  HostSupervisorOptions o = options();
  o.bundle_url.reset();
  auto guard = tarvix::start_host(SetupInputs{"0.2.2", "", std::nullopt}, restart(), o);
  ASSERT_TRUE(eventually([&] { return ready(); }));
  const auto env = tarvix_env();
  EXPECT_EQ(env.at("TARVIX_UPDATE_PUBKEY"), "");
  EXPECT_EQ(env.at("TARVIX_BUNDLE_URL"), tarvix::build_config::kBundleUrl);
}

// Parameterised by the script's mode.
class EarlyExit : public HostWorld, public ::testing::WithParamInterface<const char*> {};

// A clean exit, a failing code and a kill all count as an early exit. The bad list lacks its final
// newline, yet the new name still lands on a line of its own and ends with one.
TEST_P(EarlyExit, MarksTheBundleBadStopsTheHostAndRestarts) {
  set_mode(GetParam());
  write_file(bundles / "bad", "0.2.2-3");  // without its line feed
  auto guard = start(bundle(), options());
  ASSERT_TRUE(eventually([&] { return restarts.load() == 1; }));
  EXPECT_TRUE(tarvix::wait_for_watch_idle(5s));
  EXPECT_EQ(said(),
            std::vector<std::string>{"host from bundle 0.2.2-17 exited early; falling back"});
  EXPECT_EQ(read_file(bundles / "bad"), "0.2.2-3\n0.2.2-17\n");
  EXPECT_EQ(tarvix::host_pid(), std::nullopt);
  // Stopping took the host's group along.
  EXPECT_TRUE(eventually([&] { return process_gone(recorded_pid("grandchild")); }));
  EXPECT_EQ(restarts, 1);
}

INSTANTIATE_TEST_SUITE_P(ExitCodes, EarlyExit, ::testing::Values("exit0", "exit3", "signal"));

// With a 90 ms watch the host outlives it; once the watch has ended the host is left running and
// still occupies the slot.
TEST_F(HostWorld, AHostThatOutlivesTheWatchIsLeftAlone) {
  auto guard = start(bundle(), options(3, 30ms));
  ASSERT_TRUE(eventually([&] { return ready(); }));
  EXPECT_TRUE(tarvix::wait_for_watch_idle(5s));
  set_mode("exit0");  // no longer matters: nobody watches
  EXPECT_EQ(restarts, 0);
  EXPECT_FALSE(fs::exists(bundles / "bad"));
  EXPECT_TRUE(said().empty());
  const auto pid = tarvix::host_pid();
  ASSERT_TRUE(pid);
  EXPECT_FALSE(process_gone(*pid));
}

// stop_host also takes the grandchild that left the group through setsid, and no mark or restart
// follows.
TEST_F(HostWorld, StopHostLeavesNoProcessOfTheTreeAlive) {
  auto guard = start(bundle(), options(3, 30ms));
  ASSERT_TRUE(eventually([&] { return ready(); }));
  const std::vector<int> tree = {recorded_pid("pid"), recorded_pid("grandchild"),
                                 recorded_pid("escaped")};
  for (const int pid : tree) ASSERT_FALSE(process_gone(pid));
  tarvix::stop_host();
  EXPECT_EQ(tarvix::host_pid(), std::nullopt);
  for (const int pid : tree) EXPECT_TRUE(eventually([&] { return process_gone(pid); })) << pid;
  EXPECT_TRUE(tarvix::wait_for_watch_idle(5s));
  EXPECT_EQ(restarts, 0);
  EXPECT_FALSE(fs::exists(bundles / "bad"));
}

// Destroying the guard stops the host synchronously: the host is already reaped when reset
// returns, and only its grandchild may take a moment.
TEST_F(HostWorld, DestroyingTheGuardStopsTheHost) {
  auto guard = start(std::nullopt, options());
  ASSERT_TRUE(eventually([&] { return ready(); }));
  const int pid = recorded_pid("pid");
  const int grandchild = recorded_pid("grandchild");
  guard.reset();
  EXPECT_EQ(tarvix::host_pid(), std::nullopt);
  EXPECT_TRUE(process_gone(pid));  // waited for
  EXPECT_TRUE(eventually([&] { return process_gone(grandchild); }));
}

// With no host, two stops return within 100 ms and start no child process.
TEST_F(HostWorld, StopHostWithAnEmptySlotReturnsAtOnceAndStartsNothing) {
  const auto children = our_children();
  const auto begin = std::chrono::steady_clock::now();
  tarvix::stop_host();
  tarvix::stop_host();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 100ms);
  EXPECT_EQ(our_children(), children);
  EXPECT_EQ(tarvix::host_pid(), std::nullopt);
}

// Two concurrent stops both return, and the host ends once.
TEST_F(HostWorld, StopHostTwiceStopsOnce) {
  auto guard = start(std::nullopt, options());
  ASSERT_TRUE(eventually([&] { return ready(); }));
  std::thread other([] { tarvix::stop_host(); });
  tarvix::stop_host();
  other.join();
  EXPECT_EQ(tarvix::host_pid(), std::nullopt);
  EXPECT_TRUE(process_gone(recorded_pid("pid")));
}

// restart_app calls its own callback synchronously, stops the host and ends a 10 s watch early,
// without marking the bundle and without calling the watch's restart.
TEST_F(HostWorld, RestartAppWhileTheWatchRunsEndsTheWatchWithoutAMark) {
  auto guard = start(bundle(), options(200, 50ms));
  ASSERT_TRUE(eventually([&] { return ready(); }));
  const int pid = recorded_pid("pid");
  int app_restarts = 0;
  const auto begin = std::chrono::steady_clock::now();
  tarvix::restart_app([&] { ++app_restarts; });
  EXPECT_EQ(app_restarts, 1);
  EXPECT_TRUE(process_gone(pid));
  EXPECT_TRUE(tarvix::wait_for_watch_idle(5s));
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);  // long before its 10 s
  EXPECT_EQ(restarts, 0);                                   // the watch's own restart was not used
  EXPECT_FALSE(fs::exists(bundles / "bad"));
  EXPECT_TRUE(said().empty());
}

// A missing runtime is reported once, naming the host folder; the watch ends, there is no pid and
// nothing is marked or restarted.
TEST_F(HostWorld, AMissingRuntimeIsSaidOnceAndNothingIsMarked) {
  fs::remove(host_dir / "node");
  auto guard = start(bundle(), options(3, 20ms));
  EXPECT_TRUE(tarvix::wait_for_watch_idle(5s));
  EXPECT_EQ(said(), std::vector<std::string>{"host sidecar not found at " + host_dir.string()});
  EXPECT_EQ(tarvix::host_pid(), std::nullopt);
  EXPECT_EQ(restarts, 0);
  EXPECT_FALSE(fs::exists(bundles / "bad"));
  EXPECT_FALSE(fs::exists(record / "ready"));
}

// Without a diagnostics callback the message goes to standard error with a line feed.
TEST_F(HostWorld, AMissingRuntimeIsSaidOnStandardErrorByDefault) {
  fs::remove(host_dir / "node");
  HostSupervisorOptions o = options();
  o.diagnostics = nullptr;
  ::testing::internal::CaptureStderr();
  auto guard = start(std::nullopt, o);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "host sidecar not found at " + host_dir.string() + "\n");
}

// A runtime without the execute bit fails to start with no message, no pid, no mark and no
// restart.
TEST_F(HostWorld, ARuntimeThatCannotStartIsDroppedSilently) {
  fs::permissions(host_dir / "node", fs::perms::owner_read | fs::perms::owner_write);
  auto guard = start(bundle(), options(3, 20ms));
  EXPECT_TRUE(tarvix::wait_for_watch_idle(5s));
  EXPECT_TRUE(said().empty());
  EXPECT_EQ(tarvix::host_pid(), std::nullopt);
  EXPECT_EQ(restarts, 0);
  EXPECT_FALSE(fs::exists(bundles / "bad"));
}

// A folder named like the runtime is also dropped with no message.
TEST_F(HostWorld, ARuntimeThatIsAFolderIsDroppedSilently) {
  fs::remove(host_dir / "node");
  fs::create_directories(host_dir / "node");
  auto guard = start(std::nullopt, options());
  EXPECT_TRUE(said().empty());
  EXPECT_EQ(tarvix::host_pid(), std::nullopt);
}

// A folder where the list belongs makes the mark impossible; the restart and the single message
// still happen, and the folder is left as it was.
TEST_F(HostWorld, AnUnwritableBadListStillRestarts) {
  set_mode("exit0");
  fs::create_directories(bundles / "bad");  // a folder where the list goes
  auto guard = start(bundle(), options());
  ASSERT_TRUE(eventually([&] { return restarts.load() == 1; }));
  EXPECT_TRUE(fs::is_directory(bundles / "bad"));
  EXPECT_EQ(said().size(), 1u);
}

// The home is redirected only after the bundle was made under the old one; the missing home is not
// created, and the restart still happens.
TEST_F(HostWorld, NoHomeFolderStillRestarts) {
  set_mode("exit0");
  const ChosenBundle chosen = bundle();
  // A base folder that does not exist: nothing can be marked, nothing is created.
  const ScopedEnv nowhere("TARVIX_HOME", (root.path() / "missing").string());
  auto guard = start(chosen, options());
  ASSERT_TRUE(eventually([&] { return restarts.load() == 1; }));
  EXPECT_TRUE(tarvix::wait_for_watch_idle(5s));
  EXPECT_FALSE(fs::exists(root.path() / "missing"));
}

// Default options: 20 checks one second apart, and no executable folder or bundle URL set.
TEST(HostSupervisorDefaults, WatchesTwentyTimesOnceASecond) {
  const HostSupervisorOptions defaults;
  EXPECT_EQ(defaults.watch_checks, 20);
  EXPECT_EQ(defaults.watch_interval, std::chrono::seconds(1));
  EXPECT_FALSE(defaults.executable_dir);
  EXPECT_FALSE(defaults.bundle_url);
}

}  // namespace
