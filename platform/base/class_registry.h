#pragma once

// Classes that the platform makes by name, as a dynamic runtime finds them: the application
// delegate class that the entry names to the application loop, the module catalog that the
// module framework looks up. A class is registered under a base type during static
// initialisation (ClassRegistration) and looked up afterwards; both are safe from any thread.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace platform {

class ClassRegistry {
 public:
  template <class Base>
  using Factory = std::function<std::shared_ptr<Base>()>;

  // A later registration of the same name under the same base replaces the earlier one.
  template <class Base>
  static void add(std::string name, Factory<Base> factory) {
    auto& self = instance();
    std::lock_guard lock(self.mutex_);
    self.factories_[Key{std::type_index(typeid(Base)), std::move(name)}] =
        std::make_shared<Factory<Base>>(std::move(factory));
  }

  // Forgets the class; for tests that register one of their own.
  template <class Base>
  static void remove(std::string_view name) {
    auto& self = instance();
    std::lock_guard lock(self.mutex_);
    self.factories_.erase(Key{std::type_index(typeid(Base)), std::string(name)});
  }

  // A new instance of the class registered under the name, or nothing.
  template <class Base>
  static std::shared_ptr<Base> create(std::string_view name) {
    std::shared_ptr<void> factory;
    {
      auto& self = instance();
      std::lock_guard lock(self.mutex_);
      auto found = self.factories_.find(Key{std::type_index(typeid(Base)), std::string(name)});
      if (found == self.factories_.end()) return nullptr;
      factory = found->second;
    }
    return (*static_cast<Factory<Base>*>(factory.get()))();
  }

 private:
  using Key = std::pair<std::type_index, std::string>;
  // One registry per process, whichever translation unit asks first.
  static ClassRegistry& instance() {
    static ClassRegistry registry;
    return registry;
  }

  std::mutex mutex_;
  std::map<Key, std::shared_ptr<void>> factories_;
};

// Registers T under Base at static initialisation: `const platform::ClassRegistration<Base, T> kX{"T"};`
template <class Base, class T>
struct ClassRegistration {
  explicit ClassRegistration(std::string name) {
    ClassRegistry::add<Base>(std::move(name), [] { return std::static_pointer_cast<Base>(std::make_shared<T>()); });
  }
};

}  // namespace platform
