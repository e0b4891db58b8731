/*
 * Runs the shell on WebKitGTK. create_app opens the display and builds a WebKitApp, whose run_loop
 * registers the tarvix scheme, lets on_ready create the window and run setup, then spins gtk_main
 * until quit is called. Bridge messages from the page reach on_message, which hands them to the
 * dispatcher and returns results through a PendingReply on the main thread. Pages and assets are
 * served by on_scheme_request. After the loop ends, end_process either exits or replaces the
 * process with a fresh copy of the same executable.
 */
#include <dirent.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "framework/asset_key.h"
#include "framework/backend.h"
#include "framework/bridge_script.h"
#include "framework/dispatcher.h"
#include "framework/media_type.h"
#include "framework/webkitgtk/main_thread.h"
#include "framework/webkitgtk/native_ui.h"
#include "platform/stderr.h"

namespace tarvix::framework {
namespace {

constexpr char kScheme[] = "tarvix";
// on_scheme_request answers only the host localhost, and trusted_page accepts pages under this
// origin followed by a slash.
constexpr char kOrigin[] = "tarvix://localhost";

// One pending bridge call's way back to the page. The WebKit objects are
// handed to the main thread on the first reply; later replies are ignored.
class PendingReply {
 public:
  // Both objects get their own reference so they outlive the signal handler that supplied them;
  // release drops each exactly once.
  PendingReply(JSCContext* context, WebKitScriptMessageReply* reply)
      : context_(JSC_CONTEXT(g_object_ref(context))),
        reply_(webkit_script_message_reply_ref(reply)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    // A reply dropped without an answer still releases the references here; the shared flag makes
    // the destructor and answer exclusive.
    if (!answered_.exchange(true)) release(context_, reply_);
  }

  void answer(const CommandResult& result) {
    // The first caller wins, even across threads; later answers are ignored.
    if (answered_.exchange(true)) return;
    // The references taken in the constructor pass to this task, which hands the text to the page
    // and releases them on the main thread.
    gtk::post_to_main([context = context_, reply = reply_, text = encode_reply(result)] {
      JSCValue* value = jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
      release(context, reply);
    });
  }

 private:
  static void release(JSCContext* context, WebKitScriptMessageReply* reply) {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }

  JSCContext* context_;
  WebKitScriptMessageReply* reply_;
  std::atomic<bool> answered_{false};
};

#ifdef TARVIX_TEST_AUTOMATION
std::optional<std::string> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
#endif

class WebKitApp final : public App {
 public:
  // dispatcher_ reads parts_ after the move, which relies on parts_ being declared before
  // dispatcher_.
  explicit WebKitApp(AppParts parts)
      : parts_(std::move(parts)),
        dispatcher_(parts_.config.capability, std::move(parts_.commands)) {
    auto ops = std::make_shared<AppHandle::Ops>();
    // exit and restart only post work, so quit and gtk_main_quit always run on the main thread.
    ops->exit = [this](int code) { gtk::post_to_main([this, code] { quit(code, false); }); };
    ops->restart = [this] { gtk::post_to_main([this] { quit(0, true); }); };
    handle_ = AppHandle(std::move(ops));
  }

  ResourceTable& resources() override { return resources_; }
  [[nodiscard]] AppHandle handle() const override { return handle_; }

  Exit run_loop() override {
    register_scheme();
    // on_ready runs once the main loop is running, after the scheme is registered.
    g_idle_add(on_ready, this);
    // A polite request to end (a terminal's Ctrl+C, a session logout) leaves
    // like closing the window, so the exit clean-up still stops the host.
    const guint on_int = g_unix_signal_add(SIGINT, on_terminate, this);
    const guint on_term = g_unix_signal_add(SIGTERM, on_terminate, this);
    gtk_main();
    g_source_remove(on_int);
    g_source_remove(on_term);
    // The exit clean-up: the window goes first, then the resource table
    // (which stops the host).
    if (window_) gtk_widget_destroy(window_);
    window_ = nullptr;
    view_ = nullptr;
    resources_.clear();
    return exit_;
  }

