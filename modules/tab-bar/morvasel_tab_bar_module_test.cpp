/*
 * Tests the module through the fixture's driver and registry: the shape of its definition, what
 * creation queues, the answers of entry points with nothing behind them, and how isMinimized,
 * setConcealed and observing behave across threads. The fixture supplies the tab bar (showTabBar,
 * addGroup), the call helper, the main queue and the event recorder. Tests arrange views first,
 * then call through the driver and drain queues before asserting. The last test builds a module
 * outside the registry, lets it attach a probe and report once, then destroys it and checks that
 * later bar changes report nothing and leave the probe in place.
 */
#include "modules/tab-bar/morvasel_tab_bar_module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/tab-bar/tab_bar_module_fixture.h"

namespace tabbar {
namespace {

using framework::ComponentKind;
using framework::TypeKind;

// Flattens a function's argument list to its kinds, so that a whole signature compares in one
// EXPECT_EQ.
std::vector<TypeKind> argumentKinds(const framework::FunctionDefinition& function) {
  std::vector<TypeKind> kinds;
  for (const auto& argument : function.arguments) kinds.push_back(argument.kind);
  return kinds;
}

// The expected order is the builder's call order in definition(): name, events, the start and stop
// handlers, five synchronous functions, then the two async ones.
TEST_F(TabBarModuleTest, DefinitionListsElevenComponentsInOrder) {
  const auto* holder = driver.runtime().registry().find(kModuleName);
  ASSERT_NE(holder, nullptr);
  const framework::Definition& definition = holder->definition;
  EXPECT_EQ(module()->typeName(), "MorvaselTabBarModule");
  EXPECT_EQ(definition.kinds(),
            (std::vector<ComponentKind>{ComponentKind::Name, ComponentKind::Events, ComponentKind::StartObserving,
                                        ComponentKind::StopObserving, ComponentKind::Function, ComponentKind::Function,
                                        ComponentKind::Function, ComponentKind::Function, ComponentKind::Function,
                                        ComponentKind::AsyncFunction, ComponentKind::AsyncFunction}));
  std::vector<std::string> labels;
  for (const auto& component : definition.components) labels.push_back(component.label());
  // The start and stop handlers carry no label, hence the two empty strings between the event name
  // and the first function.
  EXPECT_EQ(labels, (std::vector<std::string>{"MorvaselTabBar", "onMinimizedChange", "", "", "isMinimized",
                                              "fadeInOverlay", "rearmMinimize", "parkMinimize", "setConcealed",
                                              "cutCircleAvatar", "composeBadgedGlyph"}));
  // Neither observing handler is bound to a single event.
  EXPECT_FALSE(definition.components[2].event.has_value());
  EXPECT_FALSE(definition.components[3].event.has_value());

  struct Signature {
    const char* name;
    std::vector<TypeKind> arguments;
    TypeKind result;
  };
  // For the two async functions the Promise is the trailing argument kind and the result kind is
  // Void, since they answer by settling the promise.
  const Signature signatures[] = {
      {"isMinimized", {}, TypeKind::Bool},
      {"fadeInOverlay", {TypeKind::String, TypeKind::Double, TypeKind::Double}, TypeKind::Int64},
      {"rearmMinimize", {}, TypeKind::Bool},
      {"parkMinimize", {}, TypeKind::Bool},
      {"setConcealed", {TypeKind::Bool, TypeKind::Double}, TypeKind::Bool},
      {"cutCircleAvatar", {TypeKind::String, TypeKind::Int64, TypeKind::String, TypeKind::Promise}, TypeKind::Void},
      {"composeBadgedGlyph", {TypeKind::Record, TypeKind::Promise}, TypeKind::Void},
  };
  for (const auto& signature : signatures) {
    SCOPED_TRACE(signature.name);
    const auto* function = definition.findFunction(signature.name);
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(argumentKinds(*function), signature.arguments);
    EXPECT_EQ(function->result.kind, signature.result);
    // All seven functions are expected to report the async-queue kind, the synchronous ones
    // included.
    EXPECT_EQ(function->queue.kind, framework::FunctionQueue::Kind::AsyncQueue);
  }
}

// Creating the module and flushing the driver must leave the main queue empty: the only main-queue
// work in definition() sits behind the observing handlers, and no listener has been added.
TEST_F(TabBarModuleTest, CreationDoesNoWork) {
  driver.flush();
  EXPECT_FALSE(env.mainQueue().hasPendingWork());
}

// Entry points whose work lives elsewhere answer with their failure value, on a module nobody
// listens to.
TEST_F(TabBarModuleTest, UnbuiltComponentsAnswerWithTheirFailureValue) {
  showTabBar();
  addGroup(2);
  struct Case {
    const char* function;
    framework::Array args;
    framework::Value expected;
  };
  // With a two-group bar shown and no listener, fadeInOverlay is expected to answer 0.
  const Case syncCases[] = {
      {"fadeInOverlay", {"file:///icon.png", 25.0, 400.0}, framework::Value(0)},
  };
  for (const auto& c : syncCases) {
    SCOPED_TRACE(c.function);
    const auto result = call(c.function, c.args);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.value, c.expected);
  }
  // The args lists leave out the Promise argument; the awaited result is compared with the settled
  // value, false for both renderers.
  const Case asyncCases[] = {
      {"cutCircleAvatar", {"file:///a.png", 96, "file:///out.png"}, framework::Value(false)},
      {"composeBadgedGlyph", {framework::Record{{"label", "3"}}}, framework::Value(false)},
  };
  for (const auto& c : asyncCases) {
    SCOPED_TRACE(c.function);
    const auto result = driver.callAsyncAndWait(kModuleName, c.function, c.args);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.value, c.expected);
  }
}

