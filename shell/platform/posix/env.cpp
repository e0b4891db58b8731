/*
 * Finds environment values and the folders the program works from. get_env is the one place
 * environment variables are read. home_dir tries HOME and falls back to the account's password
 * entry, and tarvix_home builds on home_dir unless TARVIX_HOME is set. executable_dir reads the
 * Linux /proc link of the running binary.
 */
#include "platform/env.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tarvix::platform {

std::optional<std::string> get_env(std::string_view name) {
  // std::getenv needs a null-terminated name, which a string_view does not promise, so the name is
  // copied first.
  const std::string key(name);
  const char* value = std::getenv(key.c_str());  // NOLINT(concurrency-mt-unsafe)
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

namespace {

// The home folder recorded for the account that owns this process.
std::optional<std::filesystem::path> account_home() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when it has no limit to report; 16384 bytes is then the first try.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  // Each ERANGE doubles the buffer: from 16384 bytes the eighth attempt uses 2 MiB, and if that is
  // still too small the result is nothing.
  for (int attempt = 0; attempt < 8; ++attempt) {
    passwd entry{};
    passwd* found = nullptr;
    const int rc = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
    if (rc == ERANGE) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
      return std::nullopt;
    }
    return std::filesystem::path(found->pw_dir);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> home_dir() {
  // An empty HOME counts as unset, so the password entry is consulted instead.
  if (auto home = get_env("HOME"); home && !home->empty()) return std::filesystem::path(*home);
  return account_home();
}

std::optional<std::filesystem::path> tarvix_home() {
  if (auto base = get_env("TARVIX_HOME")) return std::filesystem::path(*base);
  auto home = home_dir();
  if (!home) return std::nullopt;
  return *home / ".tarvix";
}

std::optional<std::filesystem::path> executable_dir() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || exe.empty()) return std::nullopt;
  // A replaced executable still runs from its old inode; the link then ends
  // in " (deleted)", which is not part of the folder's name.
  std::string text = exe.string();
  constexpr std::string_view kDeleted = " (deleted)";
  if (text.size() > kDeleted.size() && text.ends_with(kDeleted)) {
    text.resize(text.size() - kDeleted.size());
    exe = text;
  }
  if (!exe.has_parent_path()) return std::nullopt;
  return exe.parent_path();
}

std::string_view host_runtime_name() { return "node"; }

}  // namespace tarvix::platform
