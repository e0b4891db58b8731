/*
 * Starts child processes with posix_spawn and watches, kills and reaps them. spawn builds argv and
 * an environment derived from this process's own, then returns a Process holding only the pid and
 * whether it leads its group. try_wait peeks without reaping, so the pid cannot be reused before
 * kill_tree signals it; wait reaps and empties the handle. On Linux kill_tree walks /proc to find
 * descendants, including those that left the group.
 */
#include "platform/process.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace tarvix::platform {

namespace {

// The child's environment: ours, then the overrides, then the removals.
std::vector<std::string> child_environment(const SpawnOptions& options) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    entries.emplace_back(*entry);
  }
  // An entry without '=' is its own name, so it can still be matched and removed.
  auto name_of = [](const std::string& entry) {
    const auto eq = entry.find('=');
    return std::string_view(entry).substr(0, eq == std::string::npos ? entry.size() : eq);
  };
  for (const auto& [name, value] : options.set_env) {
    std::string entry = name + "=" + value;
    bool replaced = false;
    // Example: with PATH=/bin twice in environ and set_env {PATH, /x}, the first entry becomes
    // PATH=/x and the second is erased; a name not yet present is appended at the end.
    for (auto it = entries.begin(); it != entries.end();) {
      if (name_of(*it) != name) {
        ++it;
      } else if (!replaced) {
        *it = entry;
        replaced = true;
        ++it;
      } else {
        it = entries.erase(it);
      }
    }
    if (!replaced) entries.push_back(std::move(entry));
  }
  // Removals come last, so a name in both set_env and unset_env ends up absent.
  for (const auto& name : options.unset_env) {
    std::erase_if(entries, [&](const std::string& entry) { return name_of(entry) == name; });
  }
  return entries;
}

// The pointers aim into `texts`, which must stay alive and unchanged until the spawn call returns;
// the trailing null ends the array as argv and envp require.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

WaitStatus status_from_siginfo(const siginfo_t& info) {
  WaitStatus status;
  status.state = WaitStatus::State::kExited;
  if (info.si_code == CLD_EXITED) {
    status.exit_code = info.si_status;
  } else {
    // CLD_KILLED and CLD_DUMPED both land here, so a child ended by signal 9 reports 137; the
    // state is kExited either way.
    status.exit_code = 128 + info.si_status;
  }
  return status;
}

#ifdef __linux__
// Every process's parent, read from /proc/<pid>/stat.
std::multimap<pid_t, pid_t> children_by_parent() {
  std::multimap<pid_t, pid_t> children;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return children;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Only all-digit names are processes; entries such as "self" fail the end-of-number check.
    if (pid <= 0 || end == nullptr || *end != '\0') continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (comm) state ppid ...": the command name may hold spaces and ")".
    const auto close = line.rfind(')');
    // The last ')' ends the command name. Example: in "42 (a b) S 1" it is at index 7, so the
    // parent id starts at index 11, past ") S ".
    if (close == std::string::npos || close + 4 >= line.size()) continue;
    const char* rest = line.c_str() + close + 4;  // past ") S "
    const long ppid = std::strtol(rest, nullptr, 10);
    if (ppid > 0) children.emplace(static_cast<pid_t>(ppid), static_cast<pid_t>(pid));
  }
  closedir(proc);
  return children;
}
#endif

}  // namespace

