/*
 * Maps a file path to the media type served for it, from a fixed table of 22 extensions. The
 * extension is taken from the last path component and lower-cased before a linear search; anything
 * without a dot, or with an unlisted extension, falls back to "application/octet-stream".
 */
#include "framework/media_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace tarvix::framework {

std::string_view media_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kTypes{{
      {"html", "text/html"},        {"htm", "text/html"},
      {"js", "text/javascript"},    {"mjs", "text/javascript"},
      {"css", "text/css"},          {"json", "application/json"},
      {"map", "application/json"},  {"svg", "image/svg+xml"},
      {"png", "image/png"},         {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
      {"webp", "image/webp"},       {"ico", "image/x-icon"},
      {"woff", "font/woff"},        {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},          {"otf", "font/otf"},
      {"wasm", "application/wasm"}, {"txt", "text/plain"},
      {"md", "text/markdown"},      {"webmanifest", "application/manifest+json"},
  }};
  // Only the last component is searched for a dot, so "v1.2/readme" has no extension rather than
  // "2/readme".
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  // An empty extension, as in "notes.", matches no entry and falls through to the default.
  std::string ext(name.substr(dot + 1));
  // Lower-casing makes the lookup case-insensitive: "LOGO.PNG" becomes "png" and gives
  // "image/png".
  std::ranges::transform(ext, ext.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [e, type] : kTypes) {
    if (e == ext) return type;
  }
  return "application/octet-stream";
}

}  // namespace tarvix::framework
