/*
 * Tests how the subscriber registry and the two delegate bases pass lifecycle calls on to
 * subscribers. The tests expect a registry to hold the legacy wrapper first, then subscribers in
 * the order they were registered or loaded from a catalog, and they expect building an
 * AppDelegateBase to send willBeginInitialisation to each at once. Recording subscribers append
 * "<name> <call>" to a shared Recorder, so a test can compare the exact visiting order after
 * clearing the log of construction entries. The tests also fix how answers combine: URL and
 * activity answers are ORed, launch always answers true, fetch completions are joined into one
 * call, and orientation masks intersect.
 */
#include "platform/native-modules/app_delegate.h"

#include <gtest/gtest.h>

#include "platform/environment/environment.h"
#include "platform/native-modules/test_modules.h"
#include "platform/ui/application.h"
#include "platform/ui/view.h"

namespace framework {
namespace {

using testing::Recorder;

// Records each call under its name; answers as configured.
class RecordingSubscriber : public AppDelegateSubscriber {
 public:
  // answer is returned only by the calls whose result is optional; the Boolean calls return note's
  // constant true instead.
  RecordingSubscriber(std::string name, Recorder& log, bool answer = false) : name_(std::move(name)), log_(log), answer_(answer) {}

  bool willBeginInitialisation() override { return note("willBeginInitialisation"); }
  // The log entry tells absent launch options from present ones, so a test can see that both kinds
  // are forwarded.
  std::optional<bool> didFinishLaunching(ui::Application&, const std::optional<LaunchOptions>& options) override {
    note(options ? "didFinishLaunching with options" : "didFinishLaunching");
    return answer_;
  }
  bool didBecomeActive(ui::Application&) override { return note("didBecomeActive"); }
  std::optional<bool> openURL(ui::Application&, const std::string& url, const OpenUrlOptions&) override {
    note("openURL " + url);
    return answer_;
  }
  std::optional<bool> continueUserActivity(ui::Application&, const UserActivity& activity,
                                           RestorationHandler) override {
    note("continueUserActivity " + activity.activityType);
    return answer_;
  }
  bool performFetch(ui::Application&, FetchCompletion completion) override {
    note("performFetch");
    // The completion is kept rather than called, so the test decides when, and how often, this
    // subscriber finishes its fetch.
    pendingFetch = std::move(completion);
    return true;
  }
  // Nothing is logged here; mask stays empty until a test sets it, which gives the unrestricted
  // default case.
  std::optional<InterfaceOrientationMask> supportedInterfaceOrientations(ui::Application&, ui::Window*) override {
    return mask;
  }
  bool customizeRootView(const std::shared_ptr<ui::View>&) override { return note("customizeRootView"); }

  FetchCompletion pendingFetch;
  std::optional<InterfaceOrientationMask> mask;

 private:
  // Always true, so every Boolean call on a RecordingSubscriber reports success.
  bool note(const std::string& what) {
    log_.add(name_ + " " + what);
    return true;
  }
  std::string name_;
  Recorder& log_;
  bool answer_;
};

// Takes nothing but URLs.
class UrlOnlySubscriber : public AppDelegateSubscriber {
 public:
  // Overrides only openURL, so its entry shows up for no other call: the inherited defaults add
  // nothing to the log.
  explicit UrlOnlySubscriber(Recorder& log) : log_(log) {}
  std::optional<bool> openURL(ui::Application&, const std::string&, const OpenUrlOptions&) override {
    log_.add("urlOnly openURL");
    return true;
  }

