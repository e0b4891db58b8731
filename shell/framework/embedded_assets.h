#pragma once

#include <span>
#include <string_view>

#include "framework/asset_provider.h"

namespace tarvix::framework {

// One UI file carried inside the executable, Brotli-compressed.
struct EmbeddedFile {
  std::string_view path;  // "/index.html"
  std::string_view compressed;
  std::size_t size;  // bytes once expanded
};

// The built-in UI: files are expanded each time they are asked for, so the
// process keeps only the compressed copies.
class EmbeddedAssets final : public AssetProvider {
 public:
  explicit EmbeddedAssets(std::span<const EmbeddedFile> files) : files_(files) {}

  [[nodiscard]] std::optional<std::string> get(std::string_view key) const override;
  void for_each(const std::function<void(std::string_view key, std::string_view bytes)>& visit)
      const override;
  // No content-security policy is configured, so there are no hashes to add.
  [[nodiscard]] std::optional<std::string> csp_hashes(std::string_view) const override {
    return std::nullopt;
  }

 private:
  std::span<const EmbeddedFile> files_;
};

// Expands a Brotli stream whose expanded size is known; nothing when damaged.
[[nodiscard]] std::optional<std::string> brotli_expand(std::string_view compressed,
                                                       std::size_t size);

}  // namespace tarvix::framework
