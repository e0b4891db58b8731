/*
 * Builds the program's fixed configuration: the single main window, its capability, identity from
 * build settings, and the updater's public key with one endpoint.
 */
#include "build_config.h"
#include "shell_config/shell_config.h"
#include "shell_config/update_key.h"

namespace tarvix::shell_config {

framework::WindowConfig main_window() {
  framework::WindowConfig w;
  w.label = "main";
  w.title = "Tarvix";
  w.entry = "index.html";
  w.width = 1280;
  w.height = 800;
  w.resizable = true;
  w.decorated = true;
  w.visible = true;
  w.focused = true;
  w.create_at_start = true;
  return w;
}

framework::AppConfig app_config() {
  framework::AppConfig c;
  c.product_name = build_config::kProductName;
  c.version = build_config::kVersion;
  c.identifier = build_config::kIdentifier;
  c.windows = {main_window()};
  c.capability = main_capability();
  c.plugins = {{"updater",
                {{"pubkey", kUpdatePubkey},
                 {"endpoints", nlohmann::json::array({build_config::kUpdateEndpoint})}}}};
#ifdef TARVIX_DEV_SERVER
  // Only builds defining TARVIX_DEV_SERVER set a development URL.
  c.dev_url = "http://127.0.0.1:1420";
#endif
  return c;
}

}  // namespace tarvix::shell_config
