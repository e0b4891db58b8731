#pragma once

#include <memory>
#include <vector>

#include "framework/app.h"

namespace tarvix::framework {

// Everything a webview backend needs to build the application.
struct AppParts {
  AppConfig config;
  std::unique_ptr<AssetProvider> assets;
  std::vector<std::string> page_scripts;  // bridge first, then the plug-ins'
  CommandMap commands;                    // full names, plug-ins' and the program's
  SetupStep setup;
};

// Implemented once per webview backend (webkitgtk/ on Linux).
Result<std::unique_ptr<App>> create_app(AppParts parts);

// Ends the process with `exit.code` after flushing its output, or starts the
// same executable again in its place.
[[noreturn]] void end_process(App::Exit exit);

}  // namespace tarvix::framework
