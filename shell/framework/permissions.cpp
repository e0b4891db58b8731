/*
 * Checks that the command exists first, then scans the grants; the first grant for the command
 * with no scope, or whose scope accepts the arguments, allows the call.
 */
#include "framework/permissions.h"

namespace tarvix::framework {

Verdict check_call(const Capability& capability,
                   const std::function<bool(std::string_view)>& exists, std::string_view command,
                   const nlohmann::json& args) {
  if (!exists(command)) return Verdict::kUnknownCommand;
  for (const auto& p : capability.permissions) {
    if (p.command != command) continue;
    if (!p.scope || p.scope(args)) return Verdict::kAllowed;
  }
  return Verdict::kNotPermitted;
}

}  // namespace tarvix::framework
