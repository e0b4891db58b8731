#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "framework/config.h"
#include "framework/native_ui.h"
#include "framework/path_ops.h"
#include "framework/plugin.h"

// The framework's own facilities, registered by the builder before the
// program's plug-ins.
namespace tarvix::framework::plugins {

// The version of this framework, which the page may read.
inline constexpr char kFrameworkVersion[] = "1.0.0";

// Name, version, identifier and the framework's version; application-event
// listeners; whether several windows are supported.
[[nodiscard]] Plugin app(const AppConfig& config);

// Page events: listen, unlisten, emit to every window or to one.
[[nodiscard]] Plugin event();

// Read-only window queries and toggling maximise.
[[nodiscard]] Plugin window();

// The webviews: list, position and size, developer tools.
[[nodiscard]] Plugin webview();

// Path text operations, base folders and programs on PATH. `env` is read at
// each call, so that a changed environment is seen.
[[nodiscard]] Plugin path(std::function<paths::FolderEnv()> env);

// The environment this process runs in, for `path`.
[[nodiscard]] paths::FolderEnv process_folder_env(std::string_view identifier);

// Closing handles that earlier calls gave the page.
[[nodiscard]] Plugin resources();

// All of the above, in the order the builder registers them.
[[nodiscard]] std::vector<Plugin> core_plugins(const AppConfig& config);

// The monitor whose bounds hold the point (physical pixels), or nothing.
[[nodiscard]] const MonitorInfo* monitor_at(const std::vector<MonitorInfo>& monitors, int x, int y);

}  // namespace tarvix::framework::plugins
