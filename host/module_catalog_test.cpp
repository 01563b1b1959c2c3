/*
 * Checks the catalog's answers on their own and then as the framework uses them. ModuleCatalogTest
 * reads the lists directly and builds a runtime from them, to show that modules are created in
 * catalog order without queuing work. CatalogApplicationTest loads the catalog into the shared
 * subscriber registry, puts a recording wrapper component in front, and drives an AppDelegate
 * through initialisation, launch, an opened URL and a continued activity. The fixture's helpers
 * compare how many events each subscriber had recorded before and after a step, so each test sees
 * only what that step delivered.
 */
#include "host/module_catalog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "host/app_delegate.h"
#include "modules/metrics/morvasel_metrics_module.h"
#include "modules/pag-view/morvasel_pag_module.h"
#include "modules/tab-bar/morvasel_tab_bar_module.h"
#include "modules/volume/morvasel_volume_module.h"
#include "platform/base/testing/temp_folder.h"
#include "platform/environment/environment.h"
#include "platform/foundation/bundle.h"
#include "platform/native-modules/js_driver.h"
#include "platform/packages/app_delegate_subscribers.h"
#include "platform/packages/platform_modules.h"
#include "platform/runtime/linking_service.h"
#include "platform/runtime/module_catalog_loader.h"
#include "platform/runtime/update_client_handler.h"

namespace host {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Names come out in list order, so comparing two results checks order as well as membership.
std::vector<std::string> classNames(const std::vector<framework::ModuleEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.moduleClass.className);
  return names;
}

std::vector<std::string> classNames(const std::vector<framework::SubscriberClass>& classes) {
  std::vector<std::string> names;
  for (const auto& subscriberClass : classes) names.push_back(subscriberClass.className);
  return names;
}

const std::vector<std::string> kOwnModuleClasses = {"MorvaselMetricsModule", "MorvaselPagModule",
                                                    "MorvaselTabBarModule", "MorvaselVolumeModule"};

// The environment is declared first, so it is built before the catalog and torn down after it.
class ModuleCatalogTest : public ::testing::Test {
 protected:
  platform::Environment environment_;
  ModuleCatalog catalog_;
};

TEST_F(ModuleCatalogTest, ListsThePlatformModulesThenOurFourUnnamed) {
  auto entries = catalog_.moduleClasses();
  // 61 is the platform's roles plus the four own modules; the loop below must add up to the same
  // count.
  ASSERT_EQ(entries.size(), 61u);
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < packages::kPlatformModuleCount; ++i) {
    expected.push_back(packages::platformModuleClassName(static_cast<packages::PlatformModuleRole>(i)));
  }
  expected.insert(expected.end(), kOwnModuleClasses.begin(), kOwnModuleClasses.end());
  EXPECT_EQ(classNames(entries), expected);
  // No entry carries a name; the JS-side names come from the module classes, as the next test
  // shows.
  for (const auto& entry : entries) EXPECT_EQ(entry.name, std::nullopt) << entry.moduleClass.className;
}

TEST_F(ModuleCatalogTest, JsSideReachesOurModulesByTheirDeclaredNames) {
  framework::JsDriver driver(catalog_.moduleClasses());
  EXPECT_EQ(driver.runtime().registry().modules().size(), 61u);
  EXPECT_NE(driver.module<devicemetrics::MorvaselMetricsModule>("MorvaselMetrics"), nullptr);
  EXPECT_NE(driver.module<pagview::MorvaselPagModule>("MorvaselPag"), nullptr);
  EXPECT_NE(driver.module<tabbar::MorvaselTabBarModule>("MorvaselTabBar"), nullptr);
  EXPECT_NE(driver.module<volume::MorvaselVolumeModule>("MorvaselVolume"), nullptr);
}

TEST_F(ModuleCatalogTest, ModulesAreMadeInCatalogOrderOnceEachAndDoNoWorkWhenMade) {
  std::vector<std::string> made;
  auto entries = catalog_.moduleClasses();
  for (auto& entry : entries) {
    // Each factory is wrapped so it logs its class name and then calls the original; the original
    // is captured by value, so the wrapper does not call itself.
    entry.moduleClass.create = [&made, name = entry.moduleClass.className,
                                create = entry.moduleClass.create](std::weak_ptr<framework::ModuleContext> context) {
      made.push_back(name);
      return create(std::move(context));
    };
  }
  auto runtime = framework::Runtime::create(entries);
  // Equality with a fresh catalog list proves that each module was made exactly once and in
  // catalog order.
  EXPECT_EQ(made, classNames(catalog_.moduleClasses()));
  // No pending main-queue work and an idle runtime mean that no constructor scheduled anything.
  EXPECT_FALSE(environment_.mainQueue().hasPendingWork());
  EXPECT_TRUE(runtime->isIdle());
}

TEST_F(ModuleCatalogTest, ListsTheEightSubscribersInOrder) {
  EXPECT_THAT(classNames(catalog_.appDelegateSubscriberClasses()),
              ElementsAre("AccountSignInUrlHandler", "AppMetricsSubscriber", "FileSystemBackgroundSessionHandler",
                          "LinkingSubscriber", "NotificationsSubscriber", "TelemetryExportSubscriber",
                          "RouterActivitySubscriber", "SplashScreenSubscriber"));
}

