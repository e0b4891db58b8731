/*
 * Assembles the core plug-ins in a fixed order. The path plug-in gets a lambda holding a copy of
 * the identifier, which re-reads the process environment on each call.
 */
#include "framework/plugins/core.h"

namespace tarvix::framework::plugins {

std::vector<Plugin> core_plugins(const AppConfig& config) {
  std::vector<Plugin> all;
  all.push_back(app(config));
  all.push_back(event());
  all.push_back(window());
  all.push_back(webview());
  all.push_back(path([identifier = config.identifier] { return process_folder_env(identifier); }));
  all.push_back(resources());
  return all;
}

}  // namespace tarvix::framework::plugins
