/*
 * Checks UTF-8 and works on text already known to be well-formed: trimming Unicode white space
 * from both ends and splitting into lines. is_utf8 decodes every sequence and checks it strictly.
 * decode_at never rejects anything and only looks at lead-byte ranges, so trim depends on the text
 * having passed that check. trim and split_lines return views into the caller's text, valid only
 * while that text is.
 */
#include "bundle_store/text.h"

#include <cstdint>

namespace tarvix::bundle_text {

bool is_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t min = 0;
    std::uint32_t code = 0;
    // The lead byte fixes the length, the smallest code point that length may carry, and the
    // payload bits. Stray continuation bytes 0x80..0xBF and 0xF8..0xFF reach the else and fail.
    if ((c & 0xE0) == 0xC0) {
      length = 2, min = 0x80, code = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, min = 0x800, code = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, min = 0x10000, code = c & 0x07u;
    } else {
      return false;
    }
    // A sequence cut off by the end of the input fails.
    if (static_cast<std::size_t>(end - p) < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3Fu);
    }
    // C0 80 decodes to 0, below min 0x80, so it is overlong. ED A0 80 decodes to U+D800, a
    // surrogate. Both are rejected.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    p += length;
  }
  return true;
}

namespace {

bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The code point that starts at `i` and its length; `text` is well-formed.
std::uint32_t decode_at(std::string_view text, std::size_t i, std::size_t* length) {
  const auto c = static_cast<unsigned char>(text[i]);
  std::size_t n = 1;
  std::uint32_t code = c;
  if (c >= 0xF0) {
    n = 4, code = c & 0x07u;
  } else if (c >= 0xE0) {
    n = 3, code = c & 0x0Fu;
  } else if (c >= 0xC0) {
    n = 2, code = c & 0x1Fu;
  }
  // The bound on i + k stops at the text's end instead of reading past it.
  for (std::size_t k = 1; k < n && i + k < text.size(); ++k) {
    code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
  }
  *length = n;
  return code;
}

}  // namespace

std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t length = 0;
    if (!is_white_space(decode_at(text, begin, &length))) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the first byte of the last code point.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t length = 0;
    // For "a" followed by U+00A0 (bytes 61 C2 A0), end starts at 3 and start steps back over A0 to
    // 1. The code point is white space, so end becomes 1 and the result is "a".
    if (!is_white_space(decode_at(text, start, &length))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t feed = text.find('\n', start);
    std::size_t stop = feed == std::string_view::npos ? text.size() : feed;
    std::string_view line = text.substr(start, stop - start);
    // Only a carriage return before a line feed is dropped, so one on an unterminated last line
    // stays. "a\r\nb\n" gives "a" and "b", and empty text gives no lines.
    if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return lines;
}

}  // namespace tarvix::bundle_text
