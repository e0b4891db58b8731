#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// SHA-256 through OpenSSL's EVP interface (which uses the CPU's SHA
// instructions where there are any).
namespace tarvix::sha256 {

using Digest = std::array<std::uint8_t, 32>;

// Incremental hashing; reusable after finish().
class Hasher {
 public:
  Hasher();
  ~Hasher();
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;
  Hasher(Hasher&&) = delete;
  Hasher& operator=(Hasher&&) = delete;

  void update(const void* data, std::size_t size);
  [[nodiscard]] Digest finish();

 private:
  struct Impl;
  Impl* impl_;  // owned
};

[[nodiscard]] Digest of(std::string_view bytes);

// 64 lower-case hexadecimal digits, most significant nibble first.
[[nodiscard]] std::string to_hex(const Digest& digest);

// Reads the regular file at `path` to its end and returns its digest; when
// `keep` is given it receives the file's bytes. Nothing when the file cannot
// be opened or read, or is not a regular file.
[[nodiscard]] std::optional<Digest> of_file(const std::filesystem::path& path,
                                            std::string* keep = nullptr);

}  // namespace tarvix::sha256
