#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarvix::framework {

// Where the window's UI files come from: the files embedded in the executable
// or a verified bundle. Keys are absolute paths such as "/index.html".
class AssetProvider {
 public:
  virtual ~AssetProvider() = default;

  // The file's bytes exactly as stored (uncompressed), or nothing.
  [[nodiscard]] virtual std::optional<std::string> get(std::string_view key) const = 0;

  // Calls `visit` once for every (key, bytes) pair.
  virtual void for_each(
      const std::function<void(std::string_view key, std::string_view bytes)>& visit) const = 0;

  // Content-security hashes for the page at `key`; none when the provider
  // carries no such hashes.
  [[nodiscard]] virtual std::optional<std::string> csp_hashes(std::string_view key) const = 0;

  // Runs once after the main window has been created.
  virtual void setup() {}
};

}  // namespace tarvix::framework
