/*
 * Converts between bytes and standard Base64. Encoding indexes one alphabet string, and decoding
 * uses a 256-entry reverse table built from that string at compile time. Both work on 24-bit
 * groups of four symbols or three bytes. The decoder rejects any symbol outside the alphabet,
 * padding anywhere but the end, and nonzero leftover bits, so each byte string has exactly one
 * accepted text.
 */
#include "bundle_store/base64.h"

#include <array>
#include <cstdint>

namespace tarvix::base64 {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte value maps to its 6-bit index in the alphabet, or -1 when it is not in it; "=" is not
// in the alphabet, so it maps to -1 as well.
constexpr std::array<std::int8_t, 256> make_table() {
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  return table;
}

constexpr auto kTable = make_table();

}  // namespace

std::optional<std::string> decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') {
    // The length is a nonzero multiple of four here, so size() - 2 is in range; for example,
    // "TQ==" gives 2 and "TWE=" gives 1.
    padding = text[text.size() - 2] == '=' ? 2 : 1;
  }
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const std::size_t symbols = last ? 4 - padding : 4;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if (k >= symbols) {
        if (c != '=') return std::nullopt;
        // Padding slots shift in zero bits, so the group always holds 24 bits and the byte
        // extraction below is the same for every group.
        group <<= 6;
        continue;
      }
      const std::int8_t value = kTable[c];
      if (value < 0) return std::nullopt;  // "=" inside the text included
      group = (group << 6) | static_cast<std::uint32_t>(value);
    }
    // Bits that no output byte uses must be zero.
    if (symbols == 3 && (group & 0xFFu) != 0) return std::nullopt;
    if (symbols == 2 && (group & 0xFFFFu) != 0) return std::nullopt;
    // For example, "TQ==" has T=19 and Q=16, so group = 1232 << 12 and the one byte is 1232 >> 4 =
    // 77 ("M"); the low 16 bits are 0, so the check above passes.
    out.push_back(static_cast<char>((group >> 16) & 0xFFu));
    if (symbols >= 3) out.push_back(static_cast<char>((group >> 8) & 0xFFu));
    if (symbols == 4) out.push_back(static_cast<char>(group & 0xFFu));
  }
  return out;
}

std::string encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // n is the number of input bytes in this group: 3, except for a final group of 1 or 2.
    const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (n > 1) group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (n > 2) group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 2]));
    out.push_back(kAlphabet[(group >> 18) & 0x3F]);
    out.push_back(kAlphabet[(group >> 12) & 0x3F]);
    // Missing bytes become "=": one byte 77 gives indexes 19 and 16, so the output is "TQ==".
    out.push_back(n > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=');
    out.push_back(n > 2 ? kAlphabet[group & 0x3F] : '=');
  }
  return out;
}

}  // namespace tarvix::base64
