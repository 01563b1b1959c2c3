#pragma once

// The class names that stand-in objects report. An object's name follows its exact dynamic type:
// the platform's name where that very type has one (given beside the class, with ClassName), else
// the type's own C++ name without namespaces. A subclass therefore reports its own name and never
// its parent's, whether or not anyone remembered to give it one. Any thread.
//
//   class TabBar : public View { ... };
//   inline const platform::ClassName<TabBar> kTabBarClassName{"UITabBar"};

#include <string>
#include <string_view>
#include <typeinfo>

namespace platform {

// The name for objects whose dynamic type is exactly `type`. The text lives as long as the process.
const std::string& classNameOf(const std::type_info& type);

// Gives the exact type T the platform's name. Made once, before main (an inline variable in T's header).
void registerClassName(const std::type_info& type, std::string_view name);

template <class T>
struct ClassName {
  explicit ClassName(std::string_view name) { registerClassName(typeid(T), name); }
};

// The type's C++ name without namespaces or enclosing classes: "MorvaselPagView".
std::string unqualifiedTypeName(const std::type_info& type);

// Keeps the name of one object once looked up: the objects whose names tree walks read cache it.
// Not before the object is fully made (a constructor sees its own class as the dynamic type).
class CachedClassName {
 public:
  template <class Object>
  std::string_view get(const Object& object) const {
    if (!name_) name_ = &classNameOf(typeid(object));
    return *name_;
  }

 private:
  mutable const std::string* name_ = nullptr;
};

}  // namespace platform
