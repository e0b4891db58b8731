#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tarvix::framework {

// Objects whose lifetime is the application's: the framework empties the table
// in its exit clean-up (normal exit and restart), newest first.
class ResourceTable {
 public:
  ResourceTable() = default;
  ResourceTable(const ResourceTable&) = delete;
  ResourceTable& operator=(const ResourceTable&) = delete;
  ~ResourceTable() { clear(); }

  template <class T>
  void manage(std::unique_ptr<T> resource) {
    if (!resource) return;
    std::lock_guard lock(mutex_);
    entries_.push_back(std::make_unique<Holder<T>>(std::move(resource)));
  }

  [[nodiscard]] std::size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

  void clear() {
    std::vector<std::unique_ptr<Entry>> taken;
    {
      std::lock_guard lock(mutex_);
      taken.swap(entries_);
    }
    while (!taken.empty()) taken.pop_back();
  }

 private:
  struct Entry {
    virtual ~Entry() = default;
  };
  template <class T>
  struct Holder final : Entry {
    explicit Holder(std::unique_ptr<T> r) : resource(std::move(r)) {}
    std::unique_ptr<T> resource;
  };

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace tarvix::framework
