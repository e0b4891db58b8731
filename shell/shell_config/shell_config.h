#pragma once

#include "framework/command.h"
#include "framework/config.h"

namespace tarvix::shell_config {

// The main window: label "main", title "Tarvix", 1280 × 800, resizable,
// decorated, created at start; every other option is the webview's default.
[[nodiscard]] framework::WindowConfig main_window();

// The one capability of the main window: everything the UI may call.
[[nodiscard]] framework::Capability main_capability();

// Identity, window, capability and plug-in settings (the updater's public key).
[[nodiscard]] framework::AppConfig app_config();

// The program's own commands: restart_app.
[[nodiscard]] framework::CommandMap commands();

}  // namespace tarvix::shell_config
