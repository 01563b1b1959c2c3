#pragma once

// The module framework's three uses of the application's module catalog, which it finds by the
// class name of its convention and makes afresh for each:
// - before the application loop starts, on the main thread: the catalog's subscribers, in order,
//   after the framework's own wrapper, then one instance of each handler entry's class;
// - when the module context is made: the code-signing entitlements, kept in it;
// - once the JavaScript engine is up: one instance of each module class, in catalog order, then
//   one of each module that a linked library registered itself (module_registration.h).

#include <memory>

#include "platform/native-modules/app_delegate.h"
#include "platform/native-modules/runtime.h"

namespace runtime {

inline constexpr const char* kModuleCatalogClassName = "ModuleCatalog";

// A new catalog of the class registered under the conventional name, or nothing.
std::shared_ptr<framework::ModuleCatalogBase> findModuleCatalog();

// False when the application registers no catalog (then only the wrapper is registered).
bool loadModuleCatalog(framework::SubscriberRegistry& registry);

// The framework's runtime with the catalog's modules (none without a catalog), then the
// self-registered ones.
std::shared_ptr<framework::Runtime> createModuleRuntime(framework::RuntimeOptions options = {});

}  // namespace runtime
