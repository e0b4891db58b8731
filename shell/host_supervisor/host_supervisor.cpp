#include "host_supervisor/host_supervisor.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "build_config.h"
#include "platform/env.h"
#include "platform/process.h"
#include "platform/stderr.h"

namespace tarvix {

namespace {

// The one place where the running host lives. `generation` counts the
// fillings, so that a watch never mistakes a later host for its own.
struct Slot {
  std::mutex mutex;
  std::condition_variable emptied;
  std::optional<platform::Process> child;
  std::uint64_t generation = 0;
};

// Never destroyed: a watch thread may still look at it while the process ends.
Slot& slot() {
  static auto* const instance = new Slot();  // NOLINT(cppcoreguidelines-owning-memory)
  return *instance;
}

// How many early-exit watches run (for wait_for_watch_idle).
struct WatchCount {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
};

WatchCount& watch_count() {
  static auto* const instance = new WatchCount();  // NOLINT(cppcoreguidelines-owning-memory)
  return *instance;
}

class WatchRegistration {
 public:
  WatchRegistration() {
    const std::lock_guard lock(watch_count().mutex);
    ++watch_count().running;
  }
  WatchRegistration(const WatchRegistration&) = delete;
  WatchRegistration& operator=(const WatchRegistration&) = delete;
  WatchRegistration(WatchRegistration&&) = delete;
  WatchRegistration& operator=(WatchRegistration&&) = delete;
  ~WatchRegistration() {
    {
      const std::lock_guard lock(watch_count().mutex);
      --watch_count().running;
    }
    watch_count().changed.notify_all();
  }
};

DiagnosticSink sink_or_stderr(DiagnosticSink sink) {
  if (sink) return sink;
  return [](std::string_view line) { platform::write_stderr_line(line); };
}

// Starts the host child; nothing when there is no runtime or it cannot start.
std::optional<platform::Process> spawn_host(const SetupInputs& inputs,
                                            const HostSupervisorOptions& options,
                                            const DiagnosticSink& say) {
  const auto exe_dir = options.executable_dir ? options.executable_dir : platform::executable_dir();
  if (!exe_dir) return std::nullopt;

  const std::filesystem::path host_dir = *exe_dir / "host";
  const std::filesystem::path runtime = host_dir / platform::host_runtime_name();
  std::error_code error;
  if (!std::filesystem::exists(runtime, error)) {
    say("host sidecar not found at " + host_dir.string());
    return std::nullopt;
  }

  std::filesystem::path entry;
  std::filesystem::path workflows;
  if (inputs.chosen_bundle) {
    entry = inputs.chosen_bundle->dir / "host/index.mjs";
    workflows = inputs.chosen_bundle->dir / "host/workflows";
  } else {
    entry = host_dir / "dist/index.mjs";
    workflows = host_dir / "workflows";
  }

  platform::SpawnOptions spawn;
  spawn.program = runtime;
  spawn.args = {entry.string()};
  spawn.set_env = {
      {"TARVIX_WORKFLOWS_DIR", workflows.string()},
      {"TARVIX_NODE_MODULES", (host_dir / "node_modules").string()},
      {"TARVIX_NATIVE_VERSION", inputs.native_version},
      {"TARVIX_UPDATE_PUBKEY", inputs.update_pubkey},
      {"TARVIX_BUNDLE_URL", options.bundle_url.value_or(build_config::kBundleUrl)},
  };
  if (inputs.chosen_bundle) {
    spawn.set_env.emplace_back("TARVIX_BUNDLE", inputs.chosen_bundle->name);
  } else {
    // The built-in host must never believe it runs from a bundle.
    spawn.unset_env = {"TARVIX_BUNDLE"};
  }
  spawn.new_process_group = true;
  return platform::spawn(spawn);  // a failure is dropped without a message
}

void watch_for_early_exit(std::uint64_t generation, const std::string& name,
                          const RestartApplication& restart, int checks,
                          std::chrono::milliseconds interval, const DiagnosticSink& say) {
  Slot& s = slot();
  for (int check = 0; check < checks; ++check) {
    platform::WaitStatus status;
    {
      std::unique_lock lock(s.mutex);
      const bool stopped = s.emptied.wait_for(
          lock, interval, [&] { return !s.child || s.generation != generation; });
      if (stopped) return;  // somebody stopped the host
      status = s.child->try_wait();
    }
    if (status.exited()) {
      say("host from bundle " + name + " exited early; falling back");
      mark_bundle_bad(name);
      stop_host();
      if (restart) restart();
      return;
    }
    // Still running, or the look itself failed: nothing happened this time.
  }
}

}  // namespace

HostGuard::~HostGuard() { stop_host(); }

std::unique_ptr<HostGuard> start_host(SetupInputs inputs, RestartApplication restart,
                                      const HostSupervisorOptions& options) {
  const DiagnosticSink say = sink_or_stderr(options.diagnostics);

  std::optional<platform::Process> child;
  try {
    child = spawn_host(inputs, options, say);
  } catch (const std::exception&) {
    child.reset();
  }

  std::uint64_t generation = 0;
  {
    Slot& s = slot();
    const std::lock_guard lock(s.mutex);
    // An earlier child (there is none in practice) is only let go, not stopped.
    s.child = std::move(child);
    generation = ++s.generation;
  }

  auto guard = std::make_unique<HostGuard>();

  if (inputs.chosen_bundle) {
    try {
      auto registration = std::make_shared<WatchRegistration>();
      std::thread([registration, generation, name = inputs.chosen_bundle->name,
                   restart = std::move(restart), checks = options.watch_checks,
                   interval = options.watch_interval, say]() {
        watch_for_early_exit(generation, name, restart, checks, interval, say);
      }).detach();
    } catch (const std::exception&) {
      // No thread: the host runs unwatched.
    }
  }
  return guard;
}

void stop_host() noexcept {
  try {
    Slot& s = slot();
    const std::lock_guard lock(s.mutex);
    std::optional<platform::Process> child = std::exchange(s.child, std::nullopt);
    if (!child) return;
    s.emptied.notify_all();
    // The lock is held until the host has ended, so that two stops never
    // overlap and a watch never sees a half-stopped host.
    child->kill_tree();
    child->wait();
  } catch (...) {  // NOLINT(bugprone-empty-catch): stopping never fails the program
  }
}

void restart_app(const RestartApplication& restart) {
  stop_host();
  if (restart) restart();
}

std::optional<int> host_pid() {
  Slot& s = slot();
  const std::lock_guard lock(s.mutex);
  if (!s.child) return std::nullopt;
  return s.child->pid();
}

bool wait_for_watch_idle(std::chrono::milliseconds timeout) {
  WatchCount& count = watch_count();
  std::unique_lock lock(count.mutex);
  return count.changed.wait_for(lock, timeout, [&] { return count.running == 0; });
}

}  // namespace tarvix
