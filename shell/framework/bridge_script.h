#pragma once

#include <string_view>

namespace tarvix::framework {

// The bridge has two halves. The message channel lives in a script world of
// its own, injected into the top frame only, so that no frame inside the page
// (a sandboxed prototype, say) can reach the shell; the page's half talks to
// it through DOM events on the top document.
inline constexpr char kBridgeChannel[] = "tarvix";
inline constexpr char kBridgeWorld[] = "tarvix";

// Page world, document start: defines window.__TARVIX__.invoke(command, args)
// → Promise.
[[nodiscard]] std::string_view bridge_script();

// Bridge world, document start: forwards the page's calls to the channel and
// hands the answers back.
[[nodiscard]] std::string_view bridge_channel_script();

}  // namespace tarvix::framework
