/*
 * Serves the UI files compiled into the executable, decompressing a file's Brotli data each time
 * it is requested.
 */
#include "framework/embedded_assets.h"

#include <brotli/decode.h>

namespace tarvix::framework {

std::optional<std::string> brotli_expand(std::string_view compressed, std::size_t size) {
  std::string out(size, '\0');
  std::size_t out_size = size;
  const auto status = BrotliDecoderDecompress(compressed.size(),
                                              reinterpret_cast<const uint8_t*>(compressed.data()),
                                              &out_size, reinterpret_cast<uint8_t*>(out.data()));
  // The known size is the whole output buffer. A stream that fails or expands to any other length
  // counts as damaged.
  if (status != BROTLI_DECODER_RESULT_SUCCESS || out_size != size) return std::nullopt;
  return out;
}

std::optional<std::string> EmbeddedAssets::get(std::string_view key) const {
  for (const auto& f : files_) {
    // Linear search by exact path, where the first match wins.
    if (f.path == key) return brotli_expand(f.compressed, f.size);
  }
  return std::nullopt;
}

void EmbeddedAssets::for_each(
    const std::function<void(std::string_view key, std::string_view bytes)>& visit) const {
  for (const auto& f : files_) {
    // Damaged files are skipped silently rather than visited.
    if (auto bytes = brotli_expand(f.compressed, f.size)) visit(f.path, *bytes);
  }
}

}  // namespace tarvix::framework
