#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace tarvix::framework {

// Objects that a command hands to the page by number (an update found by a
// check, say); a later call names the number, and the page closes it once done.
class HandleTable {
 public:
  using Id = std::uint32_t;

  template <class T>
  Id add(std::shared_ptr<T> object) {
    std::lock_guard lock(mutex_);
    const Id id = next_++;
    entries_[id] = {std::move(object), typeid(T)};
    return id;
  }

  // The object under `id` when it is a T; nothing otherwise.
  template <class T>
  std::shared_ptr<T> get(Id id) const {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(id);
    if (it == entries_.end() || it->second.type != typeid(T)) return nullptr;
    return std::static_pointer_cast<T>(it->second.object);
  }

  // False when nothing is held under `id`.
  bool close(Id id) {
    std::shared_ptr<void> released;
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(id);
    if (it == entries_.end()) return false;
    released = std::move(it->second.object);
    entries_.erase(it);
    return true;
  }

 private:
  struct Entry {
    std::shared_ptr<void> object;
    std::type_index type = typeid(void);
  };
  mutable std::mutex mutex_;
  std::map<Id, Entry> entries_;
  Id next_ = 1;
};

}  // namespace tarvix::framework
