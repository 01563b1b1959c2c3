#pragma once

// The base of every native module, and the entries that list module classes for the framework.
// The framework creates a module with its module context, which the module keeps weakly, and asks
// it once for its definition. sendEvent may be called from any thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/native-modules/definition.h"
#include "platform/native-modules/value.h"

namespace framework {

class ModuleContext;

class Module : public std::enable_shared_from_this<Module> {
 public:
  explicit Module(std::weak_ptr<ModuleContext> context) : context_(std::move(context)) {}
  virtual ~Module() = default;
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // The module's components in order; the framework asks once per instance.
  virtual Definition definition() = 0;
  // A name derived from the type: the class name without namespaces ("MorvaselTabBarModule").
  virtual std::string typeName() const;

  // Sends a module event to the JS side, from any thread. The framework delivers it later on the
  // JS thread to the listeners of every module that declares an event of this name, and drops it
  // when the module context or the runtime is gone.
  void sendEvent(const std::string& name, Record payload = {});

  // The module context, or nothing once it is gone.
  std::shared_ptr<ModuleContext> context() const { return context_.lock(); }

 private:
  const std::weak_ptr<ModuleContext> context_;
};

// A module class as a catalog lists it: its name and how to create an instance.
struct ModuleClass {
  std::string className;
  std::function<std::shared_ptr<Module>(std::weak_ptr<ModuleContext> context)> create;
};

template <class M>
ModuleClass moduleClass(std::string className) {
  static_assert(std::is_base_of_v<Module, M>, "a module class derives from framework::Module");
  return {std::move(className), [](std::weak_ptr<ModuleContext> context) -> std::shared_ptr<Module> {
            return std::make_shared<M>(std::move(context));
          }};
}

// The class name taken from the type.
template <class M>
ModuleClass moduleClass() {
  return moduleClass<M>(classNameOf<M>());
}

// A catalog entry: a module class and the name to reach it by; without a name the module is
// reached under the name its definition declares.
struct ModuleEntry {
  ModuleClass moduleClass;
  std::optional<std::string> name;
};

template <class M>
ModuleEntry moduleEntry(std::optional<std::string> name = std::nullopt) {
  return {moduleClass<M>(), std::move(name)};
}

}  // namespace framework
