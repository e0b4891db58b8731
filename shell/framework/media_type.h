#pragma once

#include <string_view>

namespace tarvix::framework {

// The media type served for a UI file, by its extension (case-insensitive);
// "application/octet-stream" for anything unknown.
[[nodiscard]] std::string_view media_type_for(std::string_view path);

}  // namespace tarvix::framework
