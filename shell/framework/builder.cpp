/*
 * Implements App::run and the Builder. The Builder gathers plug-ins, a setup step and the
 * program's commands, then merges them with the core plug-ins into the AppParts handed to the
 * webview backend.
 */
#include <algorithm>
#include <iterator>

#include "framework/app.h"
#include "framework/backend.h"
#include "framework/bridge_script.h"
#include "framework/plugins/core.h"

namespace tarvix::framework {

// run_loop returns the exit code and restart flag. end_process then ends or restarts the process.
void App::run() { end_process(run_loop()); }

Builder& Builder::plugin(Plugin plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::setup(SetupStep step) {
  setup_ = std::move(step);
  return *this;
}

Builder& Builder::invoke_handler(CommandMap commands) {
  commands_ = std::move(commands);
  return *this;
}

Result<std::unique_ptr<App>> Builder::build(Context context) {
  AppParts parts;
  parts.config = context.take_config();
  parts.assets = context.take_assets();
  // Without assets the build fails before any merging.
  if (!parts.assets) return Result<std::unique_ptr<App>>::failure("no asset provider");
  parts.page_scripts.emplace_back(bridge_script());
  // The framework's own facilities come first, so a program's plug-in cannot
  // take their names.
  std::vector<Plugin> all = plugins::core_plugins(parts.config);
  std::ranges::move(plugins_, std::back_inserter(all));
  for (auto& p : all) {
    if (!p.page_script.empty()) parts.page_scripts.push_back(std::move(p.page_script));
    for (auto& [name, fn] : p.commands) {
      // Plug-in "fs" with command "read" becomes "plugin:fs|read". Any clash between plug-ins
      // fails the whole build.
      const std::string full = "plugin:" + p.name + "|" + name;
      if (!parts.commands.emplace(full, std::move(fn)).second) {
        return Result<std::unique_ptr<App>>::failure("command " + full + " registered twice");
      }
    }
  }
  for (auto& [name, fn] : commands_) {
    // Program commands may not use the "plugin:" prefix or repeat a name already registered.
    if (name.starts_with("plugin:") || !parts.commands.emplace(name, std::move(fn)).second) {
      return Result<std::unique_ptr<App>>::failure("command " + name + " cannot be registered");
    }
  }
  parts.setup = std::move(setup_);
  return create_app(std::move(parts));
}

}  // namespace tarvix::framework
