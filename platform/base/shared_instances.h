#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>
#include <vector>

namespace platform {

// The platform's shared instances (the application, the main screen, the default notification
// centre, ...) are made on first use and live until the current Environment ends, so that every
// test starts from a fresh platform.
class SharedInstances {
 public:
  template <class T>
  static T& get() {
    auto& self = registry();
    std::lock_guard lock(self.mutex_);
    for (auto& [type, instance] : self.instances_) {
      if (type == std::type_index(typeid(T))) return *static_cast<T*>(instance.get());
    }
    // Made under the (recursive) lock: a constructor may ask for the instances it builds on.
    auto instance = std::make_shared<T>();
    T& ref = *instance;
    self.instances_.emplace_back(std::type_index(typeid(T)), std::move(instance));
    return ref;
  }

  // Destroys every instance, the most recently made first.
  static void clear();

  // A process that exits without ending its Environment tears the instances down in the same
  // order: a later instance may still reach an earlier one on its way out.
  ~SharedInstances() {
    while (!instances_.empty()) instances_.pop_back();
  }

 private:
  SharedInstances() = default;
  static SharedInstances& registry();
  std::recursive_mutex mutex_;
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> instances_;
};

}  // namespace platform
