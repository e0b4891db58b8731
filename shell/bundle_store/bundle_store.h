#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/asset_provider.h"

// The bundle store: versioned, signed sets of files under
// <base folder>/bundles that replace the built-in UI and the built-in host.
//
//   bundles/current            the name of the bundle to use
//   bundles/bad                names that must not be chosen, one per line
//   bundles/<name>/bundle.json       the manifest
//   bundles/<name>/bundle.json.sig   Base64 of a minisign signature of it
//   bundles/<name>/host/...          the host program (host/index.mjs)
//   bundles/<name>/ui/...            the UI (ui/index.html)
//
// The store is only read, except for the bad list, which mark_bundle_bad()
// appends to. Nothing here creates folders.
namespace tarvix {

// The bundle chosen at start: its name (e.g. "0.2.2-17") and its folder.
struct ChosenBundle {
  std::string name;
  std::filesystem::path dir;

  friend bool operator==(const ChosenBundle&, const ChosenBundle&) = default;
};

// The chosen bundle's UI files, keyed by their path below ui/ with a leading
// "/" ("/index.html"), held uncompressed in memory for the whole process.
class BundleAssets final : public framework::AssetProvider {
 public:
  BundleAssets() = default;

  // Stores `bytes` under `key`, replacing an earlier value of the same key.
  void put(std::string key, std::string bytes);
  [[nodiscard]] bool contains(std::string_view key) const;
  [[nodiscard]] std::size_t size() const { return files_.size(); }

  [[nodiscard]] std::optional<std::string> get(std::string_view key) const override;
  // The stored bytes without a copy, or nullptr when absent.
  [[nodiscard]] const std::string* find(std::string_view key) const;
  void for_each(const std::function<void(std::string_view key, std::string_view bytes)>& visit)
      const override;
  // Bundle UI files carry no content-security hashes.
  [[nodiscard]] std::optional<std::string> csp_hashes(std::string_view key) const override;
  // Nothing to set up.
  void setup() override {}

 private:
  std::map<std::string, std::string, std::less<>> files_;
};

// A chosen bundle with its UI table, ready to replace the built-in assets.
struct LoadedBundle {
  ChosenBundle bundle;
  std::unique_ptr<framework::AssetProvider> assets;  // a BundleAssets
};

// Receives the store's diagnostic lines (without the line feed).
using DiagnosticSink = std::function<void(std::string_view line)>;

// A manifest path is safe when its first component is exactly "host" or "ui"
// and every further component is non-empty, not "." or "..", and made only of
// ASCII letters, digits and "._-@" (so no "\\", ":", white space or non-ASCII).
[[nodiscard]] bool is_safe_bundle_path(std::string_view path);

// The bundles folder: <TARVIX_HOME>/bundles when TARVIX_HOME is set (taken as
// it stands), else <home>/.tarvix/bundles; nothing without a home folder.
// Resolved anew at every call.
[[nodiscard]] std::optional<std::filesystem::path> bundles_dir();

// Chooses the bundle that bundles/current names when it passes every check:
// not on the bad list, signed with `update_pubkey` (Base64 of a minisign
// public-key file), built for exactly `native_version`, named after its own
// manifest, every listed file safely named, present and matching its SHA-256,
// with ui/index.html and host/index.mjs listed. Any failure gives nothing (the
// built-in UI and host are used). Writes nothing to the store. Only two
// failures say something, on standard error:
//   "bundle <name>: bad signature"
//   "bundle <name>: <path> does not match its hash"
[[nodiscard]] std::optional<LoadedBundle> load_bundle(std::string_view native_version,
                                                      std::string_view update_pubkey);

// The same with an explicit bundles folder (nothing: no bundle) and a sink for
// the two messages instead of standard error.
[[nodiscard]] std::optional<LoadedBundle> load_bundle_from(
    const std::optional<std::filesystem::path>& bundles_folder, std::string_view native_version,
    std::string_view update_pubkey, const DiagnosticSink& diagnostics);

// Appends `name` and a line feed to bundles/bad (created when missing). When
// the file's last line lacks its line feed, one is written first so that the
// entries stay apart. Every error is ignored; takes effect at the next start.
void mark_bundle_bad(std::string_view name) noexcept;

// The same on an explicit bundles folder (nothing: does nothing).
void mark_bundle_bad_in(const std::optional<std::filesystem::path>& bundles_folder,
                        std::string_view name) noexcept;

}  // namespace tarvix
