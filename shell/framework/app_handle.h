#pragma once

#include <functional>
#include <memory>

namespace tarvix::framework {

// A thread-safe way to end or restart the running application. Copyable; the
// work is handed to the main loop, so it returns at once.
class AppHandle {
 public:
  struct Ops {
    std::function<void(int)> exit;
    std::function<void()> restart;
  };

  AppHandle() = default;
  explicit AppHandle(std::shared_ptr<const Ops> ops) : ops_(std::move(ops)) {}

  // Leaves the event loop with `code`, through the exit clean-up.
  void exit(int code) const {
    if (ops_) ops_->exit(code);
  }
  // Leaves through the exit clean-up, then starts the same executable again.
  void restart() const {
    if (ops_) ops_->restart();
  }

 private:
  std::shared_ptr<const Ops> ops_;
};

}  // namespace tarvix::framework
