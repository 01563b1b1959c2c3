/*
 * Tests the catalog loader with a TestCatalog registered in the class registry under the
 * conventional name. The catalog counts its constructions in catalogsMade so tests can check how
 * many times the loader makes it. It lists two module classes, two subscriber classes, one handler
 * entry and one app group. Each test has its own environment, and TearDown removes the
 * registration so the next test starts with no catalog.
 */
#include "platform/runtime/module_catalog_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/class_registry.h"
#include "platform/environment/environment.h"
#include "platform/native-modules/definition.h"

namespace runtime {
namespace {

using ::testing::ElementsAre;

// Global because the registry's factory lambda captures nothing; registerCatalog resets it.
std::atomic<int> catalogsMade{0};

class NamedModule : public framework::Module {
 public:
  using Module::Module;
  framework::Definition definition() override { return framework::DefinitionBuilder().name("Named").build(); }
};
class OtherModule : public framework::Module {
 public:
  using Module::Module;
  framework::Definition definition() override { return framework::DefinitionBuilder().name("Other").build(); }
};
class FirstSubscriber : public framework::AppDelegateSubscriber {};
class SecondSubscriber : public framework::AppDelegateSubscriber {};
class Handler : public framework::RuntimeDelegateHandler {};

class TestCatalog : public framework::ModuleCatalogBase {
 public:
  TestCatalog() { ++catalogsMade; }
  std::vector<framework::ModuleEntry> moduleClasses() const override {
    // Other comes before Named, so the runtime's module order shows catalog order and not name
    // order.
    return {framework::moduleEntry<OtherModule>(), framework::moduleEntry<NamedModule>()};
  }
  std::vector<framework::SubscriberClass> appDelegateSubscriberClasses() const override {
    return {framework::subscriberClass<FirstSubscriber>(), framework::subscriberClass<SecondSubscriber>()};
  }
  std::vector<framework::RuntimeDelegateHandlerEntry> runtimeDelegateHandlerEntries() const override {
    return {framework::runtimeDelegateHandlerEntry<Handler>("test-handler")};
  }
  framework::CodeSignEntitlements codeSignEntitlements() const override {
    return {std::vector<std::string>{"group.test"}};
  }
};

class ModuleCatalogLoaderTest : public ::testing::Test {
 protected:
  void registerCatalog() {
    platform::ClassRegistry::add<framework::ModuleCatalogBase>(kModuleCatalogClassName,
                                                                [] { return std::make_shared<TestCatalog>(); });
    // Reset after add, so only catalogs made by the code under test are counted.
    catalogsMade = 0;
  }
  void TearDown() override { platform::ClassRegistry::remove<framework::ModuleCatalogBase>(kModuleCatalogClassName); }

  platform::Environment environment_;
  framework::SubscriberRegistry& registry_ = framework::SubscriberRegistry::shared();
};

TEST_F(ModuleCatalogLoaderTest, WithoutACatalogOnlyTheWrapperIsRegisteredAndNoModuleIsMade) {
  EXPECT_EQ(findModuleCatalog(), nullptr);
  EXPECT_FALSE(loadModuleCatalog(registry_));
  // The wrapper is registered even without a catalog, so the count is one, not zero.
  ASSERT_EQ(registry_.subscribers().size(), 1u);
  EXPECT_NE(dynamic_cast<framework::LegacyAppDelegateWrapper*>(registry_.subscribers()[0].get()), nullptr);
  auto runtime = createModuleRuntime();
  EXPECT_TRUE(runtime->registry().modules().empty());
  // Without a catalog, the context keeps the default entitlements.
  EXPECT_EQ(runtime->context()->codeSignEntitlements(), framework::CodeSignEntitlements{});
}

TEST_F(ModuleCatalogLoaderTest, RegistersTheWrapperThenSubscribersInOrderThenTheHandlers) {
  registerCatalog();
  EXPECT_TRUE(loadModuleCatalog(registry_));
  const auto& subscribers = registry_.subscribers();
  ASSERT_EQ(subscribers.size(), 3u);
  EXPECT_NE(dynamic_cast<framework::LegacyAppDelegateWrapper*>(subscribers[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<FirstSubscriber*>(subscribers[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<SecondSubscriber*>(subscribers[2].get()), nullptr);
  ASSERT_EQ(registry_.runtimeDelegateHandlers().size(), 1u);
  EXPECT_NE(dynamic_cast<Handler*>(registry_.runtimeDelegateHandlers()[0].get()), nullptr);
  // loadModuleCatalog makes the catalog once and uses it for both the subscribers and the
  // handlers.
  EXPECT_EQ(catalogsMade, 1);
}

TEST_F(ModuleCatalogLoaderTest, ModuleRuntimeKeepsTheEntitlementsAndMakesTheModulesInCatalogOrder) {
  registerCatalog();
  auto runtime = createModuleRuntime();
  EXPECT_EQ(catalogsMade, 2);  // one for the context, one for the modules
  EXPECT_EQ(runtime->context()->codeSignEntitlements().appGroups, std::vector<std::string>{"group.test"});
  std::vector<std::string> names;
  for (const auto& holder : runtime->registry().modules()) names.push_back(holder.name);
  // The names follow moduleClasses: Other, then Named.
  EXPECT_THAT(names, ElementsAre("Other", "Named"));
}

}  // namespace
}  // namespace runtime
