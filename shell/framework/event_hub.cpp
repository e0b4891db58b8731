/*
 * Keeps the page's event listeners behind a mutex, so calls may come from any thread. Each
 * listener is an event name and a window label under a numeric id. targets groups matching ids by
 * window, so that one message can go to each window.
 */
#include "framework/event_hub.h"

#include <algorithm>
#include <cctype>

namespace tarvix::framework {

// Accepts letters and digits as isalnum sees them, plus - / : and _. An empty name fails.
bool is_event_name(std::string_view name) {
  return !name.empty() && std::ranges::all_of(name, [](unsigned char c) {
    return std::isalnum(c) != 0 || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

EventHub::Id EventHub::listen(std::string event, std::string window) {
  std::lock_guard lock(mutex_);
  // Ids come from a counter that rises by one with each call.
  const Id id = next_++;
  listeners_[id] = {std::move(event), std::move(window)};
  return id;
}

bool EventHub::unlisten(std::string_view event, Id id) {
  std::lock_guard lock(mutex_);
  const auto it = listeners_.find(id);
  // Both the id and its event must match, so a mismatched pair removes nothing and returns false.
  if (it == listeners_.end() || it->second.event != event) return false;
  listeners_.erase(it);
  return true;
}

void EventHub::forget_window(std::string_view window) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const auto& entry) { return entry.second.window == window; });
}

std::vector<EventHub::Delivery> EventHub::targets(std::string_view event,
                                                  const std::optional<std::string>& window) const {
  std::vector<Delivery> out;
  std::lock_guard lock(mutex_);
  for (const auto& [id, l] : listeners_) {
    // With no window given, listeners in every window count.
    if (l.event != event || (window && l.window != *window)) continue;
    // Listeners of the same window are gathered into one Delivery.
    auto to = std::ranges::find(out, l.window, &Delivery::window);
    if (to == out.end()) to = out.insert(out.end(), Delivery{l.window, {}});
    to->listeners.push_back(id);
  }
  return out;
}

}  // namespace tarvix::framework
