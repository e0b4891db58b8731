/*
 * Returns the updater's pubkey string from the plugin settings, or an empty string when the
 * settings, the updater entry or pubkey is missing or of another JSON type.
 */
#include "startup/startup.h"

namespace tarvix::startup {

std::string update_pubkey_text(const nlohmann::json& plugin_settings) {
  if (!plugin_settings.is_object()) return {};
  const auto updater = plugin_settings.find("updater");
  if (updater == plugin_settings.end() || !updater->is_object()) return {};
  const auto key = updater->find("pubkey");
  if (key == updater->end() || !key->is_string()) return {};
  return key->get<std::string>();
}

}  // namespace tarvix::startup
