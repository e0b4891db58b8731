#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::framework {

// One granted command, optionally narrowed by a scope over its arguments.
struct Permission {
  std::string command;
  // Nothing: any arguments. Otherwise the call is permitted only when this
  // answers true for its arguments.
  std::function<bool(const nlohmann::json& args)> scope;
};

// What one window may call. Anything not listed is refused.
struct Capability {
  std::string window;  // the window label it applies to
  std::vector<Permission> permissions;
};

enum class Verdict { kAllowed, kNotPermitted, kUnknownCommand };

// Decides a call before any handler runs: a command nobody registered is
// unknown; a registered one must be granted (scope included).
[[nodiscard]] Verdict check_call(const Capability& capability,
                                 const std::function<bool(std::string_view)>& exists,
                                 std::string_view command, const nlohmann::json& args);

}  // namespace tarvix::framework
