// The reference for the start-up benchmark: the least a WebKitGTK program
// needs to show the same page: a 1280 × 800 window, a custom scheme serving
// the UI folder from disk, a message handler answering the page, and the
// benchmark's script injected at document end.
//
//   startup_bench_reference <ui folder>   (BENCH_SCRIPT names the script)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/media_type.h"

namespace {

// Set once from argv[1] before the event loop starts, and read by serve for every request.
std::string folder;

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened yields nothing to copy, so the result is an empty string rather
  // than an error.
  text << in.rdbuf();
  return text.str();
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  // Requests for the root are served as index.html; any other path is joined to the folder as
  // given, so /app.js becomes <folder>/app.js.
  if (path.empty() || path == "/") path = "/index.html";
  const std::string body = read_all(folder + path);
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  // The content type is chosen from the path; it is copied into a string because c_str needs null
  // termination.
  webkit_uri_scheme_response_set_content_type(
      response, std::string(tarvix::framework::media_type_for(path)).c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The three references created here are released once the response has been handed to the
  // request.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer) {
  // Every message gets the same answer; the injected invoke parses it and resolves with its value
  // field, which is null.
  JSCValue* answer =
      jsc_value_new_string(jsc_value_get_context(value), R"({"ok":true,"value":null})");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  // TRUE tells WebKit the reply has been handled.
  return TRUE;
}

void add_script(WebKitUserContentManager* content, const std::string& source,
                WebKitUserScriptInjectionTime when) {
  // The script runs in the top frame only, with no allow or block URL lists.
  WebKitUserScript* script = webkit_user_script_new(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, when, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

int main(int argc, char** argv) {
  // Anything but exactly one argument, the UI folder, exits with status 2.
  if (argc != 2) return 2;
  folder = argv[1];
  gtk_init(nullptr, nullptr);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bench", serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bench");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench");

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Injected at document start so window.__TARVIX__.invoke exists before any page script runs; it
  // posts {command, args} as JSON to the bench handler.
  add_script(content,
             "window.__TARVIX__ = { invoke: (command, args) => "
             "window.webkit.messageHandlers.bench.postMessage(JSON.stringify({ command, args }))"
             ".then((t) => JSON.parse(t).value) };",
             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  // Without BENCH_SCRIPT only the invoke shim is injected.
  if (const char* script = std::getenv("BENCH_SCRIPT")) {
    add_script(content, read_all(script), WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);
  }
  // The ::bench detail limits the signal to messages for the handler registered below.
  g_signal_connect(content, "script-message-with-reply-received::bench", G_CALLBACK(on_message),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bench", nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Reference");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  // The view now holds the content manager, so this reference can be dropped.
  g_object_unref(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