 private:
  void register_scheme() {
    WebKitWebContext* context = webkit_web_context_get_default();
    // The handler receives this without a destroy notify, so the app must outlive the default
    // context.
    webkit_web_context_register_uri_scheme(context, kScheme, on_scheme_request, this, nullptr);
    // A secure, CORS-enabled origin: its pages may fetch the loopback services
    // (which allow the origin tarvix://localhost) without mixed-content blocks.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  }

  static gboolean on_ready(gpointer data) {
    auto* self = static_cast<WebKitApp*>(data);
    for (const auto& window : self->parts_.config.windows) {
      // create_window ignores every call after the first, so only the first window marked
      // create_at_start appears.
      if (window.create_at_start) self->create_window(window);
    }
    self->parts_.assets->setup();
    if (self->parts_.setup) {
      if (auto error = self->parts_.setup(*self)) {
        platform::write_stderr_line("Failed to setup app: " + *error);
        // _Exit ends the process at once, skipping destructors, the exit clean-up and atexit
        // handlers.
        std::_Exit(EXIT_FAILURE);
      }
    }
    return G_SOURCE_REMOVE;
  }

  void create_window(const WindowConfig& config) {
    if (window_) return;  // one window: the first one configured is the main window
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_role(GTK_WINDOW(window_), config.label.c_str());
    gtk_window_set_title(GTK_WINDOW(window_), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), config.width, config.height);
    gtk_window_set_resizable(GTK_WINDOW(window_), config.resizable);
    gtk_window_set_decorated(GTK_WINDOW(window_), config.decorated);
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    for (const auto& script : parts_.page_scripts) {
      // Page scripts run in the main world of the top frame, before the page's own scripts.
      add_script(content, script, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
    }
    add_test_script(content);
    // The bridge script runs in kBridgeWorld, the same world the reply handler is registered for
    // below, apart from the page's scripts.
    WebKitUserScript* channel = webkit_user_script_new_for_world(
        std::string(bridge_channel_script()).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, channel);
    webkit_user_script_unref(channel);
    g_signal_connect(content, "script-message-with-reply-received::tarvix", G_CALLBACK(on_message),
                     this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeChannel,
                                                                           kBridgeWorld);

    // The view uses the default context, where the tarvix scheme was registered.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                         webkit_web_context_get_default(), "user-content-manager",
                                         content, nullptr));
    // The view keeps the content manager; only the local reference is dropped.
    g_object_unref(content);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

    // native_ exists before the first load, so bridge calls from the page find it.
    native_ = gtk::make_native_ui(GTK_WINDOW(window_), view_);
    const std::string url = parts_.config.dev_url.empty()
                                ? std::string(kOrigin) + "/" + config.entry
                                : parts_.config.dev_url;
    webkit_web_view_load_uri(view_, url.c_str());
    if (config.visible) gtk_widget_show_all(window_);
    if (config.focused) gtk_window_present(GTK_WINDOW(window_));
  }

  static void add_script(WebKitUserContentManager* content, const std::string& source,
                         WebKitUserScriptInjectionTime when) {
    WebKitUserScript* script = webkit_user_script_new(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, when, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }

  // Test builds run the script named by TARVIX_TEST_SCRIPT in every page, once
  // it has loaded; it reports to the test over loopback HTTP.
  static void add_test_script([[maybe_unused]] WebKitUserContentManager* content) {
#ifdef TARVIX_TEST_AUTOMATION
    const char* path = std::getenv("TARVIX_TEST_SCRIPT");
    if (!path) return;
    if (auto source = read_file(path)) {
      add_script(content, *source, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);
    } else {
      platform::write_stderr_line(std::string("test script not readable: ") + path);
    }
#endif
  }

  // Only the app's own pages may call native commands.
  [[nodiscard]] bool trusted_page() const {
    // Before the window exists, or after run_loop has cleared view_, no page qualifies.
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    if (!uri) return false;
    const std::string_view page(uri);
    if (page.starts_with(std::string(kOrigin) + "/")) return true;
    const std::string& dev = parts_.config.dev_url;
    return !dev.empty() && (page == dev || page.starts_with(dev.ends_with('/') ? dev : dev + "/"));
  }

  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer data) {
    auto* self = static_cast<WebKitApp*>(data);
    // The pending reply is made first so every refusal below answers through it.
    auto pending = std::make_shared<PendingReply>(jsc_value_get_context(value), reply);
    Reply answer = [pending](CommandResult result) { pending->answer(result); };
    if (!self->trusted_page()) {
      answer(CommandResult::error("not_permitted", "this page may not call the shell"));
      // TRUE tells WebKit the message is handled and that the reply is given through reply.
      return TRUE;
    }
    if (!jsc_value_is_string(value)) {
      answer(CommandResult::error("invalid_args", "a call must be JSON text"));
      return TRUE;
    }
    gchar* text = jsc_value_to_string(value);
    const std::string message(text);
    g_free(text);
    // answer moves into the dispatcher, which may call it later; PendingReply keeps the WebKit
    // objects alive until then.
    self->dispatcher_.dispatch(message, self->handle_, self->native_.get(), std::move(answer));
    return TRUE;
  }

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<WebKitApp*>(data);
    std::optional<std::string> bytes;
    std::string_view type = "text/plain";
    GUri* uri =
        g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED_PATH, nullptr);
    // Unparsable addresses, other hosts and paths asset_key_for rejects all end as 404.
    if (uri && g_strcmp0(g_uri_get_host(uri), "localhost") == 0) {
      if (auto key = asset_key_for(g_uri_get_path(uri))) {
        bytes = self->parts_.assets->get(*key);
        type = media_type_for(*key);
      }
    }
    if (uri) g_uri_unref(uri);