TEST_F(ModuleCatalogTest, ListsTheUpdateClientsHandlerAlone) {
  auto entries = catalog_.runtimeDelegateHandlerEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].packageName, runtime::kUpdateClientPackageName);
  // The package name must be lower-case words of letters and digits joined by hyphens, with at
  // least two words.
  EXPECT_TRUE(std::regex_match(entries[0].packageName, std::regex("[a-z0-9]+(-[a-z0-9]+)+")));
  EXPECT_NE(std::dynamic_pointer_cast<runtime::UpdateClientHandler>(entries[0].create()), nullptr);
}

TEST_F(ModuleCatalogTest, EntitlementsListNoApplicationGroups) {
  EXPECT_EQ(catalog_.codeSignEntitlements().appGroups, std::nullopt);
}

TEST_F(ModuleCatalogTest, EveryCallAnswersAnEqualNewList) {
  EXPECT_EQ(classNames(catalog_.moduleClasses()), classNames(catalog_.moduleClasses()));
  EXPECT_EQ(classNames(catalog_.appDelegateSubscriberClasses()), classNames(catalog_.appDelegateSubscriberClasses()));
  auto first = catalog_.runtimeDelegateHandlerEntries();
  auto second = catalog_.runtimeDelegateHandlerEntries();
  EXPECT_EQ(first[0].packageName, second[0].packageName);
  EXPECT_EQ(first[0].className, second[0].className);
  // The entries compare equal by name, yet each create() call makes a distinct handler.
  EXPECT_NE(first[0].create(), second[0].create());
  EXPECT_EQ(catalog_.codeSignEntitlements(), catalog_.codeSignEntitlements());
}

// The framework's set-up from the catalog, then the host's launch and forwarding.
class CatalogApplicationTest : public ::testing::Test {
 protected:
  // Sees each event before any catalog subscriber has recorded it.
  class WrapperComponent : public framework::AppDelegateSubscriber {
   public:
    explicit WrapperComponent(CatalogApplicationTest& test) : test_(test) {}
    std::optional<bool> openURL(ui::Application&, const std::string& url, const framework::OpenUrlOptions&) override {
      // Stamps each event with the total recorded so far by the catalog subscribers; a stamp below
      // the final total proves the wrapper ran first.
      seen.push_back("openURL " + url + " after " + std::to_string(test_.totalReceived()));
      return false;
    }
    std::optional<bool> continueUserActivity(ui::Application&, const framework::UserActivity& activity,
                                             framework::RestorationHandler) override {
      seen.push_back("continueUserActivity " + activity.activityType + " after " +
                     std::to_string(test_.totalReceived()));
      return false;
    }
    std::vector<std::string> seen;

   private:
    CatalogApplicationTest& test_;
  };

  // The resource folder and its main.jsbundle give the embedded-bundle lookup a file to find. The
  // catalog is loaded before the wrapper component is added, and the registry still lists the
  // wrapper at position 0.
  void SetUp() override {
    foundation::Bundle::main().setResourcePath(resources_.path());
    resources_.write("main.jsbundle", "embedded");
    ASSERT_TRUE(runtime::loadModuleCatalog(registry_));
    registry_.legacyWrapper().addComponent(wrapper_);
  }

  template <class S>
  const std::vector<std::string>& received(std::size_t position) {
    // position counts from the registry's start, where 0 is the legacy wrapper.
    auto subscriber = std::dynamic_pointer_cast<S>(registry_.subscribers().at(position));
    EXPECT_NE(subscriber, nullptr) << position;
    // A static empty list gives a valid reference to return when the cast fails, after the EXPECT
    // above has recorded the failure.
    static const std::vector<std::string> kNone;
    return subscriber ? subscriber->received() : kNone;
  }
  std::size_t totalReceived() {
    std::size_t total = 0;
    for (const auto& subscriber : registry_.subscribers()) {
      // Entries that are not RecordingSubscribers add nothing to the total.
      if (auto recording = std::dynamic_pointer_cast<packages::RecordingSubscriber>(subscriber)) {
        total += recording->received().size();
      }
    }
    return total;
  }
  // Clears nothing: answers the subscribers' records from `from` on.
  std::vector<std::vector<std::string>> receivedSince(const std::vector<std::size_t>& from) {
    std::vector<std::vector<std::string>> result;
    // Position 0, the wrapper, is skipped. Every later position must be a RecordingSubscriber, and
    // from[i - 1] holds its earlier count. So `from` needs one entry per subscriber after the
    // wrapper, which is what counts() returns.
    for (std::size_t i = 1; i < registry_.subscribers().size(); ++i) {
      auto& all = std::dynamic_pointer_cast<packages::RecordingSubscriber>(registry_.subscribers()[i])->received();
      result.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(from.at(i - 1)), all.end());
    }
    return result;
  }
  std::vector<std::size_t> counts() {
    std::vector<std::size_t> result;
    for (std::size_t i = 1; i < registry_.subscribers().size(); ++i) {
      result.push_back(std::dynamic_pointer_cast<packages::RecordingSubscriber>(registry_.subscribers()[i])->received().size());
    }
    return result;
  }

  platform::Environment environment_;
  platform::testing::TempFolder resources_;
  // The registry is a process-wide singleton, not an object the fixture owns.
  framework::SubscriberRegistry& registry_ = framework::SubscriberRegistry::shared();
  // The wrapper keeps a reference to this fixture so it can call totalReceived() while an event is
  // being dispatched.
  std::shared_ptr<WrapperComponent> wrapper_ = std::make_shared<WrapperComponent>(*this);
  ui::Application& application_ = ui::Application::shared();
};

