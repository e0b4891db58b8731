/*
 * Implements NativeUi with GTK and WebKitGTK for one main window and its webview. Dialogs never
 * block: show_box and show_chooser attach the caller's callback to the dialog object, and the
 * response handlers move it out, destroy the dialog and only then call it. Rectangles, positions
 * and sizes are returned in physical pixels, multiplied by the GDK scale factor of their window,
 * view or monitor. reveal runs over the session D-Bus and falls back to xdg-open on the folder.
 */
#include "framework/webkitgtk/native_ui.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "framework/bridge_script.h"

namespace tarvix::framework::gtk {
namespace {

// Keeps a std::function alive for as long as the GObject it is attached to.
template <class Fn>
Fn* attach(gpointer object, Fn fn) {
  // Ownership passes to the object: its data destructor deletes the function when the object is
  // finalized or another value is set under the same key, so the returned pointer is valid only
  // that long.
  auto owned = std::make_unique<Fn>(std::move(fn));
  Fn* raw = owned.get();
  g_object_set_data_full(G_OBJECT(object), "tarvix-callback", owned.release(),
                         [](gpointer p) { std::unique_ptr<Fn>(static_cast<Fn*>(p)).reset(); });
  return raw;
}

using OnResponse = std::function<void(int)>;

void on_dialog_response(GtkDialog* dialog, int response, gpointer data) {
  // Moved out first, because destroying the dialog frees the attached function that data points
  // at.
  auto done = std::move(*static_cast<OnResponse*>(data));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (done) done(response);
}

void show_box(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons,
              const std::string& title, const std::string& text, OnResponse done) {
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
      buttons, "%s", text.c_str());
  // Untitled boxes carry the main window's title, as the user knows it.
  const char* shown = title.empty() && parent ? gtk_window_get_title(parent) : title.c_str();
  // gtk_window_get_title can return null for an untitled parent; the dialog then keeps its default
  // title.
  if (shown) gtk_window_set_title(GTK_WINDOW(dialog), shown);
  auto* fn = attach(dialog, std::move(done));
  g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), fn);
  gtk_widget_show(dialog);
}

using OnChosen = std::function<void(std::optional<std::string>)>;

void on_chooser_response(GtkNativeDialog* dialog, int response, gpointer data) {
  // Moved out before gtk_native_dialog_destroy and the unref, which finalize the chooser and with
  // it the attached callback.
  auto done = std::move(*static_cast<OnChosen*>(data));
  std::optional<std::string> chosen;
  // Any other response, including cancel and closing the chooser, yields an empty optional; so
  // does an accepted choice with no local file name.
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = name;
      g_free(name);
    }
  }
  gtk_native_dialog_destroy(dialog);
  // Drops the reference from gtk_file_chooser_native_new, which frees the chooser.
  g_object_unref(dialog);
  if (done) done(std::move(chosen));
}

void show_chooser(GtkWindow* parent, GtkFileChooserAction action, const std::string& title,
                  const std::optional<std::string>& default_path, OnChosen done) {
  const char* accept = action == GTK_FILE_CHOOSER_ACTION_SAVE ? "_Save" : "_Open";
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(title.c_str(), parent, action, accept, "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  if (default_path && !default_path->empty()) {
    // Saving preselects the whole path as the file to write; open and folder pick treat the path
    // as the folder to start in.
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(chooser), default_path->c_str());
    } else {
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), default_path->c_str());
    }
  }
  auto* fn = attach(chooser, std::move(done));
  g_signal_connect(chooser, "response", G_CALLBACK(on_chooser_response), fn);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// Logical GDK units to physical pixels: {10, 20, 300, 200} at scale 2 becomes {20, 40, 600, 400}.
Rect physical(Rect r, int scale) {
  return {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
}

MonitorInfo describe(GdkMonitor* monitor) {
  MonitorInfo m;
  const int scale = gdk_monitor_get_scale_factor(monitor);
  m.scale_factor = scale;
  if (const char* model = gdk_monitor_get_model(monitor)) m.name = model;
  GdkRectangle r;
  gdk_monitor_get_geometry(monitor, &r);
  m.bounds = physical({r.x, r.y, r.width, r.height}, scale);
  gdk_monitor_get_workarea(monitor, &r);
  m.work_area = physical({r.x, r.y, r.width, r.height}, scale);
  return m;
}

// The desktop's preference when the theme says so; nothing when it does not.
std::optional<std::string> theme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return std::nullopt;
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name,
               nullptr);
  // Dark when the app asks for the dark variant or the theme name has a dark suffix:
  // "Adwaita-dark" and "Adwaita:dark" give dark, "Adwaita" gives light.
  const bool dark = prefer_dark || (name && g_str_has_suffix(name, "-dark")) ||
                    (name && g_str_has_suffix(name, ":dark"));
  g_free(name);
  return std::string(dark ? "dark" : "light");
}

