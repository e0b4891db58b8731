#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvix::framework {

// A rectangle in physical pixels (logical pixels times the scale factor).
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct MonitorInfo {
  std::string name;
  Rect bounds;
  Rect work_area;  // without panels and docks
  double scale_factor = 1;
};

// A snapshot of the window, as the page may read it.
struct WindowState {
  Rect inner;  // the content, without the frame; position on the screen
  Rect outer;  // with the frame
  double scale_factor = 1;
  bool focused = false;
  bool maximized = false;
  bool minimized = false;
  bool fullscreen = false;
  bool visible = false;
  bool decorated = false;
  bool resizable = false;
  bool closable = false;
  bool always_on_top = false;
  bool enabled = false;
  std::string title;
  std::optional<std::string> theme;  // "light" or "dark"; nothing when unknown
};

// The native pieces that plug-ins need from the window's backend. Dialogs are
// asynchronous: `done` runs later on the main thread. Everything else runs on
// the main thread, where the bridge calls its handlers.
class NativeUi {
 public:
  virtual ~NativeUi() = default;

  // A message box with an OK button (the page's alert).
  virtual void message(const std::string& title, const std::string& text,
                       std::function<void()> done) = 0;
  // A box with OK and Cancel; true exactly when the user chose OK.
  virtual void confirm(const std::string& title, const std::string& text,
                       std::function<void(bool)> done) = 0;
  // A file or folder picker; nothing when cancelled.
  virtual void pick(const std::string& title, const std::optional<std::string>& default_path,
                    bool directory, std::function<void(std::optional<std::string>)> done) = 0;
  // A save-file picker; nothing when cancelled.
  virtual void pick_save(const std::string& title, const std::optional<std::string>& default_path,
                         std::function<void(std::optional<std::string>)> done) = 0;
  // Hands `url` to the system's default handler; false when it could not be started.
  virtual bool open_external(const std::string& url) = 0;
  // Shows `path` in its folder in the file manager; false when that could
  // not even be asked.
  virtual bool reveal(const std::string& path) = 0;

  [[nodiscard]] virtual WindowState window_state() = 0;
  // The monitor that shows most of the window, the primary one, all of them.
  [[nodiscard]] virtual std::optional<MonitorInfo> current_monitor() = 0;
  [[nodiscard]] virtual std::optional<MonitorInfo> primary_monitor() = 0;
  [[nodiscard]] virtual std::vector<MonitorInfo> monitors() = 0;
  // The pointer's position on the screen, physical pixels.
  [[nodiscard]] virtual std::pair<int, int> cursor_position() = 0;
  virtual void toggle_maximize() = 0;

  // The webview inside the window: position relative to the window's content.
  [[nodiscard]] virtual Rect webview_bounds() = 0;
  // False when this build carries no developer tools.
  virtual bool toggle_devtools() = 0;

  // Hands an event message (JSON text) to the window's page.
  virtual void deliver_event(const std::string& message) = 0;
};

}  // namespace tarvix::framework