    const bool found = bytes.has_value();
    // A missing asset is answered with the text "not found" as text/plain under status 404.
    if (!found) bytes = "not found";
    GBytes* body = g_bytes_new(bytes->data(), bytes->size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes->size()));
    webkit_uri_scheme_response_set_status(response, found ? 200 : 404, nullptr);
    webkit_uri_scheme_response_set_content_type(response,
                                                std::string(found ? type : "text/plain").c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The request now holds the response; the local references are dropped.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(body);
  }

  // A file dropped onto the window would otherwise replace the UI with it.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer) {
    // Other decision types return FALSE so WebKit applies its default.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Every file: navigation is ignored, whatever triggered it.
    if (uri && g_str_has_prefix(uri, "file:")) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }

  // A new page starts without listeners; the old page's are gone with it.
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* self = static_cast<WebKitApp*>(data);
    // Listeners are dropped for the capability's window label.
    self->dispatcher_.events().forget_window(self->parts_.config.capability.window);
  }

  static gboolean on_terminate(gpointer data) {
    static_cast<WebKitApp*>(data)->quit(0, false);
    // G_SOURCE_CONTINUE keeps the handler installed; a repeated signal reaches quit, which ignores
    // it.
    return G_SOURCE_CONTINUE;
  }

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<WebKitApp*>(data)->quit(0, false);
    // TRUE stops GTK from destroying the window here; run_loop destroys it after the loop ends.
    return TRUE;
  }

  void quit(int code, bool restart) {
    // The first request sets the exit: exit(3) followed by restart ends with code 3 and no
    // restart.
    if (quitting_) return;
    quitting_ = true;
    exit_ = {code, restart};
    gtk_main_quit();
  }

  // Declaration order matters: the constructor builds dispatcher_ from parts_, which must already
  // be initialized.
  AppParts parts_;
  Dispatcher dispatcher_;
  ResourceTable resources_;
  AppHandle handle_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<NativeUi> native_;
  Exit exit_;
  bool quitting_ = false;
};

void close_on_exec_from(int first) {
  // The descriptors are only marked close-on-exec, so they keep working until execv; if
  // close_range fails, /proc/self/fd is walked instead.
  if (::close_range(static_cast<unsigned>(first), ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  DIR* fds = ::opendir("/proc/self/fd");
  if (!fds) return;
  // The directory's own descriptor is skipped because closedir releases it.
  const int own = ::dirfd(fds);
  while (const dirent* entry = ::readdir(fds)) {
    // "." and ".." parse as 0, below first, so they are skipped.
    const int fd = std::atoi(entry->d_name);
    if (fd >= first && fd != own) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  ::closedir(fds);
}

// The webview's helper processes belong to this image; once it is replaced
// nothing would reap them. The host is already stopped by the clean-up.
void end_children() {
  std::vector<pid_t> children;
  if (DIR* tasks = ::opendir("/proc/self/task")) {
    while (const dirent* task = ::readdir(tasks)) {
      if (task->d_name[0] == '.') continue;
      // Each thread's children file lists the processes that thread started.
      std::ifstream list(std::string("/proc/self/task/") + task->d_name + "/children");
      for (pid_t pid; list >> pid;) children.push_back(pid);
    }
    ::closedir(tasks);
  }
  // All children are killed before any wait, then each is reaped so none stays a zombie.
  for (const pid_t pid : children) ::kill(pid, SIGKILL);
  for (const pid_t pid : children) ::waitpid(pid, nullptr, 0);
}

}  // namespace

void end_process(App::Exit exit) {
  // Both execv and _Exit bypass stdio's own flushing, so buffered output is written first.
  std::fflush(nullptr);
  if (exit.restart) {
    char path[PATH_MAX];
    // readlink does not terminate the text; the size minus one leaves room for the terminator.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n > 0) {
      path[n] = '\0';
      // The new image starts clean: no descriptor of this one (display,
      // webview connections) survives, and no signal stays blocked.
      close_on_exec_from(3);
      end_children();
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      // The new image gets only its own path as arguments; the old ones are not passed on.
      char* argv[] = {path, nullptr};
      execv(path, argv);
    }
    // Reached when readlink fails or execv returns.
    platform::write_stderr_line("restart failed: cannot start the program again");
    std::_Exit(EXIT_FAILURE);
  }
  // _Exit skips destructors and atexit handlers; resources were already released by run_loop.
  std::_Exit(exit.code);
}

Result<std::unique_ptr<App>> create_app(AppParts parts) {
  if (!gtk_init_check(nullptr, nullptr)) {
    return Result<std::unique_ptr<App>>::failure("cannot open the display");
  }
  std::unique_ptr<App> app = std::make_unique<WebKitApp>(std::move(parts));
  // Result's implicit constructor wraps the pointer as the success value.
  return app;
}

}  // namespace tarvix::framework
