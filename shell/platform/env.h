#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The operating system's environment, folders and names. The interface is the
// same on every system; posix/ holds the Linux implementation.
namespace tarvix::platform {

// The value of an environment variable; nothing when it is not set. A variable
// that is set to the empty text gives an empty string.
[[nodiscard]] std::optional<std::string> get_env(std::string_view name);

// The user's home folder: `USERPROFILE` on Windows or `HOME` elsewhere when that
// variable is set and not empty, otherwise the profile folder of the account
// that owns this process. Nothing when neither can be found.
[[nodiscard]] std::optional<std::filesystem::path> home_dir();

// The product's base folder: the value of `TARVIX_HOME` exactly as it stands
// when that variable is set, otherwise home_dir() joined with ".tarvix".
// Nothing when there is no home folder. Never created here.
[[nodiscard]] std::optional<std::filesystem::path> tarvix_home();

// The folder that holds this program's executable, or nothing.
[[nodiscard]] std::optional<std::filesystem::path> executable_dir();

// The file name of the Node.js runtime in the installed host folder:
// "node.exe" on Windows, "node" elsewhere.
[[nodiscard]] std::string_view host_runtime_name();

}  // namespace tarvix::platform
