#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::framework {

// True for a name the page may listen to or emit: not empty, letters, digits
// and "-", "/", ":", "_" only.
[[nodiscard]] bool is_event_name(std::string_view name);

// Who listens to which event, per window. Listeners belong to the page that
// registered them; a window's are dropped when it loads another page.
class EventHub {
 public:
  using Id = std::uint64_t;

  Id listen(std::string event, std::string window);
  // False when `id` does not listen to `event`.
  bool unlisten(std::string_view event, Id id);
  void forget_window(std::string_view window);

  struct Delivery {
    std::string window;
    std::vector<Id> listeners;
  };
  // The windows that listen to `event` (only `window` when given), each with
  // its listeners in the order they registered.
  [[nodiscard]] std::vector<Delivery> targets(std::string_view event,
                                              const std::optional<std::string>& window) const;

 private:
  struct Listener {
    std::string event;
    std::string window;
  };
  mutable std::mutex mutex_;
  std::map<Id, Listener> listeners_;
  Id next_ = 1;
};

}  // namespace tarvix::framework
