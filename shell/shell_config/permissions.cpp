/*
 * Lists every command the main window's UI may call, as one capability named "main". Most commands
 * are pushed with a null check; the opener's open_url and the three credential-store commands
 * instead carry a predicate that inspects the call's JSON arguments and must return true.
 */
#include <initializer_list>

#include "framework/plugins/opener.h"
#include "platform/credential_store.h"
#include "shell_config/shell_config.h"

namespace tarvix::shell_config {

framework::Capability main_capability() {
  framework::Capability c{"main", {}};
  // allow captures c by reference, so each call appends to the same permission list in the order
  // given.
  const auto allow = [&c](std::initializer_list<const char*> commands) {
    // Each command named here gets a null check, unlike the entries below that carry a predicate.
    for (const char* command : commands) c.permissions.push_back({command, nullptr});
  };

  // Application information and events.
  allow({"plugin:app|version", "plugin:app|name", "plugin:app|identifier",
         "plugin:app|framework_version", "plugin:app|installer_kind",
         "plugin:app|register_listener", "plugin:app|remove_listener",
         "plugin:app|supports_multiple_windows", "plugin:event|listen", "plugin:event|unlisten",
         "plugin:event|emit", "plugin:event|emit_to"});
  // Window: read-only queries and toggling maximise.
  allow({"plugin:window|inner_size",
         "plugin:window|outer_size",
         "plugin:window|inner_position",
         "plugin:window|outer_position",
         "plugin:window|current_monitor",
         "plugin:window|primary_monitor",
         "plugin:window|monitor_from_point",
         "plugin:window|available_monitors",
         "plugin:window|scale_factor",
         "plugin:window|cursor_position",
         "plugin:window|is_focused",
         "plugin:window|is_maximized",
         "plugin:window|is_minimized",
         "plugin:window|is_fullscreen",
         "plugin:window|is_visible",
         "plugin:window|is_decorated",
         "plugin:window|is_resizable",
         "plugin:window|is_closable",
         "plugin:window|is_always_on_top",
         "plugin:window|is_enabled",
         "plugin:window|title",
         "plugin:window|theme",
         "plugin:window|toggle_maximize"});
  // Webview, paths and resource handles.
  allow({"plugin:webview|get_all_webviews", "plugin:webview|webview_position",
         "plugin:webview|webview_size", "plugin:webview|toggle_devtools", "plugin:path|join",
         "plugin:path|dirname", "plugin:path|extname", "plugin:path|basename",
         "plugin:path|normalize", "plugin:path|resolve", "plugin:path|is_absolute",
         "plugin:path|resolve_directory", "plugin:path|resolve_program", "plugin:resources|close"});
  // Native dialogs: pickers and the message box behind alert and confirm; no save dialog.
  allow({"plugin:dialog|open", "plugin:dialog|message", "plugin:dialog|confirm"});
  // Opener: only web, mail and telephone addresses.
  c.permissions.push_back({"plugin:opener|open_url", [](const nlohmann::json& args) {
                             // A missing url, or one that is not a JSON string, refuses the call
                             // before is_openable_url is reached.
                             const auto url = args.find("url");
                             return url != args.end() && url->is_string() &&
                                    framework::plugins::is_openable_url(url->get<std::string>());
                           }});
  // reveal_item_in_dir gets no predicate, unlike open_url just above.
  allow({"plugin:opener|reveal_item_in_dir"});
  // Self-update.
  allow({"plugin:updater|check", "plugin:updater|download", "plugin:updater|install",
         "plugin:updater|download_and_install"});
  // The session entry, and nothing else, of the credential store.
  for (const char* command :
       {"plugin:credentials|get", "plugin:credentials|set", "plugin:credentials|remove"}) {
    // Each of the three commands gets its own copy of the same predicate.
    c.permissions.push_back({command, [](const nlohmann::json& args) {
                               const auto key = args.find("key");
                               // Comparing the JSON value with the key text is false for a
                               // non-string key, so only a string equal to kSessionCredentialKey
                               // passes.
                               return key != args.end() && *key == platform::kSessionCredentialKey;
                             }});
  }
  // restart_app is the program's own command, not a plug-in's, so its name has no plugin: prefix.
  allow({"restart_app"});
  return c;
}

}  // namespace tarvix::shell_config
