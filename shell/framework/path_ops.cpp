/*
 * Path text operations built on one splitter, resolved_parts, which normalize, join and resolve
 * feed and then reassemble with joined. The basename family trims trailing slashes first, so
 * "a/b/" and "a/b" behave alike. base_folder maps a folder name to an XDG-derived path chosen from
 * a caller-supplied environment, and find_program walks a PATH list, asking the caller whether
 * each candidate is executable.
 */
#include "framework/path_ops.h"

#include <array>
#include <utility>

namespace tarvix::framework::paths {
namespace {

// The parts of `path` with "." and ".." resolved; leading ".." are kept only
// for a relative path.
std::vector<std::string_view> resolved_parts(std::string_view path, bool absolute) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // The bound is inclusive so the text after the last "/" is visited too; start then passes size()
  // and ends the loop. "a//./b/../c" splits into a, "", ".", b, "..", c and gives [a, c].
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const auto part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." removes the previous part unless that part is itself a kept ".."; on an absolute
      // path a ".." at the root is dropped: "/../a" gives [a], while "../../a" keeps both.
      if (!out.empty() && out.back() != "..") {
        out.pop_back();
      } else if (!absolute) {
        out.push_back(part);
      }
      continue;
    }
    out.push_back(part);
  }
  return out;
}

std::string joined(const std::vector<std::string_view>& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  return out;
}

std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// An XDG variable counts only when it is set to an absolute path.
std::optional<std::string> usable(const std::optional<std::string>& value) {
  // A relative value is treated like an unset one and the caller's fallback is used.
  if (value && is_absolute(*value)) return value;
  return std::nullopt;
}

}  // namespace

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string normalize(std::string_view path) {
  // Worked cases: "a/.." gives ".", "a/../" gives "./", "/.." gives "/", "./a/" gives "a/".
  if (path.empty()) return ".";
  const bool absolute = is_absolute(path);
  const bool trailing = path.back() == '/';
  std::string out = joined(resolved_parts(path, absolute));
  if (out.empty()) {
    if (absolute) return "/";
    return trailing ? "./" : ".";
  }
  if (trailing) out += '/';
  return absolute ? "/" + out : out;
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    // Empty parts are skipped before joining; with no parts at all normalize("") gives ".".
    if (p.empty()) continue;
    if (!out.empty()) out += '/';
    out += p;
  }
  return normalize(out);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view cwd) {
  std::string path;
  bool absolute = false;
  // Parts are taken from the right and the walk stops after the first absolute one: {"/a", "b",
  // "/c", "d"} gives "/c/d".
  for (auto it = parts.rbegin(); it != parts.rend() && !absolute; ++it) {
    if (it->empty()) continue;
    path = path.empty() ? *it : *it + "/" + path;
    absolute = is_absolute(*it);
  }
  // resolved_parts is called as absolute and the result is prefixed with "/", so the output always
  // starts at the root. With cwd "/x", {"a", "../b"} becomes "/x/a/../b" and then "/x/b".
  if (!absolute) path = std::string(cwd) + "/" + path;
  const std::string out = joined(resolved_parts(path, true));
  return "/" + out;
}

std::string dirname(std::string_view path) {
  path = without_trailing_slashes(path);
  // "/a/b/" trims to "/a/b", the cut gives "/a/" and trimming gives "/a"; "/a" cuts to "/", which
  // the trim leaves alone; "a//b" gives "a".
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  const auto parent = without_trailing_slashes(path.substr(0, slash + 1));
  return std::string(parent);
}

std::string basename(std::string_view path, std::string_view ext) {
  path = without_trailing_slashes(path);
  if (path == "/") return "";
  const auto slash = path.rfind('/');
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The name must be longer than `ext`: basename("a.txt", ".txt") gives "a", but basename(".txt",
  // ".txt") stays ".txt".
  if (!ext.empty() && name.size() > ext.size() && name.ends_with(ext)) {
    name.remove_suffix(ext.size());
  }
  return std::string(name);
}

std::string extname(std::string_view path) {
  const std::string name = basename(path);
  const auto dot = name.rfind('.');
  // A dot at index 0 marks a name like ".bashrc", which has no extension; ".." has its last dot at
  // 1 and needs its own test. "a." gives ".".
  if (dot == std::string::npos || dot == 0 || name == "..") return "";
  return name.substr(dot);
}

FolderResult base_folder(std::string_view name, const FolderEnv& env) {
  // Each XDG variable falls back to its usual folder under home, and the app folders append the
  // identifier to these results.
  const std::string config = usable(env.xdg_config_home).value_or(env.home + "/.config");
  const std::string data = usable(env.xdg_data_home).value_or(env.home + "/.local/share");
  const std::string cache = usable(env.xdg_cache_home).value_or(env.home + "/.cache");
  const std::array<std::pair<std::string_view, std::optional<std::string>>, 13> folders{{
      {"home", env.home},
      {"temp", usable(env.tmpdir).value_or("/tmp")},
      {"config", config},
      {"data", data},
      {"localData", data},
      {"cache", cache},
      {"runtime", usable(env.xdg_runtime_dir)},
      {"appConfig", config + "/" + env.identifier},
      {"appData", data + "/" + env.identifier},
      {"appLocalData", data + "/" + env.identifier},
      {"appCache", cache + "/" + env.identifier},
      {"appLog", data + "/" + env.identifier + "/logs"},
      {"resource", env.executable_dir},
  }};
  // The name must match exactly, case included. "runtime" has no fallback, so it is only available
  // when XDG_RUNTIME_DIR is set to an absolute path.
  for (const auto& [folder, path] : folders) {
    if (folder != name) continue;
    // This is also the answer for "home" or "resource" when their value is empty or missing.
    if (!path || path->empty()) return {std::nullopt, FolderError::kNotAvailable};
    return {normalize(*path), {}};
  }
  return {std::nullopt, FolderError::kUnknownName};
}

bool is_program_name(std::string_view name) {
  // A NUL byte is refused as well, besides separators and the two dot names.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::optional<std::string> find_program(
    std::string_view name, std::string_view search,
    const std::function<bool(const std::string&)>& is_executable) {
  if (!is_program_name(name)) return std::nullopt;
  std::size_t start = 0;
  // This splits the list the same way as resolved_parts, so empty entries from "::" or a leading
  // ":" are visited and then skipped as not absolute. With "/usr/bin::/bin" and "ls", it tries
  // "/usr/bin/ls", skips the empty entry, then tries "/bin/ls".
  while (start <= search.size()) {
    auto end = search.find(':', start);
    if (end == std::string_view::npos) end = search.size();
    const auto dir = search.substr(start, end - start);
    start = end + 1;
    if (!is_absolute(dir)) continue;
    // normalize collapses a trailing slash on the entry, so "/usr/bin/" still yields
    // "/usr/bin/ls".
    std::string candidate = normalize(std::string(dir) + "/" + std::string(name));
    if (is_executable(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace tarvix::framework::paths
