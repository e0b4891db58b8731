#pragma once

#include <string_view>
#include <vector>

// Text helpers of the bundle store: UTF-8 checks, Unicode white-space
// trimming and line splitting.
namespace tarvix::bundle_text {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
[[nodiscard]] bool is_utf8(std::string_view bytes);

// `text` (well-formed UTF-8) without the Unicode white space (the White_Space
// property: tab, line feed, vertical tab, form feed, carriage return, space,
// U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000) at either end.
[[nodiscard]] std::string_view trim(std::string_view text);

// The lines of `text`: split at each line feed, one carriage return before it
// dropped; a final empty piece (text ending in a line feed) is not a line.
[[nodiscard]] std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace tarvix::bundle_text
