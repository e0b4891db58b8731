#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The operating system's credential store, holding the session under the one
// key "tarvix.auth". On Linux that is the Secret Service (libsecret); where no
// secret service runs, a private file (mode 0600) under the home folder.
namespace tarvix::platform {

inline constexpr char kSessionCredentialKey[] = "tarvix.auth";

struct CredentialResult {
  bool ok = false;
  std::optional<std::string> value;  // get: the stored text, or nothing
  std::string error;                 // when !ok
};

[[nodiscard]] CredentialResult credential_get(std::string_view key);
[[nodiscard]] CredentialResult credential_set(std::string_view key, std::string_view value);
// Removing an absent entry succeeds.
[[nodiscard]] CredentialResult credential_remove(std::string_view key);

// The private file used where no secret service runs, for a base folder.
[[nodiscard]] std::filesystem::path credential_file_in(const std::filesystem::path& base);

// The file store on its own, for a given file (tests use it directly).
[[nodiscard]] CredentialResult file_credential_get(const std::filesystem::path& file,
                                                   std::string_view key);
[[nodiscard]] CredentialResult file_credential_set(const std::filesystem::path& file,
                                                   std::string_view key, std::string_view value);
[[nodiscard]] CredentialResult file_credential_remove(const std::filesystem::path& file,
                                                      std::string_view key);

}  // namespace tarvix::platform
