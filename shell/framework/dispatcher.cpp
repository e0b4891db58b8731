/*
 * Parses one bridge message, checks it against the window's capability and calls the matching
 * handler. Every refusal and every exception is turned into an error reply. encode_reply turns a
 * result into the JSON text the page script reads.
 */
#include "framework/dispatcher.h"

#include <exception>

namespace tarvix::framework {

void Dispatcher::dispatch(std::string_view message, const AppHandle& app, NativeUi* native,
                          Reply reply) const {
  // Without exceptions, bad JSON parses to a discarded value. That value is not an object, so it
  // gets the invalid_args reply.
  auto call = nlohmann::json::parse(message, nullptr, /*allow_exceptions=*/false);
  if (!call.is_object() || !call.contains("command") || !call["command"].is_string()) {
    reply(CommandResult::error("invalid_args", "a call needs a command name"));
    return;
  }
  const std::string command = call["command"];
  nlohmann::json args = call.value("args", nlohmann::json::object());
  // A null args counts as none, so {"command":"x","args":null} reaches the handler with {}.
  if (args.is_null()) args = nlohmann::json::object();
  if (!args.is_object()) {
    reply(
        CommandResult::error("invalid_args", "the arguments of " + command + " must be an object"));
    return;
  }

  const auto exists = [this](std::string_view name) { return commands_.contains(name); };
  switch (check_call(capability_, exists, command, args)) {
    case Verdict::kUnknownCommand:
      reply(CommandResult::error("unknown_command", "command " + command + " not found"));
      return;
    case Verdict::kNotPermitted:
      reply(CommandResult::error("not_permitted", command + " not allowed"));
      return;
    case Verdict::kAllowed:
      break;
  }

  // Handlers run inside C callbacks of the webview: nothing may escape.
  try {
    // Reached only on kAllowed. The handler receives the reply and settles it itself, possibly
    // later.
    commands_.find(command)->second(Invocation{command, std::move(args), app, native,
                                               capability_.window, handles_.get(), events_.get()},
                                    reply);
  } catch (const std::exception& e) {
    reply(CommandResult::error("failed", e.what()));
  } catch (...) {
    reply(CommandResult::error("failed", command + " failed"));
  }
}

std::string encode_reply(const CommandResult& result) {
  nlohmann::json out;
  if (result.ok) {
    out = {{"ok", true}, {"value", result.value}};
  } else {
    out = {{"ok", false}, {"code", result.code}, {"message", result.message}};
  }
  // The replace handler substitutes invalid UTF-8 in strings instead of throwing on it.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tarvix::framework
