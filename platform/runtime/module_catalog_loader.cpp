/*
 * Makes the application's module catalog through the class registry by its conventional name and
 * feeds it either to the subscriber registry or to a new module runtime.
 */
#include "platform/runtime/module_catalog_loader.h"

#include <utility>
#include <vector>

#include "platform/base/class_registry.h"
#include "platform/native-modules/module_registration.h"

namespace runtime {

std::shared_ptr<framework::ModuleCatalogBase> findModuleCatalog() {
  return platform::ClassRegistry::create<framework::ModuleCatalogBase>(kModuleCatalogClassName);
}

bool loadModuleCatalog(framework::SubscriberRegistry& registry) {
  auto catalog = findModuleCatalog();
  if (!catalog) return false;
  registry.loadCatalog(*catalog);
  return true;
}

std::shared_ptr<framework::Runtime> createModuleRuntime(framework::RuntimeOptions options) {
  // Each findModuleCatalog call makes a new catalog, so this makes two, one for the entitlements
  // and one for the module classes. Without a catalog, the options keep their own entitlements and
  // the entry list starts empty.
  if (auto catalog = findModuleCatalog()) options.codeSignEntitlements = catalog->codeSignEntitlements();
  std::vector<framework::ModuleEntry> entries;
  if (auto catalog = findModuleCatalog()) entries = catalog->moduleClasses();
  // Then the modules that the linked libraries register themselves.
  for (auto& entry : framework::SelfRegisteredModules::entries()) entries.push_back(std::move(entry));
  return framework::Runtime::create(std::move(entries), std::move(options));
}

}  // namespace runtime
