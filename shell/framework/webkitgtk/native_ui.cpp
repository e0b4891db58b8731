#include "framework/webkitgtk/native_ui.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace tarvix::framework::gtk {
namespace {

// Keeps a std::function alive for as long as the GObject it is attached to.
template <class Fn>
Fn* attach(gpointer object, Fn fn) {
  auto owned = std::make_unique<Fn>(std::move(fn));
  Fn* raw = owned.get();
  g_object_set_data_full(G_OBJECT(object), "tarvix-callback", owned.release(),
                         [](gpointer p) { std::unique_ptr<Fn>(static_cast<Fn*>(p)).reset(); });
  return raw;
}

using OnResponse = std::function<void(int)>;

void on_dialog_response(GtkDialog* dialog, int response, gpointer data) {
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
  if (shown) gtk_window_set_title(GTK_WINDOW(dialog), shown);
  auto* fn = attach(dialog, std::move(done));
  g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), fn);
  gtk_widget_show(dialog);
}

using OnChosen = std::function<void(std::optional<std::string>)>;

void on_chooser_response(GtkNativeDialog* dialog, int response, gpointer data) {
  auto done = std::move(*static_cast<OnChosen*>(data));
  std::optional<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = name;
      g_free(name);
    }
  }
  gtk_native_dialog_destroy(dialog);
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

class GtkNativeUi final : public NativeUi {
 public:
  explicit GtkNativeUi(GtkWindow* parent) : parent_(parent) {}

  void message(const std::string& title, const std::string& text,
               std::function<void()> done) override {
    if (stand_in()) return done();
    show_box(parent_, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, title, text,
             [done = std::move(done)](int) { done(); });
  }

  void confirm(const std::string& title, const std::string& text,
               std::function<void(bool)> done) override {
    if (stand_in()) return done(*stand_in() == "accept");
    show_box(parent_, GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, title, text,
             [done = std::move(done)](int response) { done(response == GTK_RESPONSE_OK); });
  }

  void pick(const std::string& title, const std::optional<std::string>& default_path,
            bool directory, std::function<void(std::optional<std::string>)> done) override {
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

  bool open_external(const std::string& url) override {
    // An argument list, never a shell: the URL cannot become a command.
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(url.c_str()), nullptr};
    GError* error = nullptr;
    const gboolean started = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                           nullptr, nullptr, &error);
    if (error) g_error_free(error);
    return started == TRUE;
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
  static std::optional<std::string> stand_in_path() {
#ifdef TARVIX_TEST_AUTOMATION
    const char* v = std::getenv("TARVIX_TEST_PICK");
    if (*stand_in() == "accept" && v) return std::string(v);
#endif
    return std::nullopt;
  }

  GtkWindow* parent_;
};

}  // namespace

std::unique_ptr<NativeUi> make_native_ui(GtkWindow* parent) {
  return std::make_unique<GtkNativeUi>(parent);
}

}  // namespace tarvix::framework::gtk
