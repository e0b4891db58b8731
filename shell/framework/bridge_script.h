#pragma once

#include <string_view>

namespace tarvix::framework {

// The name of the webview message channel the bridge posts on.
inline constexpr char kBridgeChannel[] = "tarvix";

// Defines window.__TARVIX__.invoke(command, args) → Promise at document start.
[[nodiscard]] std::string_view bridge_script();

}  // namespace tarvix::framework
