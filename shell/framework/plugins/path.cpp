/*
 * Serves path commands to the page. Most are text operations forwarded to paths helpers through
 * on_path, which reads one text argument and returns the helper's result as JSON. resolve anchors
 * relative parts at the process's working directory. resolve_directory asks the env function for a
 * FolderEnv on each call, looks up a named base folder in it and appends an optional relative
 * path. resolve_program searches PATH for an executable regular file and answers null when none is
 * found. process_folder_env fills a FolderEnv from the process: home, XDG variables, TMPDIR and
 * the executable's folder.
 */
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "framework/plugins/args.h"
#include "framework/plugins/core.h"
#include "platform/env.h"

namespace tarvix::framework::plugins {
namespace {

// A command over one `path` argument.
template <class Op>
CommandFn on_path(const char* name, Op op) {
  // name is kept as a raw pointer, so it must outlive the command; each call below passes a string
  // literal.
  return [name, op](Invocation call, Reply reply) {
    const auto path = args::text(call.args, "path");
    if (!path) return reply(args::invalid(std::string(name) + " needs a text path"));
    // The helper's return type sets the JSON: a boolean for is_absolute, a string for the others.
    reply(CommandResult::success(op(*path)));
  };
}

bool is_executable_file(const std::string& path) {
  std::error_code error;
  // is_regular_file excludes directories that carry an execute bit; on any filesystem error it
  // returns false, so missing entries are skipped without throwing.
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

std::string working_dir() {
  std::error_code error;
  auto cwd = std::filesystem::current_path(error);
  // If the working directory cannot be read, for example because it was removed, resolve uses "/"
  // as its anchor.
  return error ? std::string("/") : cwd.string();
}

}  // namespace

paths::FolderEnv process_folder_env(std::string_view identifier) {
  paths::FolderEnv env;
  // When no home directory is found, env.home keeps its default value.
  if (auto home = platform::home_dir()) env.home = home->string();
  env.identifier = identifier;
  env.xdg_config_home = platform::get_env("XDG_CONFIG_HOME");
  env.xdg_data_home = platform::get_env("XDG_DATA_HOME");
  env.xdg_cache_home = platform::get_env("XDG_CACHE_HOME");
  env.xdg_runtime_dir = platform::get_env("XDG_RUNTIME_DIR");
  env.tmpdir = platform::get_env("TMPDIR");
  if (auto dir = platform::executable_dir()) env.executable_dir = dir->string();
  return env;
}

// env is called inside resolve_directory on every request, so it reflects the environment at call
// time.
Plugin path(std::function<paths::FolderEnv()> env) {
  Plugin p{"path", {}, {}};
  p.commands["join"] = [](Invocation call, Reply reply) {
    const auto parts = args::texts(call.args, "paths");
    if (!parts) return reply(args::invalid("join needs paths, a list of texts"));
    reply(CommandResult::success(paths::join(*parts)));
  };
  p.commands["resolve"] = [](Invocation call, Reply reply) {
    const auto parts = args::texts(call.args, "paths");
    if (!parts) return reply(args::invalid("resolve needs paths, a list of texts"));
    reply(CommandResult::success(paths::resolve(*parts, working_dir())));
  };
  p.commands["normalize"] =
      on_path("normalize", [](const std::string& s) { return paths::normalize(s); });
  p.commands["dirname"] =
      on_path("dirname", [](const std::string& s) { return paths::dirname(s); });
  p.commands["extname"] =
      on_path("extname", [](const std::string& s) { return paths::extname(s); });
  p.commands["is_absolute"] =
      on_path("is_absolute", [](const std::string& s) { return paths::is_absolute(s); });
  p.commands["basename"] = [](Invocation call, Reply reply) {
    const auto path = args::text(call.args, "path");
    const auto ext = args::optional_text(call.args, "ext");
    // A falsy ext rejects the call even though the error text only mentions path.
    if (!path || !ext) return reply(args::invalid("basename needs a text path"));
    reply(CommandResult::success(paths::basename(*path, *ext)));
  };
  p.commands["resolve_directory"] = [env](Invocation call, Reply reply) {
    const auto directory = args::text(call.args, "directory");
    const auto path = args::optional_text(call.args, "path");
    if (!directory || !path) {
      return reply(args::invalid("resolve_directory needs a folder name and an optional path"));
    }
    const auto folder = paths::base_folder(*directory, env());
    if (!folder.path) {
      // An unknown folder name is a bad argument; a known name with no location on this system is
      // reported as a failure.
      return reply(
          folder.error == paths::FolderError::kUnknownName
              ? args::invalid("no base folder is called " + *directory)
              : CommandResult::error("failed", "the " + *directory + " folder is not known here"));
    }
    // A relative path stays inside the folder; an absolute one is refused
    // rather than silently replacing it.
    if (paths::is_absolute(*path)) {
      return reply(args::invalid("path must be relative to the folder"));
    }
    // Example: an empty path returns the folder itself; "logs/a.txt" returns the folder joined
    // with "logs/a.txt".
    reply(
        CommandResult::success(path->empty() ? *folder.path : paths::join({*folder.path, *path})));
  };
  p.commands["resolve_program"] = [](Invocation call, Reply reply) {
    const auto name = args::text(call.args, "name");
    // is_program_name rejects names carrying a folder, so the search never starts outside PATH.
    if (!name || !paths::is_program_name(*name)) {
      return reply(args::invalid("resolve_program needs a program name without a folder"));
    }
    const auto found =
        paths::find_program(*name, platform::get_env("PATH").value_or(""), is_executable_file);
    reply(CommandResult::success(found ? nlohmann::json(*found) : nlohmann::json(nullptr)));
  };
  return p;
}

}  // namespace tarvix::framework::plugins