 private:
  Recorder& log_;
};

class AppDelegateTest : public ::testing::Test {
 protected:
  platform::Environment environment;
  Recorder log;
  SubscriberRegistry registry;
  ui::Application& app = ui::Application::shared();
};

TEST_F(AppDelegateTest, TheLegacyWrapperComesFirst) {
  registry.registerSubscriber(std::make_shared<RecordingSubscriber>("first", log));
  // Two, because the legacy wrapper is already present before any registration.
  ASSERT_EQ(registry.subscribers().size(), 2u);
  EXPECT_EQ(registry.subscribers().front().get(), &registry.legacyWrapper());
}

TEST_F(AppDelegateTest, FanOutVisitsTheWrapperThenSubscribersInOrder) {
  // Components added to the wrapper are reached through the wrapper's first slot, ahead of every
  // registered subscriber.
  registry.legacyWrapper().addComponent(std::make_shared<RecordingSubscriber>("legacy", log));
  registry.registerSubscriber(std::make_shared<RecordingSubscriber>("one", log));
  registry.registerSubscriber(std::make_shared<UrlOnlySubscriber>(log));
  registry.registerSubscriber(std::make_shared<RecordingSubscriber>("two", log));
  // Construction itself sends willBeginInitialisation to every subscriber; UrlOnlySubscriber
  // leaves that call to the base, so it logs nothing.
  AppDelegateBase delegate(registry);
  EXPECT_EQ(log.entries(), (std::vector<std::string>{"legacy willBeginInitialisation", "one willBeginInitialisation",
                                                     "two willBeginInitialisation"}));
  log.clear();
  delegate.didBecomeActive(app);
  EXPECT_EQ(log.entries(), (std::vector<std::string>{"legacy didBecomeActive", "one didBecomeActive",
                                                     "two didBecomeActive"}));
  log.clear();
  // openURL is the only call UrlOnlySubscriber implements, and its entry falls in registration
  // order between one and two.
  EXPECT_TRUE(delegate.openURL(app, "app://x", {}));
  EXPECT_EQ(log.entries(), (std::vector<std::string>{"legacy openURL app://x", "one openURL app://x",
                                                     "urlOnly openURL", "two openURL app://x"}));
}

TEST_F(AppDelegateTest, OpenUrlAndContinueUserActivityAreOredWithoutShortCircuit) {
  registry.registerSubscriber(std::make_shared<RecordingSubscriber>("yes", log, true));
  registry.registerSubscriber(std::make_shared<RecordingSubscriber>("no", log, false));
  AppDelegateBase delegate(registry);
  log.clear();
  EXPECT_TRUE(delegate.openURL(app, "u", {}));
  EXPECT_TRUE(delegate.continueUserActivity(app, UserActivity{"browsing", std::nullopt, {}}, nullptr));
  // The "no" entries that follow a true answer from "yes" show that a true answer does not stop
  // the remaining calls.
  EXPECT_EQ(log.entries(), (std::vector<std::string>{"yes openURL u", "no openURL u", "yes continueUserActivity browsing",
                                                     "no continueUserActivity browsing"}));
}

TEST_F(AppDelegateTest, NobodyAcceptingAnswersFalse) {
  registry.registerSubscriber(std::make_shared<RecordingSubscriber>("no", log, false));
  AppDelegateBase delegate(registry);
  EXPECT_FALSE(delegate.openURL(app, "u", {}));
  EXPECT_FALSE(delegate.continueUserActivity(app, UserActivity{"t", std::nullopt, {}}, nullptr));
  // With only the legacy wrapper and no components, openURL still answers false.
  SubscriberRegistry empty;
  AppDelegateBase bare(empty);
  EXPECT_FALSE(bare.openURL(app, "u", {}));
}

TEST_F(AppDelegateTest, DidFinishLaunchingAnswersTrueWhateverTheyAnswer) {
  registry.registerSubscriber(std::make_shared<RecordingSubscriber>("no", log, false));
  AppDelegateBase delegate(registry);
  log.clear();
  // True even though the single subscriber answered false; the call is forwarded both without
  // options and with them.
  EXPECT_TRUE(delegate.didFinishLaunching(app, std::nullopt));
  EXPECT_TRUE(delegate.didFinishLaunching(app, LaunchOptions{{"url", Value("x")}}));
  EXPECT_EQ(log.entries(), (std::vector<std::string>{"no didFinishLaunching", "no didFinishLaunching with options"}));
}

TEST_F(AppDelegateTest, FetchCompletionRunsOnceAfterEveryImplementer) {
  auto first = std::make_shared<RecordingSubscriber>("first", log);
  auto second = std::make_shared<RecordingSubscriber>("second", log);
  registry.registerSubscriber(first);
  registry.registerSubscriber(second);
  AppDelegateBase delegate(registry);
  std::vector<BackgroundFetchResult> results;
  // The delegate's completion is held back until each implementer has called its own.
  delegate.performFetch(app, [&](BackgroundFetchResult result) { results.push_back(result); });
  EXPECT_TRUE(results.empty());
  first->pendingFetch(BackgroundFetchResult::NewData);
  EXPECT_TRUE(results.empty());
  second->pendingFetch(BackgroundFetchResult::Failed);
  second->pendingFetch(BackgroundFetchResult::Failed);  // a second call is ignored
  // With first reporting NewData and second Failed, the one forwarded result is expected to be
  // NewData.
  EXPECT_EQ(results, (std::vector<BackgroundFetchResult>{BackgroundFetchResult::NewData}));

  SubscriberRegistry empty;
  AppDelegateBase bare(empty);
  bare.performFetch(app, [&](BackgroundFetchResult result) { results.push_back(result); });
  // With no implementer at all, the completion is expected to run during the call itself, with
  // NoData.
  EXPECT_EQ(results.back(), BackgroundFetchResult::NoData);
}

TEST_F(AppDelegateTest, OrientationMasksIntersect) {
  auto first = std::make_shared<RecordingSubscriber>("first", log);
  auto second = std::make_shared<RecordingSubscriber>("second", log);
  registry.registerSubscriber(first);
  registry.registerSubscriber(second);
  AppDelegateBase delegate(registry);
  // Neither mask is set yet, so nothing restricts the answer and the full mask comes back.
  EXPECT_EQ(delegate.supportedInterfaceOrientations(app, nullptr), kOrientationMaskAll);
  first->mask = kOrientationPortrait | kOrientationLandscapeLeft;
  second->mask = kOrientationPortrait;
  // (Portrait | LandscapeLeft) & Portrait leaves Portrait.
  EXPECT_EQ(delegate.supportedInterfaceOrientations(app, nullptr), kOrientationPortrait);
}

TEST_F(AppDelegateTest, RootViewCustomisationReachesImplementersInOrder) {
  registry.registerSubscriber(std::make_shared<UrlOnlySubscriber>(log));
  registry.registerSubscriber(std::make_shared<RecordingSubscriber>("splash", log));
  RuntimeFactoryDelegateBase factoryDelegate(registry);
  log.clear();
  // UrlOnlySubscriber does not implement customizeRootView, so only splash logs an entry.
  factoryDelegate.customizeRootView(std::make_shared<ui::View>());
  EXPECT_EQ(log.entries(), (std::vector<std::string>{"splash customizeRootView"}));
  // There is no provider until one is set; the getter then returns that same shared_ptr.
  EXPECT_EQ(factoryDelegate.dependencyProvider(), nullptr);
  auto provider = std::make_shared<DependencyProvider>();
  factoryDelegate.setDependencyProvider(provider);
  EXPECT_EQ(factoryDelegate.dependencyProvider(), provider);
}

class FixedHandler : public RuntimeDelegateHandler {
 public:
  // A fixed answer, so the registry's handler lookup after loadCatalog has a known result.
  std::optional<std::string> bundleURL() override { return "file:///updates/launch.bundle"; }
};

class Catalog : public ModuleCatalogBase {
 public:
  // Empty subscribers: after loading, only their dynamic types are checked.
  class A : public AppDelegateSubscriber {};
  class B : public AppDelegateSubscriber {};
  std::vector<SubscriberClass> appDelegateSubscriberClasses() const override {
    return {subscriberClass<A>(), subscriberClass<B>()};
  }
  std::vector<RuntimeDelegateHandlerEntry> runtimeDelegateHandlerEntries() const override {
    return {runtimeDelegateHandlerEntry<FixedHandler>("expo-updates")};
  }
  // Decoding "{}" succeeds, as the entitlements test also checks, and gives empty entitlements.
  CodeSignEntitlements codeSignEntitlements() const override { return decodeEntitlements("{}").value(); }
};

TEST_F(AppDelegateTest, LoadingACatalogRegistersItsSubscribersAfterTheWrapper) {
  Catalog catalog;
  registry.loadCatalog(catalog);
  // The wrapper plus one instance each of A and B, in the order the catalog lists their classes.
  ASSERT_EQ(registry.subscribers().size(), 3u);
  EXPECT_EQ(registry.subscribers()[0].get(), &registry.legacyWrapper());
  EXPECT_NE(dynamic_cast<Catalog::A*>(registry.subscribers()[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<Catalog::B*>(registry.subscribers()[2].get()), nullptr);
  EXPECT_EQ(registry.handlerBundleURL(), "file:///updates/launch.bundle");
  EXPECT_EQ(catalog.codeSignEntitlements(), CodeSignEntitlements{});
  // className is the bare name, without the Catalog qualifier.
  EXPECT_EQ(subscriberClass<Catalog::A>().className, "A");
}

TEST(Entitlements, DecodeAppGroupsOrRefuse) {
  EXPECT_EQ(decodeEntitlements("{}"), CodeSignEntitlements{});
  auto groups = decodeEntitlements(R"({"appGroups":["group.a"]})");
  ASSERT_TRUE(groups);
  EXPECT_EQ(groups->appGroups, (std::vector<std::string>{"group.a"}));
  EXPECT_FALSE(decodeEntitlements("not json"));
  // Text that is not JSON and an appGroups value that is not an array are both refused, with no
  // partial result.
  EXPECT_FALSE(decodeEntitlements(R"({"appGroups":"x"})"));
}

TEST(SharedRegistry, BelongsToTheEnvironment) {
  SubscriberRegistry* first = nullptr;
  {
    platform::Environment environment;
    first = &SubscriberRegistry::shared();
    first->registerSubscriber(std::make_shared<AppDelegateSubscriber>());
    // Two inside this environment: the wrapper plus the subscriber registered just above.
    EXPECT_EQ(SubscriberRegistry::shared().subscribers().size(), 2u);
  }
  platform::Environment environment;
  // A new Environment gives a fresh shared registry that holds only the wrapper, so the earlier
  // registration did not outlive its environment.
  EXPECT_EQ(SubscriberRegistry::shared().subscribers().size(), 1u);
}

}  // namespace
}  // namespace framework