// No tab bar is shown, yet the request still lands in the concealed field, read through the test
// peer; a second call with false clears it.
TEST_F(TabBarModuleTest, SetConcealedStoresTheRequestOnTheMainThreadWithoutATabBar) {
  ASSERT_TRUE(call("setConcealed", {true, 250.0}).ok);
  EXPECT_TRUE(MorvaselTabBarModuleTestPeer::concealed(*module()));
  ASSERT_TRUE(call("setConcealed", {false, 0.0}).ok);
  EXPECT_FALSE(MorvaselTabBarModuleTestPeer::concealed(*module()));
}

TEST_F(TabBarModuleTest, IsMinimizedGivesTheSameAnswerFromTheJsThreadAndTheMainThread) {
  const auto* isMinimized = driver.runtime().registry().find(kModuleName)->definition.findFunction("isMinimized");
  ASSERT_NE(isMinimized, nullptr);
  // Drains the main queue first, so that the pending-work check afterwards sees only what
  // invokeSync itself queued; on the main thread runOnMainSync runs the body inline and queues
  // nothing.
  auto onMainThread = [&] {
    env.mainQueue().runUntilIdle();
    framework::ArgumentError error;
    auto value = isMinimized->invokeSync({}, error);
    // Inline on the main thread: nothing was queued for it.
    EXPECT_FALSE(env.mainQueue().hasPendingWork());
    return value.value_or(framework::Value());
  };

  // The same three bar states are read twice each: through call, from the JS thread, and through
  // invokeSync on the main thread.
  EXPECT_EQ(call("isMinimized").value, framework::Value(false));  // no tab bar at all
  EXPECT_EQ(onMainThread(), framework::Value(false));

  // A lone group reads as minimized before any listener has attached a probe; adding a second
  // group turns the answer back to false.
  showTabBar();
  auto single = addGroup(1);
  EXPECT_EQ(call("isMinimized").value, framework::Value(true));  // the layout guess, while detached
  EXPECT_EQ(onMainThread(), framework::Value(true));

  addGroup(2);
  EXPECT_EQ(call("isMinimized").value, framework::Value(false));
  EXPECT_EQ(onMainThread(), framework::Value(false));
}

// The start and stop handlers each queue their body on the main queue; run in that order,
// detachProbe undoes attachProbe, so after the flush the bar carries no probe.
TEST_F(TabBarModuleTest, ListenerAddedAndRemovedAtOnceAttachesThenDetaches) {
  showTabBar();
  addGroup(2);
  listenerId = driver.addListener(kModuleName, kMinimizedChangeEvent, events.listener());
  driver.removeListener(listenerId);
  driver.flush();
  EXPECT_FALSE(barHasProbe());
}

// A module that declares the tab bar event and nothing else: listeners here hear every module
// that sends it, including a tab bar module made outside the registry.
class EventOnlyModule : public framework::Module {
 public:
  using Module::Module;
  framework::Definition definition() override {
    return framework::DefinitionBuilder().name("EventOnly").events({kMinimizedChangeEvent}).build();
  }
};

class DestroyedModule : public TabBarModuleTest {
 protected:
  // A second driver whose registry holds only EventOnlyModule, so the standalone module's events
  // reach a listener without any registered tab bar module.
  framework::JsDriver eventDriver{{framework::moduleEntry<EventOnlyModule>()}};
};

TEST_F(DestroyedModule, LeavesAnInertProbeAndSendsNothing) {
  showTabBar();
  auto full = addGroup(2);
  // A hidden single-item group beside a visible two-item one, so the attach-time report is 0.
  auto single = addGroup(1, /*hidden=*/true);
  eventDriver.addListener("EventOnly", kMinimizedChangeEvent, events.listener());
  eventDriver.flush();

  auto standalone = std::make_shared<MorvaselTabBarModule>(eventDriver.runtime().context());
  auto definition = standalone->definition();
  // Calls the start handler directly; it only queues attachProbe, which runs when the main queue
  // is drained on the next line.
  definition.componentsOf(ComponentKind::StartObserving).front()->handler();
  env.mainQueue().runUntilIdle();
  eventDriver.flush();
  // Exactly one report, 0, from the attach.
  ASSERT_EQ(events.values(), std::vector<int>{0});
  ASSERT_TRUE(barHasProbe());

  // The definition's closures hold the module strongly, so both the last shared pointer and the
  // definition must go before the weak pointer expires.
  std::weak_ptr<MorvaselTabBarModule> weak = standalone;
  standalone.reset();
  definition = {};
  ASSERT_TRUE(weak.expired());

  // Every path that reported before: layout passes, window moves, subview and bar changes.
  bar->setFrame(ui::makeRect(0, 700, 390, 144));
  single->setHidden(false);
  full->setHidden(true);
  bar->setAlpha(0.5);
  addGroup(3);
  env.mainQueue().runUntilIdle();
  // Removing the bar from its superview and adding it back under the controller's view moves it
  // between windows.
  bar->removeFromSuperview();
  controller->view()->addSubview(bar);
  env.mainQueue().runUntilIdle();
  eventDriver.flush();
  // Still only the attach-time 0, and the probe remains in the bar because destroying the module
  // removes nothing.
  EXPECT_EQ(events.values(), std::vector<int>{0});
  EXPECT_TRUE(barHasProbe());
}

}  // namespace
}  // namespace tabbar
