#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvix::platform {

// How to start a child process. No shell is involved: `program` is run with
// exactly `args` (argv[0] is the program's path). Standard input, output and
// error are inherited; no other handle or descriptor is passed on. The working
// directory is inherited.
struct SpawnOptions {
  std::filesystem::path program;
  std::vector<std::string> args;
  // The environment: this process's whole environment, then every entry of
  // `set_env` in order (replacing a variable of the same name), then every
  // name of `unset_env` removed.
  std::vector<std::pair<std::string, std::string>> set_env;
  std::vector<std::string> unset_env;
  // Start the child as the leader of a new process group (or the system's
  // equivalent), so that kill_tree() reaches every process it starts.
  bool new_process_group = true;
};

// What a look at a child process found.
struct WaitStatus {
  enum class State { kRunning, kExited, kFailed };
  State state = State::kFailed;
  // When exited: the exit status, or 128 + the signal number when a signal
  // ended it.
  int exit_code = 0;

  [[nodiscard]] bool running() const { return state == State::kRunning; }
  [[nodiscard]] bool exited() const { return state == State::kExited; }
};

// A started child process. Move-only. Dropping it closes the handle and
// neither stops nor waits for the process.
class Process {
 public:
  Process() = default;
  // `leads_group`: the process was started as the leader of its own group.
  Process(int pid, bool leads_group) : pid_(pid), leads_group_(leads_group) {}
  Process(Process&& other) noexcept
      : pid_(std::exchange(other.pid_, -1)),
        leads_group_(std::exchange(other.leads_group_, false)) {}
  Process& operator=(Process&& other) noexcept {
    pid_ = std::exchange(other.pid_, -1);
    leads_group_ = std::exchange(other.leads_group_, false);
    return *this;
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() = default;

  [[nodiscard]] int pid() const { return pid_; }
  [[nodiscard]] bool valid() const { return pid_ > 0; }

  // Asks without waiting whether the process has ended. The process is not
  // reaped, so its id stays reserved until wait().
  [[nodiscard]] WaitStatus try_wait() const;

  // Waits without a time limit until the process has ended, reaps it and
  // returns its status. The handle is empty afterwards.
  WaitStatus wait();

  // Ends the process together with every process it started (its process
  // group and its descendants), the counterpart of `taskkill /T /F`, and then
  // the process itself. Errors are ignored; a process that has already ended
  // counts as ended. Does not reap: call wait() afterwards.
  void kill_tree() const;

 private:
  int pid_ = -1;
  bool leads_group_ = false;
};

// Starts a child. On failure returns nothing and, when `error` is given, puts
// the reason there.
[[nodiscard]] std::optional<Process> spawn(const SpawnOptions& options,
                                           std::string* error = nullptr);

}  // namespace tarvix::platform
