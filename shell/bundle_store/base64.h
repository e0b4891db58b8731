#pragma once

#include <optional>
#include <string>
#include <string_view>

// Standard Base64 (RFC 4648 alphabet with "=" padding), strictly: the length
// is a multiple of four, padding is required, nothing but the alphabet and
// final padding is allowed, and the unused bits of the last symbol are zero.
namespace tarvix::base64 {

[[nodiscard]] std::optional<std::string> decode(std::string_view text);
[[nodiscard]] std::string encode(std::string_view bytes);

}  // namespace tarvix::base64
