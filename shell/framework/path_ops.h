#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Path text operations for the page, with the POSIX rules of Node's `path`
// module: "/" separates, nothing touches the file system.
namespace tarvix::framework::paths {

// "." and ".." resolved, repeated separators collapsed; a trailing separator
// is kept. "" gives ".".
[[nodiscard]] std::string normalize(std::string_view path);

// The non-empty parts joined with "/", then normalised; "." when none.
[[nodiscard]] std::string join(const std::vector<std::string>& parts);

// The parts resolved right to left until one is absolute, then against `cwd`;
// normalised, without a trailing separator.
[[nodiscard]] std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);

// The folder part: "." for a bare name, "/" at the root.
[[nodiscard]] std::string dirname(std::string_view path);

// The last part, trailing separators ignored; `ext` is cut off when the name
// ends with it and is longer than it.
[[nodiscard]] std::string basename(std::string_view path, std::string_view ext = {});

// The last part's extension with its dot (".gz" of "a.tar.gz"); "" for none,
// for a name that only starts with a dot, and for "..".
[[nodiscard]] std::string extname(std::string_view path);

[[nodiscard]] bool is_absolute(std::string_view path);

// What base folders are resolved from.
struct FolderEnv {
  std::string home;
  std::string identifier;  // the application's, names its own folders
  std::optional<std::string> xdg_config_home;
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> xdg_cache_home;
  std::optional<std::string> xdg_runtime_dir;
  std::optional<std::string> tmpdir;
  std::optional<std::string> executable_dir;
};

enum class FolderError { kUnknownName, kNotAvailable };

struct FolderResult {
  std::optional<std::string> path;
  FolderError error = FolderError::kUnknownName;  // when no path
};

// A named base folder ("home", "appData", ...) by the XDG base-directory
// rules; a variable that is empty or relative is ignored, as they require.
[[nodiscard]] FolderResult base_folder(std::string_view name, const FolderEnv& env);

// True for a name that may be looked up on PATH: not empty, no separator,
// neither "." nor "..".
[[nodiscard]] bool is_program_name(std::string_view name);

// The first `dir/name` on the PATH list `search` that `is_executable`
// accepts; empty and relative entries are skipped, so the working folder
// never supplies a program.
[[nodiscard]] std::optional<std::string> find_program(
    std::string_view name, std::string_view search,
    const std::function<bool(const std::string&)>& is_executable);

}  // namespace tarvix::framework::paths
