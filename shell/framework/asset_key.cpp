/*
 * Turns a request's URL path into an asset key by percent-decoding it, with the root mapped to the
 * entry page.
 */
#include "framework/asset_key.h"

namespace tarvix::framework {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> asset_key_for(std::string_view url_path) {
  if (url_path.empty() || url_path == "/") return "/index.html";
  if (url_path.front() != '/') return std::nullopt;
  std::string key;
  key.reserve(url_path.size());
  for (std::size_t i = 0; i < url_path.size(); ++i) {
    char c = url_path[i];
    if (c == '%') {
      // Both hex digits must follow the percent sign, so "%4" at the end fails. "%41" becomes 'A'
      // (4*16+1 = 65).
      if (i + 2 >= url_path.size()) return std::nullopt;
      const int hi = hex_value(url_path[i + 1]);
      const int lo = hex_value(url_path[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // A NUL, whether literal or decoded from %00, is refused.
    if (c == '\0') return std::nullopt;
    key.push_back(c);
  }
  // Keys are exact table entries, but never let a decoded ".." through.
  if (key.find("/../") != std::string::npos || key.ends_with("/..")) return std::nullopt;
  return key;
}

}  // namespace tarvix::framework
