/*
 * Registers the event commands on top of the caller's event hub: listen and unlisten add and
 * remove this window's listeners, while emit and emit_to push a payload to listeners. Every event
 * name passes is_event_name before the hub sees it. Delivery asks the hub for targets, keeps only
 * those in the calling window, and only when a native side exists. For each kept target it sends
 * one JSON message carrying the event, that target's listeners and the payload through the native
 * side's deliver_event.
 */
#include "framework/event_hub.h"
#include "framework/native_ui.h"
#include "framework/plugins/args.h"
#include "framework/plugins/core.h"

namespace tarvix::framework::plugins {
namespace {

// Sends `event` to the listeners of the calling window (the only window this
// framework shows); `target` narrows the windows considered.
void deliver(const Invocation& call, const std::string& event,
             const std::optional<std::string>& target) {
  // A missing payload is sent as JSON null rather than refused.
  const auto payload = call.args.value("payload", nlohmann::json(nullptr));
  for (const auto& to : call.events->targets(event, target)) {
    // With no native side nothing is sent, yet emit and emit_to still reply success.
    if (to.window != call.window || !call.native) continue;
    const nlohmann::json message = {
        {"event", event}, {"listeners", to.listeners}, {"payload", payload}};
    // The replace handler turns invalid UTF-8 in strings into U+FFFD instead of throwing from
    // dump.
    call.native->deliver_event(
        message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
}

std::optional<std::string> event_arg(const nlohmann::json& a) {
  auto event = args::text(a, "event");
  // A present but malformed name is treated like a missing one, so each command refuses both with
  // invalid arguments.
  if (event && !is_event_name(*event)) return std::nullopt;
  return event;
}

}  // namespace

Plugin event() {
  Plugin p{"event", {}, {}};
  p.commands["listen"] = [](Invocation call, Reply reply) {
    const auto event = event_arg(call.args);
    if (!event) return reply(args::invalid("listen needs an event name"));
    // The reply carries whatever the hub's listen returns for this window.
    reply(CommandResult::success(call.events->listen(*event, call.window)));
  };
  p.commands["unlisten"] = [](Invocation call, Reply reply) {
    const auto event = event_arg(call.args);
    const auto id = args::id(call.args, "id");
    if (!event || !id) return reply(args::invalid("unlisten needs an event name and an id"));
    call.events->unlisten(*event, *id);
    reply(CommandResult::success());
  };
  p.commands["emit"] = [](Invocation call, Reply reply) {
    const auto event = event_arg(call.args);
    if (!event) return reply(args::invalid("emit needs an event name"));
    deliver(call, *event, std::nullopt);
    reply(CommandResult::success());
  };
  p.commands["emit_to"] = [](Invocation call, Reply reply) {
    const auto event = event_arg(call.args);
    const auto target = args::text(call.args, "target");
    if (!event || !target) return reply(args::invalid("emit_to needs a target and an event name"));
    deliver(call, *event, *target);
    reply(CommandResult::success());
  };
  return p;
}

}  // namespace tarvix::framework::plugins
