#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace tarvix::startup {

// The update public key text: plugins.updater.pubkey when it is a JSON
// string, otherwise empty.
[[nodiscard]] std::string update_pubkey_text(const nlohmann::json& plugin_settings);

// The whole life of the process: builds the context, chooses the bundle,
// registers the plug-ins, the setup step and the command handler, and hands
// the main thread to the event loop. Never returns.
[[noreturn]] void run();

}  // namespace tarvix::startup
