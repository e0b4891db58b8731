#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/app_handle.h"
#include "framework/asset_provider.h"
#include "framework/command.h"
#include "framework/config.h"
#include "framework/plugin.h"
#include "framework/resource_table.h"
#include "framework/result.h"

namespace tarvix::framework {

// The application context: the compiled-in configuration and where the UI
// files come from.
class Context {
 public:
  Context(AppConfig config, std::unique_ptr<AssetProvider> assets)
      : config_(std::move(config)), assets_(std::move(assets)) {}

  [[nodiscard]] const AppConfig& config() const { return config_; }
  [[nodiscard]] AssetProvider& assets() const { return *assets_; }
  // Installs another provider; the previous one is released.
  void set_assets(std::unique_ptr<AssetProvider> assets) { assets_ = std::move(assets); }

  AppConfig take_config() { return std::move(config_); }
  std::unique_ptr<AssetProvider> take_assets() { return std::move(assets_); }

 private:
  AppConfig config_;
  std::unique_ptr<AssetProvider> assets_;
};

// A built application, ready to run.
class App {
 public:
  virtual ~App() = default;
  virtual ResourceTable& resources() = 0;
  [[nodiscard]] virtual AppHandle handle() const = 0;
  // Runs the event loop on the calling (main) thread. When the loop is ready
  // it creates the start-up windows, runs the asset provider's setup hook,
  // then the setup step. Never returns: the process ends after the exit
  // clean-up (or starts again, on a restart).
  [[noreturn]] void run();

  // How the event loop ended.
  struct Exit {
    int code = 0;
    bool restart = false;
  };

 protected:
  // The loop and the exit clean-up; the process ends right after.
  virtual Exit run_loop() = 0;
};

// Called once the main window exists; an error text is fatal.
using SetupStep = std::function<std::optional<std::string>(App&)>;

class Builder {
 public:
  // Plug-ins register in call order; their page scripts run in that order.
  Builder& plugin(Plugin plugin);
  Builder& setup(SetupStep step);
  // The program's own commands (names without a "plugin:" prefix).
  Builder& invoke_handler(CommandMap commands);

  // The application on this system's webview.
  Result<std::unique_ptr<App>> build(Context context);

 private:
  std::vector<Plugin> plugins_;
  SetupStep setup_;
  CommandMap commands_;
};

}  // namespace tarvix::framework