std::optional<Process> spawn(const SpawnOptions& options, std::string* error) {
  auto fail = [&](const char* what, int code) -> std::optional<Process> {
    if (error != nullptr) *error = std::string(what) + ": " + std::strerror(code);
    return std::nullopt;
  };

  std::vector<std::string> argv_texts;
  argv_texts.reserve(options.args.size() + 1);
  // posix_spawn does not search PATH, so `program` must be usable as given; it also becomes
  // argv[0].
  argv_texts.push_back(options.program.string());
  for (const auto& arg : options.args) argv_texts.push_back(arg);
  std::vector<std::string> env_texts = child_environment(options);
  std::vector<char*> argv = pointers_to(argv_texts);
  std::vector<char*> envp = pointers_to(env_texts);

  posix_spawn_file_actions_t actions;
  if (const int rc = posix_spawn_file_actions_init(&actions); rc != 0) {
    return fail("posix_spawn_file_actions_init", rc);
  }
  posix_spawnattr_t attributes;
  if (const int rc = posix_spawnattr_init(&attributes); rc != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return fail("posix_spawnattr_init", rc);
  }

  // Standard input, output and error are passed on; nothing else.
  int rc = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  // Default signal handling and an empty mask, whatever this process set up.
  sigset_t defaults;
  // SIGKILL and SIGSTOP cannot be caught or reset, so they are taken out of the set.
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  sigset_t empty;
  sigemptyset(&empty);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (options.new_process_group) flags |= POSIX_SPAWN_SETPGROUP;
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (rc == 0) rc = posix_spawnattr_setsigmask(&attributes, &empty);
  // Group id 0 makes the child's own pid the new group's id, which kill_tree then signals as -pid.
  if (rc == 0 && options.new_process_group) rc = posix_spawnattr_setpgroup(&attributes, 0);
  if (rc == 0) rc = posix_spawnattr_setflags(&attributes, flags);

  pid_t pid = -1;
  // Any attribute or file-action failure is reported as "posix_spawn setup"; only a failure of the
  // spawn itself names posix_spawn.
  const char* step = "posix_spawn setup";
  if (rc == 0) {
    step = "posix_spawn";
    rc = posix_spawn(&pid, argv_texts.front().c_str(), &actions, &attributes, argv.data(),
                     envp.data());
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return fail(step, rc);
  return Process(pid, options.new_process_group);
}

WaitStatus Process::try_wait() const {
  WaitStatus status;
  if (pid_ <= 0) return status;
  siginfo_t info{};
  // WNOWAIT leaves the ended child unreaped, so its id (and its group's id)
  // cannot be reused before kill_tree() and wait().
  int rc = 0;
  do {
    rc = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (rc == -1 && errno == EINTR);
  if (rc == -1) return status;  // kFailed
  // With WNOHANG and no ended child, si_pid stays 0 from the zeroed info, meaning the process
  // still runs.
  if (info.si_pid == 0) {
    status.state = WaitStatus::State::kRunning;
    return status;
  }
  return status_from_siginfo(info);
}

WaitStatus Process::wait() {
  WaitStatus status;
  if (pid_ <= 0) return status;
  siginfo_t info{};
  int rc = 0;
  do {
    rc = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED);
  } while (rc == -1 && errno == EINTR);
  // The handle is emptied even when waitid fails, so a second wait() returns kFailed without
  // calling it again.
  pid_ = -1;
  leads_group_ = false;
  if (rc == -1) return status;  // kFailed
  return status_from_siginfo(info);
}

void Process::kill_tree() const {
  if (pid_ <= 0) return;
  const pid_t root = pid_;
  std::set<pid_t> tree{root};
#ifdef __linux__
  // Freeze the tree first so that nothing in it can start more processes
  // while it is collected, then follow parent links down from the root: this
  // also finds descendants that left the process group.
  for (int round = 0; round < 32; ++round) {
    // Each round stops the group and every known member, rescans /proc and adds new descendants;
    // it ends when a round finds none or after 32 rounds. Example: root 10 with child 11 and
    // grandchild 12 gives {10, 11, 12} in the first round and no growth in the second.
    if (leads_group_) kill(-root, SIGSTOP);
    for (const pid_t pid : tree) kill(pid, SIGSTOP);
    const auto children = children_by_parent();
    const std::size_t before = tree.size();
    std::vector<pid_t> queue(tree.begin(), tree.end());
    while (!queue.empty()) {
      const pid_t parent = queue.back();
      queue.pop_back();
      auto [first, last] = children.equal_range(parent);
      for (auto it = first; it != last; ++it) {
        // insert reports whether the pid was new, so each pid is queued once and a cycle in the
        // links cannot loop.
        if (tree.insert(it->second).second) queue.push_back(it->second);
      }
    }
    if (tree.size() == before) break;
  }
#endif
  // A negative pid signals the whole group; the root's pid is the group id because it was started
  // with group id 0.
  if (leads_group_) kill(-root, SIGKILL);
  for (const pid_t pid : tree) {
    if (pid != root) kill(pid, SIGKILL);
  }
  // Last the process itself; one that has already ended counts as ended.
  kill(root, SIGKILL);
}

}  // namespace tarvix::platform
