#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bundle_store/bundle_store.h"

// The host supervisor: starts the local host (Node.js) once, when the
// application is set up, watches a host that runs from a bundle for an early
// exit, and stops the host with every process it started when the application
// restarts or exits.
//
// The running host lives in one process-wide slot guarded by one mutex;
// start_host(), stop_host(), the early-exit watch and HostGuard all go
// through it. Every failure is absorbed: the program keeps running without a
// host.
namespace tarvix {

// What the setup step receives once from start-up.
struct SetupInputs {
  std::string native_version;                 // e.g. "0.2.2"
  std::string update_pubkey;                  // Base64 minisign public key; may be empty
  std::optional<ChosenBundle> chosen_bundle;  // the bundle chosen at start, if any
};

// Ends the whole process through the framework's normal exit path (with its
// exit clean-up) and starts the same executable again. Provided by the
// framework. The early-exit watch calls it on its own thread, so it must be
// safe to call off the main thread (e.g. hand the work to the main loop); it
// may return or not.
using RestartApplication = std::function<void()>;

// Stops the host when destroyed. Give the one that start_host() returns to
// the application's resource table, so that the framework's exit clean-up
// (normal exit and restart) stops the host.
class HostGuard {
 public:
  HostGuard() = default;
  HostGuard(const HostGuard&) = delete;
  HostGuard& operator=(const HostGuard&) = delete;
  HostGuard(HostGuard&&) = delete;
  HostGuard& operator=(HostGuard&&) = delete;
  ~HostGuard();
};

// Settings that production leaves at their defaults; tests change them.
struct HostSupervisorOptions {
  // The folder taken as the executable's; nothing: the real one.
  std::optional<std::filesystem::path> executable_dir;
  // TARVIX_BUNDLE_URL; nothing: the build setting.
  std::optional<std::string> bundle_url;
  // The early-exit watch: this many looks, one per interval.
  int watch_checks = 20;
  std::chrono::milliseconds watch_interval{1000};
  // Where the supervisor's lines go; empty: standard error.
  DiagnosticSink diagnostics;
};

// The application's setup step. Starts the host from
// <executable folder>/host/node with one argument, the entry script: the
// bundle's host/index.mjs when a bundle is chosen, else the installed
// host/dist/index.mjs. The child inherits the environment plus
// TARVIX_WORKFLOWS_DIR, TARVIX_NODE_MODULES, TARVIX_NATIVE_VERSION,
// TARVIX_UPDATE_PUBKEY, TARVIX_BUNDLE_URL and (bundle only) TARVIX_BUNDLE, and
// inherits the standard handles. When a bundle is chosen, a watch thread looks
// at the host once a second for 20 seconds; if the host has ended it writes
// "host from bundle <name> exited early; falling back", marks the bundle bad,
// stops the host and calls `restart`. Never fails; returns the guard to put
// into the resource table.
[[nodiscard]] std::unique_ptr<HostGuard> start_host(SetupInputs inputs, RestartApplication restart,
                                                    const HostSupervisorOptions& options = {});

// Empties the slot and, when it held a host, ends the host with every process
// it started and waits for it. Safe at any time, any number of times, from
// any thread; returns at once when there is no host.
void stop_host() noexcept;

// The `restart_app` command: stops the host, then restarts the application.
void restart_app(const RestartApplication& restart);

// The process id of the host in the slot, or nothing when the slot is empty.
[[nodiscard]] std::optional<int> host_pid();

// Waits until no early-exit watch is running; false on time-out. For tests.
bool wait_for_watch_idle(std::chrono::milliseconds timeout);

}  // namespace tarvix
