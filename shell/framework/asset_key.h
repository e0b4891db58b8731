#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvix::framework {

// The asset key for the path of a request under the app's origin: "/" is the
// entry page, percent escapes are decoded. Nothing for a path that does not
// name a file ("..", NUL, missing leading slash).
[[nodiscard]] std::optional<std::string> asset_key_for(std::string_view url_path);

}  // namespace tarvix::framework
