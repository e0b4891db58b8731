/*
 * Builds the "app" plug-in. Its info commands answer values fixed when the plug-in is built, and
 * its listener commands pass through to the EventHub carried by each invocation, keyed by the
 * calling window.
 */
#include "framework/event_hub.h"
#include "framework/plugins/args.h"
#include "framework/plugins/core.h"

namespace tarvix::framework::plugins {

Plugin app(const AppConfig& config) {
  Plugin p{"app", {}, {}};
  const std::pair<const char*, std::string> info[] = {{"version", config.version},
                                                      {"name", config.product_name},
                                                      {"identifier", config.identifier},
                                                      {"framework_version", kFrameworkVersion}};
  for (const auto& [command, value] : info) {
    // `value` is captured by copy, so the replies do not depend on `config` outliving the plug-in.
    p.commands[command] = [value](Invocation, Reply reply) {
      reply(CommandResult::success(value));
    };
  }
  // The program is not installed by a package this build knows of.
  p.commands["installer_kind"] = [](Invocation, Reply reply) { reply(CommandResult::success()); };
  // The framework shows one window.
  p.commands["supports_multiple_windows"] = [](Invocation, Reply reply) {
    reply(CommandResult::success(false));
  };
  // Application events reach the page like other events, under their name.
  p.commands["register_listener"] = [](Invocation call, Reply reply) {
    const auto event = args::text(call.args, "event");
    // Names are checked against is_event_name before anything is stored, so an empty or oddly
    // spelt event is refused.
    if (!event || !is_event_name(*event)) {
      return reply(args::invalid("register_listener needs an event name"));
    }
    // The page gets the listener id back and passes it to remove_listener later.
    reply(CommandResult::success(call.events->listen(*event, call.window)));
  };
  p.commands["remove_listener"] = [](Invocation call, Reply reply) {
    const auto event = args::text(call.args, "event");
    // The id must be an unsigned JSON integer; a negative number or a string fails here.
    const auto id = args::id(call.args, "id");
    if (!event || !id) return reply(args::invalid("remove_listener needs an event and an id"));
    // The result of unlisten is not used, so the reply is a success even when the id was not
    // listening to that event.
    call.events->unlisten(*event, *id);
    reply(CommandResult::success());
  };
  return p;
}

}  // namespace tarvix::framework::plugins
