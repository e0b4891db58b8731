/*
 * Builds the "dialog" plug-in. Its page script routes the page's alert and confirm through the
 * message and confirm commands. Each handler first needs the native UI, then reads text arguments
 * in which absent or null counts as empty. It then starts the NativeUi dialog and replies from
 * that dialog's `done` callback, which runs later on the main thread.
 */
#include "framework/plugins/dialog.h"

#include <string>

#include "framework/native_ui.h"

namespace tarvix::framework::plugins {
namespace {

// alert does not wait and swallows failures. confirm returns a promise that resolves true only for
// an exact true reply and false when the call fails; an undefined message is sent as "".
constexpr char kPageScript[] = R"JS((() => {
  const text = (m) => (m === undefined ? '' : String(m));
  window.alert = (message) => {
    window.__TARVIX__.invoke('plugin:dialog|message', { message: text(message) }).catch(() => {});
  };
  window.confirm = (message) =>
    window.__TARVIX__.invoke('plugin:dialog|confirm', { message: text(message) }).then((ok) => ok === true, () => false);
})();)JS";

// An absent or null argument gives "", and a non-string gives nothing, so only a wrongly typed
// argument fails the call.
std::optional<std::string> text_arg(const nlohmann::json& args, const char* key) {
  const auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::string();
  if (!it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Dialogs need the window; a call before it exists fails plainly.
CommandResult no_window() { return CommandResult::error("failed", "the window is not ready"); }

CommandResult bad_args(const char* why) { return CommandResult::error("invalid_args", why); }

nlohmann::json path_or_null(const std::optional<std::string>& path) {
  return path ? nlohmann::json(*path) : nlohmann::json(nullptr);
}

}  // namespace

Plugin dialog() {
  Plugin p{"dialog", kPageScript, {}};
  p.commands["message"] = [](Invocation call, Reply reply) {
    // The window is checked before the arguments, so a call made before the window exists reports
    // that even when its arguments are bad.
    if (!call.native) return reply(no_window());
    const auto message = text_arg(call.args, "message");
    const auto title = text_arg(call.args, "title");
    // A missing title is accepted and shown as empty; only a non-string title or message is
    // refused.
    if (!message || !title) return reply(bad_args("message needs a text message"));
    call.native->message(*title, *message, [reply] { reply(CommandResult::success()); });
  };
  p.commands["confirm"] = [](Invocation call, Reply reply) {
    if (!call.native) return reply(no_window());
    const auto message = text_arg(call.args, "message");
    const auto title = text_arg(call.args, "title");
    if (!message || !title) return reply(bad_args("confirm needs a text message"));
    call.native->confirm(*title, *message, [reply](bool ok) { reply(CommandResult::success(ok)); });
  };
  p.commands["open"] = [](Invocation call, Reply reply) {
    if (!call.native) return reply(no_window());
    const auto title = text_arg(call.args, "title");
    const auto default_path = text_arg(call.args, "defaultPath");
    // `directory` defaults to false when absent, but a present null is not a boolean and is
    // refused.
    const auto directory = call.args.value("directory", nlohmann::json(false));
    if (!title || !default_path || !directory.is_boolean()) {
      return reply(bad_args("open needs a title, a default path or null, and directory"));
    }
    std::optional<std::string> start;
    // An empty or null default path both mean no starting location is passed to the picker.
    if (!default_path->empty()) start = *default_path;
    call.native->pick(*title, start, directory.get<bool>(),
                      [reply](std::optional<std::string> chosen) {
                        // A cancelled picker reaches the page as JSON null.
                        reply(CommandResult::success(path_or_null(chosen)));
                      });
  };
  // Registered so that the capability, not a missing handler, is what refuses it.
  p.commands["save"] = [](Invocation call, Reply reply) {
    if (!call.native) return reply(no_window());
    const auto title = text_arg(call.args, "title");
    const auto default_path = text_arg(call.args, "defaultPath");
    if (!title || !default_path) return reply(bad_args("save needs a title"));
    std::optional<std::string> start;
    // As in "open", an empty default path leaves the save picker without a starting location.
    if (!default_path->empty()) start = *default_path;
    call.native->pick_save(*title, start, [reply](std::optional<std::string> chosen) {
      // A chosen path is sent as text, and a cancelled save as JSON null.
      reply(CommandResult::success(path_or_null(chosen)));
    });
  };
  return p;
}

}  // namespace tarvix::framework::plugins
