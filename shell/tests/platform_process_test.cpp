/*
 * Exercises the platform layer on Linux. For spawn and Process it covers argument passing,
 * environment edits, exit and signal reporting, try_wait without reaping, process groups,
 * kill_tree, which descriptors and signal states a child inherits, and start failures. It also
 * covers the env helpers that find the home, base and executable folders, and write_stderr_line
 * when standard error is closed or a broken pipe. Most children are /bin/sh scripts that write
 * pids or marker files into a TempDir, and the tests poll with eventually() because the child runs
 * on its own. Tests that start long sleeps end them with kill_tree and wait.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/env.h"
#include "platform/process.h"
#include "platform/stderr.h"
#include "support/bundle_fixtures.h"
#include "support/test_helpers.h"

namespace {

namespace fs = std::filesystem;
using tarvix::platform::Process;
using tarvix::platform::spawn;
using tarvix::platform::SpawnOptions;
using tarvix::platform::WaitStatus;
using tarvix::testing::eventually;
using tarvix::testing::process_gone;
using tarvix::testing::read_file;
using tarvix::testing::ScopedEnv;
using tarvix::testing::TempDir;
using tarvix::testing::write_file;

// Runs `script` with sh -c; the first extra argument becomes $0 and the rest $1 onward. It throws
// if spawn fails, so callers get a Process directly and not an optional.
Process sh(const std::string& script, std::vector<std::string> more = {}) {
  SpawnOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", script};
  for (auto& arg : more) options.args.push_back(std::move(arg));
  auto process = spawn(options);
  if (!process) throw std::runtime_error("cannot start /bin/sh");
  return std::move(*process);
}

// Waits until the file ends in a newline, because echo writes digits and then \n and an earlier
// read could catch only part of the number. If that never happens, the text stays empty and stoi
// throws.
int read_pid(const fs::path& file) {
  std::string text;
  EXPECT_TRUE(eventually([&] {
    text = read_file(file);
    return !text.empty() && text.back() == '\n';
  })) << file;
  return std::stoi(text);
}

TEST(PlatformProcess, PassesTheArgumentsAsGivenWithoutAShell) {
  const TempDir dir;
  const auto out = dir.path() / "args";
  // The output path is $0 and the rest is "$@". Each argument must arrive unchanged: no expansion
  // of $HOME or *, no splitting on spaces, no command run by "; exit 9".
  Process child = sh(R"(printf '%s\n' "$@" > "$0")",
                     {out.string(), "a b", "c'd", "$HOME", "", "*", "; exit 9"});
  const WaitStatus status = child.wait();
  EXPECT_TRUE(status.exited());
  EXPECT_EQ(status.exit_code, 0);
  EXPECT_EQ(read_file(out), "a b\nc'd\n$HOME\n\n*\n; exit 9\n");
  // wait reaps the child and leaves the handle empty.
  EXPECT_FALSE(child.valid());
}

TEST(PlatformProcess, GivesOurEnvironmentWithTheChangesInOrder) {
  const TempDir dir;
  const ScopedEnv kept("TARVIX_TEST_KEPT", "kept value");
  const ScopedEnv replaced("TARVIX_TEST_REPLACED", "old");
  const ScopedEnv removed("TARVIX_TEST_REMOVED", "gone");
  SpawnOptions options;
  options.program = "/usr/bin/env";
  // env receives "sh", "-c" and the script, and execs sh, whose inner env dumps the child's
  // environment; args here do not include the program itself.
  options.args = {"sh", "-c", "env > " + (dir.path() / "env").string()};
  // Changes apply in order: the later ADDED=2 replaces ADDED=1, and an empty value still sets the
  // variable as "NAME=". The multiset would catch a doubled line.
  options.set_env = {{"TARVIX_TEST_REPLACED", "new"},
                     {"TARVIX_TEST_ADDED", "1"},
                     {"TARVIX_TEST_ADDED", "2"},
                     {"TARVIX_TEST_EMPTY", ""}};
  options.unset_env = {"TARVIX_TEST_REMOVED"};
  auto child = spawn(options);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->wait().exit_code, 0);
  std::multiset<std::string> lines;
  std::istringstream env(read_file(dir.path() / "env"));
  for (std::string line; std::getline(env, line);) {
    // Only this test's variables are kept, so inherited ones cannot upset the comparison.
    if (line.starts_with("TARVIX_TEST_")) lines.insert(line);
  }
  EXPECT_EQ(lines,
            (std::multiset<std::string>{"TARVIX_TEST_KEPT=kept value", "TARVIX_TEST_REPLACED=new",
                                        "TARVIX_TEST_ADDED=2", "TARVIX_TEST_EMPTY="}));
}

TEST(PlatformProcess, ReportsExitCodesAndSignals) {
  Process exits = sh("exit 7");
  EXPECT_EQ(exits.wait().exit_code, 7);
  // The shell kills itself. The status still counts as exited(), with the shell's convention 128 +
  // signal, which is 137 for SIGKILL.
  Process killed = sh("kill -9 $$");
  const WaitStatus status = killed.wait();
  EXPECT_TRUE(status.exited());
  EXPECT_EQ(status.exit_code, 128 + SIGKILL);
}

TEST(PlatformProcess, TryWaitLooksWithoutWaitingOrReaping) {
  Process child = sh("sleep 30");
  // The sleep is still running, so try_wait reports running at once.
  EXPECT_TRUE(child.try_wait().running());
  child.kill_tree();
  WaitStatus seen;
  ASSERT_TRUE(eventually([&] {
    seen = child.try_wait();
    return seen.exited();
  }));
  EXPECT_EQ(seen.exit_code, 128 + SIGKILL);
  // Not reaped: the answer stays, and the id stays taken.
  EXPECT_TRUE(child.try_wait().exited());
  // The child is an unreaped zombie, so its /proc entry remains until wait.
  EXPECT_TRUE(fs::exists("/proc/" + std::to_string(child.pid())));
  EXPECT_EQ(child.wait().exit_code, 128 + SIGKILL);
  // After wait the handle is gone, so try_wait can only fail.
  EXPECT_EQ(child.try_wait().state, WaitStatus::State::kFailed);  // no handle any more
}

TEST(PlatformProcess, StartsANewProcessGroupUnlessAskedNotTo) {
  Process leader = sh("sleep 30");
  // A group id equal to the pid means the child leads a new group.
  EXPECT_EQ(::getpgid(leader.pid()), leader.pid());
  leader.kill_tree();
  leader.wait();

  SpawnOptions options;
  options.program = "/bin/sleep";
  options.args = {"30"};
  options.new_process_group = false;
  auto member = spawn(options);
  ASSERT_TRUE(member);
  // getpgid(0) is this test's own group, which the child must share here.
  EXPECT_EQ(::getpgid(member->pid()), ::getpgid(0));
  member->kill_tree();
  EXPECT_EQ(member->wait().exit_code, 128 + SIGKILL);
}

TEST(PlatformProcess, KillTreeEndsEveryProcessTheChildStarted) {
  const TempDir dir;
  const std::string d = dir.path().string();
  // A grandchild in the group, one that left it (setsid), and a great-grandchild.
  Process child = sh("sleep 300 & echo $! > " + d + "/in_group; " +  //
                     "setsid sleep 300 & echo $! > " + d + "/escaped; " +
                     "(sleep 300 & echo $! > " + d + "/deeper; wait) & " +  //
                     "wait");
  // Three sleeps: one in the child's group, one moved to a new session by setsid, and one a level
  // deeper.
  const std::vector<int> pids = {read_pid(dir.path() / "in_group"),
                                 read_pid(dir.path() / "escaped"), read_pid(dir.path() / "deeper")};
  // All three must be running before the kill.
  for (const int pid : pids) ASSERT_FALSE(process_gone(pid)) << pid;
  child.kill_tree();
  EXPECT_EQ(child.wait().exit_code, 128 + SIGKILL);
  // Includes the setsid sleep, which sits outside the group, so signalling the group alone would
  // not pass this check.
  for (const int pid : pids) EXPECT_TRUE(eventually([&] { return process_gone(pid); })) << pid;
}

TEST(PlatformProcess, KillTreeReachesTheGroupOfAChildThatHasEnded) {
  const TempDir dir;
  // The shell exits 0 and leaves a sleep behind in its group.
  Process child = sh("sleep 300 & echo $! > " + (dir.path() / "left").string() + "; exit 0");
  const int left = read_pid(dir.path() / "left");
  // The child has exited but is not reaped. kill_tree must still reach the leftover sleep, and the
  // code stays 0 because the shell ended on its own.
  ASSERT_TRUE(eventually([&] { return child.try_wait().exited(); }));
  child.kill_tree();
  EXPECT_EQ(child.wait().exit_code, 0);
  EXPECT_TRUE(eventually([&] { return process_gone(left); }));
}

// Names of the entries in /proc/<pid>/fd, one for each open descriptor.
std::set<std::string> open_descriptors(int pid) {
  std::set<std::string> fds;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    fds.insert(entry.path().filename().string());
  }
  return fds;
}

TEST(PlatformProcess, PassesOnTheStandardHandlesAndNothingElse) {
  const TempDir dir;
  const int extra = ::open("/dev/null", O_RDONLY);  // inheritable on purpose
  ASSERT_GE(extra, 3);
  // Looked at once the shell is up (the loader briefly holds descriptors).
  Process child = sh(R"(touch "$0"; while :; do sleep 1; done)", {(dir.path() / "up").string()});
  ::close(extra);
  ASSERT_TRUE(eventually([&] { return fs::exists(dir.path() / "up"); }));
  EXPECT_EQ(open_descriptors(child.pid()), (std::set<std::string>{"0", "1", "2"}));
  for (const char* fd : {"0", "1", "2"}) {
    // The child's standard handles must point to the same files as the test's own.
    EXPECT_EQ(fs::read_symlink(std::string("/proc/self/fd/") + fd),
              fs::read_symlink("/proc/" + std::to_string(child.pid()) + "/fd/" + fd));
  }
  child.kill_tree();
  child.wait();
}

// A hex mask line of /proc/<pid>/status.
std::string status_field(int pid, const std::string& field) {
  std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":"))
      return line.substr(line.find_first_not_of(" \t", field.size() + 1));
  }
  return "";
}

TEST(PlatformProcess, ResetsIgnoredAndBlockedSignals) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  ::sigaction(SIGPIPE, &ignore, &previous);
  sigset_t block;
  sigset_t old_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &block, &old_mask);

  SpawnOptions options;
  options.program = "/bin/sleep";
  options.args = {"30"};
  auto child = spawn(options);

  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  ::sigaction(SIGPIPE, &previous, nullptr);
  ASSERT_TRUE(child);
  // Only SIGPIPE is looked at: glibc's own signals (32, 33) may show as ignored.
  const auto ignored = std::stoull(status_field(child->pid(), "SigIgn"), nullptr, 16);
  // Signal n is bit n-1 of the mask, so this tests only SIGPIPE.
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u);
  // Sixteen zero hex digits mean the child starts with no signal blocked.
  EXPECT_EQ(status_field(child->pid(), "SigBlk"), "0000000000000000");
  child->kill_tree();
  child->wait();
}

TEST(PlatformProcess, ReportsWhatCannotBeStarted) {
  const TempDir dir;
  std::string error;
  SpawnOptions missing;
  // The error text must carry the system message for a missing file.
  missing.program = dir.path() / "missing";
  EXPECT_FALSE(spawn(missing, &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;

  write_file(dir.path() / "plain", "#!/bin/sh\nexit 0\n");
  // Readable but with no execute bit, so the start must fail.
  fs::permissions(dir.path() / "plain", fs::perms::owner_read | fs::perms::owner_write);
  SpawnOptions plain;
  plain.program = dir.path() / "plain";
  EXPECT_FALSE(spawn(plain));

  SpawnOptions folder;
  // A folder cannot be executed either.
  folder.program = dir.path();
  EXPECT_FALSE(spawn(folder));
}

TEST(PlatformProcess, AnEmptyHandleDoesNothing) {
  // A default Process holds nothing: kill_tree is harmless, and wait and try_wait report kFailed.
  Process none;
  EXPECT_FALSE(none.valid());
  EXPECT_EQ(none.try_wait().state, WaitStatus::State::kFailed);
  none.kill_tree();
  EXPECT_EQ(none.wait().state, WaitStatus::State::kFailed);
}

// ---- Environment and folders ----

TEST(PlatformEnv, ReadsVariables) {
  const ScopedEnv set("TARVIX_TEST_VALUE", "x y");
  const ScopedEnv empty("TARVIX_TEST_EMPTY", "");
  const ScopedEnv unset("TARVIX_TEST_UNSET", std::nullopt);
  // An empty value and an unset variable differ: "" versus nullopt.
  EXPECT_EQ(tarvix::platform::get_env("TARVIX_TEST_VALUE"), "x y");
  EXPECT_EQ(tarvix::platform::get_env("TARVIX_TEST_EMPTY"), "");
  EXPECT_EQ(tarvix::platform::get_env("TARVIX_TEST_UNSET"), std::nullopt);
}

TEST(PlatformEnv, FindsTheHomeFolder) {
  const passwd* account = ::getpwuid(::geteuid());
  ASSERT_NE(account, nullptr);
  {
    const ScopedEnv home("HOME", "/home/elsewhere");
    // A non-empty HOME wins; an empty or unset HOME falls back to the passwd entry of the
    // effective user.
    EXPECT_EQ(tarvix::platform::home_dir(), fs::path("/home/elsewhere"));
  }
  {
    const ScopedEnv home("HOME", "");
    EXPECT_EQ(tarvix::platform::home_dir(), fs::path(account->pw_dir));
  }
  {
    const ScopedEnv home("HOME", std::nullopt);
    EXPECT_EQ(tarvix::platform::home_dir(), fs::path(account->pw_dir));
  }
}

TEST(PlatformEnv, TheBaseFolderIsTarvixHomeOrDotTarvix) {
  const ScopedEnv home("HOME", "/home/someone");
  {
    const ScopedEnv base("TARVIX_HOME", "/srv/t");
    // TARVIX_HOME, when set, is the base folder; otherwise it is .tarvix under HOME.
    EXPECT_EQ(tarvix::platform::tarvix_home(), fs::path("/srv/t"));
  }
  const ScopedEnv base("TARVIX_HOME", std::nullopt);
  EXPECT_EQ(tarvix::platform::tarvix_home(), fs::path("/home/someone/.tarvix"));
}

TEST(PlatformEnv, FindsTheExecutablesFolder) {
  const auto dir = tarvix::platform::executable_dir();
  ASSERT_TRUE(dir);
  // The folder must be the parent of /proc/self/exe.
  EXPECT_EQ(*dir, fs::read_symlink("/proc/self/exe").parent_path());
  EXPECT_TRUE(fs::is_directory(*dir));
  EXPECT_EQ(tarvix::platform::host_runtime_name(), "node");
}

// ---- Standard error ----

// Runs `body` in a forked child and returns its wait status.
int in_child(const std::function<void()>& body) {
  // The child leaves through _exit(0), so it does not run exit handlers or flush its forked copy
  // of the parent's state. A crash or another exit code shows up in the status.
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(PlatformStderr, WritesOneLine) {
  ::testing::internal::CaptureStderr();
  tarvix::platform::write_stderr_line("bundle 0.2.2-17: bad signature");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "bundle 0.2.2-17: bad signature\n");
}

TEST(PlatformStderr, AMissingStandardErrorIsNotAnError) {
  // The write goes to a closed descriptor; the process must still exit 0, not abort.
  const int status = in_child([] {
    ::close(STDERR_FILENO);
    tarvix::platform::write_stderr_line("nowhere");
  });
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(PlatformStderr, AClosedPipeDoesNotEndTheProgram) {
  const int status = in_child([] {
    ::signal(SIGPIPE, SIG_DFL);
    int fds[2];
    if (::pipe(fds) != 0) ::_exit(2);
    ::close(fds[0]);
    ::dup2(fds[1], STDERR_FILENO);
    tarvix::platform::write_stderr_line("into a closed pipe");
    // No SIGPIPE is left pending either.
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) == 1) ::_exit(3);
  });
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
