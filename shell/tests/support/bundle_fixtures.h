#pragma once

// Helpers for the bundle store and host supervisor tests: temporary folders,
// signing keys (made by the `minisign` program or by OpenSSL) and bundles
// signed at test time.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::testing {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  TempDir(TempDir&&) = delete;
  TempDir& operator=(TempDir&&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, std::string_view bytes);
[[nodiscard]] std::string read_file(const std::filesystem::path& path);
[[nodiscard]] std::string sha256_hex(std::string_view bytes);
[[nodiscard]] std::string base64(std::string_view bytes);
// Runs a command line through /bin/sh (test set-up only); its exit status.
int run(const std::string& command_line);

// How a signature is made.
enum class Algorithm { kLegacy, kPrehashed };

// A minisign key pair.
class SigningKey {
 public:
  virtual ~SigningKey() = default;
  // The text of the public-key file and its Base64 form (the configured text).
  [[nodiscard]] virtual std::string public_key_file() const = 0;
  [[nodiscard]] std::string public_key_text() const { return base64(public_key_file()); }
  // The text of a signature file of `message`.
  [[nodiscard]] virtual std::string sign(std::string_view message, Algorithm algorithm,
                                         const std::string& trusted_comment) const = 0;
};

// A key made and used by the `minisign` program.
class MinisignKey final : public SigningKey {
 public:
  MinisignKey();
  [[nodiscard]] std::string public_key_file() const override;
  [[nodiscard]] std::string sign(std::string_view message, Algorithm algorithm,
                                 const std::string& trusted_comment) const override;

 private:
  TempDir dir_;
};

// An Ed25519 key made by OpenSSL; writes minisign's formats itself, so that
// it can also make wrong ones.
class OpensslKey final : public SigningKey {
 public:
  OpensslKey();
  ~OpensslKey() override;
  OpensslKey(const OpensslKey&) = delete;
  OpensslKey& operator=(const OpensslKey&) = delete;
  OpensslKey(OpensslKey&&) = delete;
  OpensslKey& operator=(OpensslKey&&) = delete;

  [[nodiscard]] std::string public_key_file() const override;
  [[nodiscard]] std::string sign(std::string_view message, Algorithm algorithm,
                                 const std::string& trusted_comment) const override;

  // The raw parts, for hand-made files.
  [[nodiscard]] std::string key_id() const { return key_id_; }
  void set_signing_key_id(std::string id) { signing_key_id_ = std::move(id); }
  [[nodiscard]] std::string ed25519(std::string_view message) const;  // 64 bytes

 private:
  void* pkey_;                  // EVP_PKEY*
  std::string key_id_;          // 8 bytes
  std::string signing_key_id_;  // written into signatures; the key's own by default
  std::string public_key_;      // 32 bytes
};

// Writes a signed bundle below a bundles folder.
struct BundleSpec {
  std::string native = "0.2.2";
  std::uint64_t build = 17;
  // Files written to disk and listed in the manifest, in order.
  std::vector<std::pair<std::string, std::string>> files = {
      {"ui/index.html", "<!doctype html><title>bundle</title>"},
      {"ui/assets/app.js", "console.log('bundle');"},
      {"host/index.mjs", "console.log('host');"},
  };
  // Listed in the manifest after `files` but not written: (path, sha256).
  std::vector<std::pair<std::string, std::string>> listed_only;
  // When set, the manifest's bytes exactly (files are still written).
  std::optional<std::string> manifest;
  Algorithm algorithm = Algorithm::kPrehashed;
  std::string trusted_comment = "timestamp:1700000000\tfile:bundle.json\thashed";

  [[nodiscard]] std::string name() const { return native + "-" + std::to_string(build); }
  [[nodiscard]] std::string manifest_bytes() const;
};

// Writes `spec` as <bundles>/<folder name>/ signed by `key` and returns the
// bundle folder. `folder_name` defaults to the spec's name.
std::filesystem::path write_bundle(const std::filesystem::path& bundles, const BundleSpec& spec,
                                   const SigningKey& key,
                                   const std::optional<std::string>& folder_name = std::nullopt);

// Every file below `root` with its bytes (to show that nothing changed).
[[nodiscard]] std::map<std::string, std::string> snapshot(const std::filesystem::path& root);

// Sets or unsets an environment variable for the current scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ScopedEnv(ScopedEnv&&) = delete;
  ScopedEnv& operator=(ScopedEnv&&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace tarvix::testing