// An argument list, never a shell: the argument cannot become a command.
bool xdg_open(const std::string& what) {
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(what.c_str()), nullptr};
  GError* error = nullptr;
  // G_SPAWN_SEARCH_PATH finds xdg-open through PATH; the child is not waited for, so true means
  // only that it started, not that anything opened.
  const gboolean started =
      g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error);
  if (error) g_error_free(error);
  return started == TRUE;
}

GdkDisplay* display() { return gdk_display_get_default(); }

// Carries a reveal across the two asynchronous D-Bus steps: the file's URI for ShowItems and its
// folder for the xdg-open fallback.
struct RevealRequest {
  std::string uri;
  std::string folder;
};

void on_items_shown(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<RevealRequest> request(static_cast<RevealRequest*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (reply) g_variant_unref(reply);
  // Any D-Bus failure, such as no FileManager1 service or the five-second timeout, falls back to
  // opening the folder.
  if (error) {
    g_error_free(error);
    xdg_open(request->folder);
  }
  g_object_unref(bus);
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<RevealRequest> request(static_cast<RevealRequest*>(data));
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (!bus) {
    if (error) g_error_free(error);
    xdg_open(request->folder);
    return;
  }
  // items points into request->uri, which stays alive because the request travels on to
  // on_items_shown instead of being freed here.
  const gchar* items[] = {request->uri.c_str(), nullptr};
  constexpr int kTimeoutMs = 5000;
  // ShowItems takes a URI list and a startup id; the connection reference from g_bus_get_finish is
  // kept until on_items_shown releases it.
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems",
                         g_variant_new("(^ass)", items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         kTimeoutMs, nullptr, on_items_shown, request.release());
}

class GtkNativeUi final : public NativeUi {
 public:
  GtkNativeUi(GtkWindow* parent, WebKitWebView* view) : parent_(parent), view_(view) {}

  void message(const std::string& title, const std::string& text,
               std::function<void()> done) override {
    if (stand_in()) return done();
    show_box(parent_, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, title, text,
             [done = std::move(done)](int) { done(); });
  }

  void confirm(const std::string& title, const std::string& text,
               std::function<void(bool)> done) override {
    // Only "accept" confirms; "dismiss" or any other value declines.
    if (stand_in()) return done(*stand_in() == "accept");
    show_box(parent_, GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, title, text,
             [done = std::move(done)](int response) { done(response == GTK_RESPONSE_OK); });
  }

  void pick(const std::string& title, const std::optional<std::string>& default_path,
            bool directory, std::function<void(std::optional<std::string>)> done) override {
    // The test path is returned only when TARVIX_TEST_DIALOGS is "accept"; otherwise the pick
    // reads as cancelled.
    if (stand_in()) return done(stand_in_path());
    show_chooser(parent_,
                 directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
                 title, default_path, std::move(done));
  }

  void pick_save(const std::string& title, const std::optional<std::string>& default_path,
                 std::function<void(std::optional<std::string>)> done) override {
    if (stand_in()) return done(stand_in_path());
    show_chooser(parent_, GTK_FILE_CHOOSER_ACTION_SAVE, title, default_path, std::move(done));
  }

  bool open_external(const std::string& url) override { return xdg_open(url); }

  // The file manager's FileManager1 service selects the item in its folder;
  // without one, xdg-open shows the folder.
  bool reveal(const std::string& path) override {
    auto request = std::make_unique<RevealRequest>();
    // The fallback target: "/home/u/a.txt" gives "/home/u", a bare "a.txt" gives ".".
    gchar* folder = g_path_get_dirname(path.c_str());
    request->folder = folder;
    g_free(folder);
    // Requires an absolute path; a relative one yields null, and then only the folder is opened.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return xdg_open(request->folder);
    request->uri = uri;
    g_free(uri);
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_session_bus, request.release());
    // True once the request is queued; whether the file manager showed the item is not reported.
    return true;
  }

  WindowState window_state() override {
    WindowState s;
    GtkWindow* window = parent_;
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    s.scale_factor = scale;
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    // Client size only: 800 by 600 at scale 2 gives 1600 by 1200, with the origin at 0,0 until the
    // GDK window is known.
    s.inner = {0, 0, width * scale, height * scale};
    s.outer = s.inner;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    GdkWindowState flags{};
    // An unrealized window has no GdkWindow; position and frame keep the defaults above and every
    // state flag reads false.
    if (gdk) {
      int x = 0;
      int y = 0;
      gdk_window_get_origin(gdk, &x, &y);
      s.inner.x = x * scale;
      s.inner.y = y * scale;
      GdkRectangle frame;
      gdk_window_get_frame_extents(gdk, &frame);
      s.outer = physical({frame.x, frame.y, frame.width, frame.height}, scale);
      flags = gdk_window_get_state(gdk);
    }
    s.focused = gtk_window_is_active(window) == TRUE;
    s.maximized = gtk_window_is_maximized(window) == TRUE;
    s.minimized = (flags & GDK_WINDOW_STATE_ICONIFIED) != 0;
    s.fullscreen = (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    s.always_on_top = (flags & GDK_WINDOW_STATE_ABOVE) != 0;
    s.visible = gtk_widget_get_visible(GTK_WIDGET(window)) == TRUE;
    s.decorated = gtk_window_get_decorated(window) == TRUE;
    s.resizable = gtk_window_get_resizable(window) == TRUE;
    s.closable = gtk_window_get_deletable(window) == TRUE;
    s.enabled = gtk_widget_get_sensitive(GTK_WIDGET(window)) == TRUE;
    if (const char* title = gtk_window_get_title(window)) s.title = title;
    s.theme = theme();
    return s;
  }

  std::optional<MonitorInfo> current_monitor() override {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(parent_));
    if (!gdk) return std::nullopt;
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk);
    if (!monitor) return std::nullopt;
    return describe(monitor);
  }

  std::optional<MonitorInfo> primary_monitor() override {
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display());
    if (!monitor) return std::nullopt;
    return describe(monitor);
  }

  std::vector<MonitorInfo> monitors() override {
    std::vector<MonitorInfo> out;
    GdkDisplay* d = display();
    // Indices whose monitor cannot be fetched are skipped, so the list may be shorter than the
    // count.
    for (int i = 0; i < gdk_display_get_n_monitors(d); ++i) {
      if (GdkMonitor* monitor = gdk_display_get_monitor(d, i)) out.push_back(describe(monitor));
    }
    return out;
  }

  // Scaled by the window's factor rather than the pointer's monitor; 0,0 when there is no seat or
  // pointer.
  std::pair<int, int> cursor_position() override {
    int x = 0;
    int y = 0;
    GdkSeat* seat = gdk_display_get_default_seat(display());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(parent_));
    return {x * scale, y * scale};
  }

  void toggle_maximize() override {
    if (gtk_window_is_maximized(parent_)) {
      gtk_window_unmaximize(parent_);
    } else {
      gtk_window_maximize(parent_);
    }
  }

  Rect webview_bounds() override {
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(view_), &a);
    return physical({a.x, a.y, a.width, a.height}, gtk_widget_get_scale_factor(GTK_WIDGET(view_)));
  }

  // Development and test builds carry the inspector; release builds do not.
  bool toggle_devtools() override {
#if defined(NDEBUG) && !defined(TARVIX_TEST_AUTOMATION)
    return false;
#else
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    // Developer extras must be on before the inspector can open, and the setting stays on
    // afterwards.
    webkit_settings_set_enable_developer_extras(settings, TRUE);
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
    // The inspector has a web view only while shown, which decides between close and show.
    if (webkit_web_inspector_get_web_view(inspector)) {
      webkit_web_inspector_close(inspector);
    } else {
      webkit_web_inspector_show(inspector);
    }
    return true;
#endif
  }

  void deliver_event(const std::string& message) override {
    // Raised in the bridge's world on the top document, where the page's half
    // of the bridge hands it to its listeners.
    const std::string script =
        "document.dispatchEvent(new CustomEvent('tarvix:event', { detail: " +
        nlohmann::json(message).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) +
        " }));";
    // message is serialized as a JSON string, so quotes and line breaks cannot end the literal;
    // non-ASCII is escaped and invalid UTF-8 becomes U+FFFD. With no callback, the script's result
    // and any error are ignored.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        kBridgeWorld, nullptr, nullptr, nullptr, nullptr);
  }

 private:
  // Test builds answer dialogs without showing them when TARVIX_TEST_DIALOGS
  // is "accept" or "dismiss"; release builds always show them.
  static std::optional<std::string_view> stand_in() {
#ifdef TARVIX_TEST_AUTOMATION
    if (const char* v = std::getenv("TARVIX_TEST_DIALOGS")) return std::string_view(v);
#endif
    return std::nullopt;
  }
  // Called only after stand_in() has returned a value, which the dereference below relies on;
  // TARVIX_TEST_PICK supplies the path.
  static std::optional<std::string> stand_in_path() {
#ifdef TARVIX_TEST_AUTOMATION
    const char* v = std::getenv("TARVIX_TEST_PICK");
    if (*stand_in() == "accept" && v) return std::string(v);
#endif
    return std::nullopt;
  }

  GtkWindow* parent_;
  WebKitWebView* view_;
};

}  // namespace

std::unique_ptr<NativeUi> make_native_ui(GtkWindow* parent, WebKitWebView* view) {
  return std::make_unique<GtkNativeUi>(parent, view);
}

}  // namespace tarvix::framework::gtk
