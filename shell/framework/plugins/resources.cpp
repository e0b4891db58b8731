/*
 * One command, close, reads a numeric rid and refuses values beyond 32 bits before narrowing it to
 * HandleTable::Id. It fails when the handle table reports no such open handle.
 */
#include "framework/handle_table.h"
#include "framework/plugins/args.h"
#include "framework/plugins/core.h"

namespace tarvix::framework::plugins {

Plugin resources() {
  Plugin p{"resources", {}, {}};
  p.commands["close"] = [](Invocation call, Reply reply) {
    const auto rid = args::id(call.args, "rid");
    if (!rid || *rid > UINT32_MAX) return reply(args::invalid("close needs a handle number rid"));
    if (!call.handles->close(static_cast<HandleTable::Id>(*rid))) {
      return reply(
          CommandResult::error("failed", "no handle " + std::to_string(*rid) + " is open"));
    }
    reply(CommandResult::success());
  };
  return p;
}

}  // namespace tarvix::framework::plugins
