#pragma once

// The application as the module framework sees it: the module classes it creates for the JS side
// (the platform's, then our four), the application-delegate subscribers and runtime-delegate
// handlers it registers, and the code-signing entitlements. Each answer is built afresh; the
// catalog keeps nothing and may be asked from any thread.

#include <vector>

#include "platform/native-modules/app_delegate.h"

namespace host {

inline constexpr const char* kCodeSignEntitlementsJson = "{}";

class ModuleCatalog : public framework::ModuleCatalogBase {
 public:
  std::vector<framework::ModuleEntry> moduleClasses() const override;
  std::vector<framework::SubscriberClass> appDelegateSubscriberClasses() const override;
  std::vector<framework::RuntimeDelegateHandlerEntry> runtimeDelegateHandlerEntries() const override;
  framework::CodeSignEntitlements codeSignEntitlements() const override;
};

}  // namespace host
