#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tarvix::framework {

// The native pieces that plug-ins need from the window's backend. Every
// operation is asynchronous: `done` runs later on the main thread.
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
};

}  // namespace tarvix::framework
