#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The bundle manifest (bundle.json), read strictly.
//
//   { "native": "0.2.2", "build": 17,
//     "files": [ { "path": "ui/index.html", "sha256": "<64 hex>" }, ... ] }
//
// Every key is required; a key given twice is an error; other keys are
// skipped whatever their value. A record may also be given in positional form,
// an array of its values in the order above (["0.2.2", 17, [...]] and
// ["ui/index.html", "<hex>"]). `build` is a non-negative integer up to
// 2^64 - 1 with no fraction, exponent or minus sign. One JSON value, no
// byte-order mark, nothing but white space after it.
namespace tarvix {

struct FileEntry {
  std::string path;
  std::string sha256;

  friend bool operator==(const FileEntry&, const FileEntry&) = default;
};

struct Manifest {
  std::string native;
  std::uint64_t build = 0;
  std::vector<FileEntry> files;

  friend bool operator==(const Manifest&, const Manifest&) = default;
};

// The manifest in `bytes`, or nothing when it is not valid JSON of that shape.
[[nodiscard]] std::optional<Manifest> parse_manifest(std::string_view bytes);

}  // namespace tarvix