TEST_F(CatalogApplicationTest, RegistersTheWrapperFirstThenTheCatalogsSubscribersAndHandler) {
  const auto& subscribers = registry_.subscribers();
  ASSERT_EQ(subscribers.size(), 9u);
  EXPECT_NE(dynamic_cast<framework::LegacyAppDelegateWrapper*>(subscribers[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<packages::AccountSignInUrlHandler*>(subscribers[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<packages::SplashScreenSubscriber*>(subscribers[8].get()), nullptr);
  ASSERT_EQ(registry_.runtimeDelegateHandlers().size(), 1u);
  EXPECT_NE(dynamic_cast<runtime::UpdateClientHandler*>(registry_.runtimeDelegateHandlers()[0].get()), nullptr);
}

TEST_F(CatalogApplicationTest, InitialisationAndLaunchReachTheApplicationMetricsSubscriberAlone) {
  AppDelegate delegate;
  // Constructing the delegate alone has already sent willBeginInitialisation, and only to position
  // 2, the metrics subscriber.
  EXPECT_EQ(receivedSince(std::vector<std::size_t>(8, 0)),
            (std::vector<std::vector<std::string>>{{}, {"willBeginInitialisation"}, {}, {}, {}, {}, {}, {}}));
  auto before = counts();
  EXPECT_TRUE(delegate.didFinishLaunching(application_, std::nullopt));
  EXPECT_EQ(receivedSince(before),
            (std::vector<std::vector<std::string>>{{}, {"didFinishLaunching"}, {}, {}, {}, {}, {}, {}}));

  // The update client holds the first root view back; the splash screen takes the root view
  // that replaces the launch screen.
  EXPECT_NE(std::dynamic_pointer_cast<runtime::LaunchScreenView>(delegate.window()->rootViewController()->view()),
            nullptr);
  // Running the main queue lets the held-back root view replace the launch screen; the
  // splash-screen subscriber at position 8 sees that view.
  environment_.mainQueue().runUntilIdle();
  EXPECT_THAT(received<packages::SplashScreenSubscriber>(8), ElementsAre("customizeRootView RuntimeRootView"));
  auto rootView = std::dynamic_pointer_cast<runtime::RootView>(delegate.window()->rootViewController()->view());
  ASSERT_NE(rootView, nullptr);
  // The root view loads the bundle the runtime delegate names, which SetUp placed in the resource
  // folder.
  EXPECT_EQ(rootView->bundleURL(), delegate.runtimeDelegate()->bundleURL());
  EXPECT_NE(delegate.runtimeFactory()->moduleRuntime()->module("MorvaselTabBar"), nullptr);
}

TEST_F(CatalogApplicationTest, OpenedUrlVisitsTheWrapperThenSubscribersOneAndFour) {
  AppDelegate delegate;
  auto before = counts();
  EXPECT_TRUE(delegate.openURL(application_, "app://u", {}));
  // After the event, subscribers 1 and 4 have each recorded one more line, so totalReceived() - 2
  // is the total the wrapper saw. For example, if 1 line had been recorded before, the total after
  // is 3, and the wrapper must have stamped 1, proving it went first.
  EXPECT_THAT(wrapper_->seen, ElementsAre("openURL app://u after " + std::to_string(totalReceived() - 2)));
  EXPECT_EQ(receivedSince(before), (std::vector<std::vector<std::string>>{
                                       {"openURL app://u"}, {}, {}, {"openURL app://u"}, {}, {}, {}, {}}));
}

TEST_F(CatalogApplicationTest, ContinuedActivityVisitsTheWrapperThenSubscribersFourAndSeven) {
  AppDelegate delegate;
  auto before = counts();
  framework::UserActivity activity{runtime::kBrowsingWebActivityType, "https://example.com/p", {}};
  EXPECT_TRUE(delegate.continueUserActivity(application_, activity, [](auto) {}));
  const std::string event = std::string("continueUserActivity ") + runtime::kBrowsingWebActivityType;
  // Here subscribers 4 and 7 record the event, so the same subtraction of 2 gives the total the
  // wrapper saw.
  EXPECT_THAT(wrapper_->seen, ElementsAre(event + " after " + std::to_string(totalReceived() - 2)));
  EXPECT_EQ(receivedSince(before), (std::vector<std::vector<std::string>>{{}, {}, {}, {event}, {}, {}, {event}, {}}));
}

}  // namespace
}  // namespace host
