/*
 * Tests for the native-module runtime, driven through JsDriver: module registration, sync and
 * async calls with their argument checks, promise settlement, listener counting that fires the
 * start and stop observing handlers, event delivery, and native views with props and events. Each
 * RuntimeTest builds a fresh driver over the modules from testEntries and clears the shared
 * recorder before and after, because the test modules log to that one process-wide recorder. Most
 * observing handlers and events run asynchronously, so tests call flush before reading what was
 * recorded. The few plain TESTs build their own environment, driver or view instead of using the
 * fixture.
 */
#include "platform/native-modules/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/environment/environment.h"
#include "platform/native-modules/js_driver.h"
#include "platform/native-modules/test_modules.h"

namespace framework {
namespace {

using testing::recorder;

// UnnamedModule is listed twice: once under its class name and once under the entry name
// "Renamed", so both names must exist in the registry.
std::vector<ModuleEntry> testEntries() {
  return {moduleEntry<testing::EchoModule>(), moduleEntry<testing::TiedModule>(),
          moduleEntry<testing::SecondEchoModule>(), moduleEntry<testing::ViewModule>(),
          moduleEntry<testing::UnnamedModule>(), moduleEntry<testing::UnnamedModule>("Renamed")};
}

class RuntimeTest : public ::testing::Test {
 protected:
  // environment is a member, so it is built before the constructor body creates the driver.
  RuntimeTest() {
    recorder().clear();
    driver = std::make_unique<JsDriver>(testEntries());
    // Only the fixture gives EchoModule its JS thread, so threadLabel inside whereAsync and
    // whereMain can tell the JS thread apart from other threads.
    driver->module<testing::EchoModule>("Echo")->js = &driver->runtime().jsThread();
  }
  ~RuntimeTest() override {
    // The driver is reset before its members are destroyed, so modules and views go before
    // environment does.
    driver.reset();
    recorder().clear();
  }

  platform::Environment environment;
  std::unique_ptr<JsDriver> driver;
};

// ---- registry ----

TEST_F(RuntimeTest, CreatesModulesInEntryOrderUnderTheirNames) {
  std::vector<std::string> names;
  // The registry lists holders in entry order, which is why the expected names follow testEntries.
  for (const auto& holder : driver->runtime().registry().modules()) names.push_back(holder.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Echo", "Tied", "SecondEcho", "Viewer", "UnnamedModule", "Renamed"}));
  EXPECT_EQ(driver->callSync("Renamed", "ping").value, Value("pong"));
  EXPECT_EQ(driver->module("Echo")->typeName(), "EchoModule");
  EXPECT_EQ(driver->module("Echo")->context(), driver->runtime().context());
}

// ---- synchronous functions ----

TEST_F(RuntimeTest, SyncFunctionsReturnJsValues) {
  EXPECT_EQ(driver->callSync("Echo", "add", {1.0, 2.5}).value, Value(3.5));
  EXPECT_EQ(driver->callSync("Echo", "twice", {21.0}).value, Value(42.0));
  // The body returns 0.9f, and a float widened to double is not exactly 0.9, so the expected value
  // is built by the same widening.
  EXPECT_EQ(driver->callSync("Echo", "volume").value, Value(static_cast<double>(0.9f)));
  // A body that returns void yields a default Value, which holds Undefined.
  EXPECT_EQ(driver->callSync("Echo", "nothing").value, Value());
  // With no argument the optional parameter is empty, so the body falls back to "none".
  EXPECT_EQ(driver->callSync("Echo", "maybe").value, Value("none"));
  EXPECT_EQ(driver->callSync("Echo", "maybe", {"x"}).value, Value("x"));
  // The record converts to GlyphOptions: the unknown "extra" key is dropped, and canvasPt and
  // badgeCount keep their defaults of 24 and 0. The returned struct then converts back into a
  // record.
  EXPECT_EQ(driver->callSync("Echo", "glyph", {Record{{"glyphUri", "g"}, {"extra", 1.0}}}).value,
            Value(Record{{"glyphUri", "g"}, {"canvasPt", 24.0}, {"badgeCount", 0.0}}));
}

TEST_F(RuntimeTest, SyncFunctionsRunOnTheJsThreadAndMayWaitForMain) {
  // The body runs on the JS thread and blocks on a sync hop to the main queue. The label it
  // returns was taken on main.
  EXPECT_EQ(driver->callSync("Echo", "syncOnMain").value, Value("main"));
}

TEST_F(RuntimeTest, RefusedArgumentsNeverReachTheBody) {
  CallResult wrongType = driver->callSync("Echo", "fadeInOverlay", {"u", "big", 1.0});
  EXPECT_FALSE(wrongType.ok);
  EXPECT_EQ(wrongType.code, kErrorArgumentType);
  // Arguments are counted from 1, and the name in parentheses comes from the argumentNames given
  // just after fadeInOverlay.
  EXPECT_EQ(wrongType.message, "Echo.fadeInOverlay: argument 2 (size) expected number, got string");

  CallResult tooFew = driver->callSync("Echo", "add", {1.0});
  EXPECT_EQ(tooFew.code, kErrorArgumentCount);
  EXPECT_EQ(tooFew.message, "Echo.add: expected 2 arguments, got 1");

  CallResult fraction = driver->callSync("Echo", "twice", {1.5});
  // An int64 parameter refuses a number with a fraction. 1e19 is also refused because it lies
  // beyond the int64 range.
  EXPECT_EQ(fraction.message, "Echo.twice: argument 1 expected integer, got number 1.5");
  CallResult huge = driver->callSync("Echo", "twice", {1e19});
  EXPECT_EQ(huge.code, kErrorArgumentType);

  EXPECT_EQ(driver->callSync("Nope", "x").code, kErrorModuleNotFound);
  EXPECT_EQ(driver->callSync("Echo", "x").code, kErrorFunctionNotFound);
  // settle is async, and callSync does not find it, so sync and async functions are looked up
  // apart.
  EXPECT_EQ(driver->callSync("Echo", "settle", {"a"}).code, kErrorFunctionNotFound);
  CallResult thrown = driver->callSync("Echo", "throws");
  // A std::exception thrown by a body becomes kErrorException, with the message "Module.function:
  // " followed by what().
  EXPECT_EQ(thrown.code, kErrorException);
  EXPECT_EQ(thrown.message, "Echo.throws: boom");
}

// ---- asynchronous functions ----

TEST_F(RuntimeTest, PromisesSettleWithTheBodysOutcome) {
  EXPECT_EQ(driver->callAsyncAndWait("Echo", "settle", {"hi"}).value, Value("hi!"));
  CallResult refused = driver->callAsyncAndWait("Echo", "refuse");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.code, "E_NOPE");
  EXPECT_EQ(refused.message, "refused");
  EXPECT_EQ(driver->callAsyncAndWait("Echo", "record").value, Value(Record{{"level", 0.5}, {"state", "full"}}));
  EXPECT_EQ(driver->callAsyncAndWait("Echo", "list").value, Value(Array{Record{{"i", 1}}, Record{{"i", 2}}}));
  EXPECT_EQ(driver->callAsyncAndWait("Echo", "hopToMain").value, Value(true));
  // forget drops its Promise without settling it, and the caller then sees kErrorPromiseReleased.
  EXPECT_EQ(driver->callAsyncAndWait("Echo", "forget").code, kErrorPromiseReleased);
}

TEST_F(RuntimeTest, AsyncFunctionsRunOnTheAsyncQueueUnlessTheyNameMain) {
  // Async bodies run on the async queue, which is neither main nor JS, so they give "other".
  // whereMain is followed by runOnMainQueue in the definition and so runs on main.
  EXPECT_EQ(driver->callAsyncAndWait("Echo", "whereAsync").value, Value("other"));
  EXPECT_EQ(driver->callAsyncAndWait("Echo", "whereMain").value, Value("main"));
}

TEST_F(RuntimeTest, AsyncConversionErrorsRejectWithoutRunning) {
  CallResult result = driver->callAsyncAndWait("Echo", "settle", {3.0});
  EXPECT_EQ(result.code, kErrorArgumentType);
  // Numbers in messages use the shortest text that reads back the same, so 3.0 prints as "3".
  EXPECT_EQ(result.message, "Echo.settle: argument 1 expected string, got number 3");
  EXPECT_EQ(driver->callAsyncAndWait("Echo", "settle").message, "Echo.settle: expected 1 argument, got 0");
}

// Only the first settlement counts, and later resolve or reject calls return false. The settled
// state moves with the Promise, and once both objects are gone the callback has still run only
// once.
TEST(Promise, SettlesOnce) {
  std::vector<CallResult> settled;
  {
    Promise promise([&](CallResult result) { settled.push_back(std::move(result)); });
    EXPECT_FALSE(promise.isSettled());
    EXPECT_TRUE(promise.resolve(1.0));
    EXPECT_TRUE(promise.isSettled());
    EXPECT_FALSE(promise.resolve(2.0));
    EXPECT_FALSE(promise.reject("E", "late"));
    Promise moved = std::move(promise);
    EXPECT_TRUE(moved.isSettled());
  }
  ASSERT_EQ(settled.size(), 1u);
  EXPECT_EQ(settled[0].value, Value(1.0));
}

// ---- listener counting ----

TEST_F(RuntimeTest, UntiedHandlersRunForTheFirstAndLastListenerOfAnyEvent) {
  // Untied handlers follow the module's total listener count across all its declared events: start
  // when it goes from 0 to 1, stop when it returns to 0.
  ListenerId a = driver->addListener("Echo", "onEcho", [](const Record&) {});
  driver->flush();
  EXPECT_EQ(recorder().entries(), (std::vector<std::string>{"start"}));
  ListenerId b = driver->addListener("Echo", "onOther", [](const Record&) {});
  ListenerId c = driver->addListener("Echo", "onEcho", [](const Record&) {});
  // Trace: adding a, then b and c, makes 3 listeners; removing a leaves 2. No handler runs.
  driver->removeListener(a);
  driver->flush();
  EXPECT_EQ(recorder().entries(), (std::vector<std::string>{"start"}));
  driver->removeListener(c);
  driver->flush();
  EXPECT_EQ(recorder().entries(), (std::vector<std::string>{"start"}));
  // b was the last listener, so the count reaches 0 and stop runs once.
  driver->removeListener(b);
  driver->flush();
  EXPECT_EQ(recorder().entries(), (std::vector<std::string>{"start", "stop"}));
  driver->removeListener(b);  // removing twice does nothing
  driver->flush();
  EXPECT_EQ(recorder().entries().size(), 2u);
}

TEST_F(RuntimeTest, TiedHandlersFollowTheirOwnEvent) {
  // A tied handler follows only its own event. The untied "any" pair follows the module's total,
  // so on the first onA listener both start handlers run, "start onA" first.
  ListenerId a1 = driver->addListener("Tied", "onA", [](const Record&) {});
  ListenerId a2 = driver->addListener("Tied", "onA", [](const Record&) {});
  driver->flush();
  EXPECT_EQ(recorder().entries(), (std::vector<std::string>{"start onA", "start any"}));
  ListenerId b = driver->addListener("Tied", "onB", [](const Record&) {});
  driver->flush();
  EXPECT_EQ(recorder().entries(), (std::vector<std::string>{"start onA", "start any", "start onB"}));
  recorder().clear();
  // a2 still listens to onA, so removing a1 runs nothing.
  driver->removeListener(a1);
  driver->flush();
  EXPECT_TRUE(recorder().entries().empty());
  driver->removeListener(a2);
  driver->flush();
  EXPECT_EQ(recorder().entries(), (std::vector<std::string>{"stop onA"}));
  // Removing b empties onB and the whole module together, giving "stop onB" and then "stop any".
  driver->removeListener(b);
  driver->flush();
  EXPECT_EQ(recorder().entries(), (std::vector<std::string>{"stop onA", "stop onB", "stop any"}));
}

TEST_F(RuntimeTest, AddAndRemoveAtOnceGiveStartThenStop) {
  // The add and the remove happen inside one JS-thread task. Both handlers are only queued, so
  // they run afterwards and in order, and the pair is not cancelled out.
  driver->runOnJsThread([&] {
    Runtime& runtime = driver->runtime();
    ListenerId id = runtime.addListener("Echo", "onEcho", [](const Record&) {});
    runtime.removeListener(id);
    // Nothing has run yet: the handlers wait until this call has returned.
    recorder().add("call returned");
  });
  driver->flush();
  EXPECT_EQ(recorder().entries(), (std::vector<std::string>{"call returned", "start", "stop"}));
}

// WhereModule's lambdas cannot reach the runtime, so the test stores the runtime's async queue
// here for them to compare against. It is set back to null at the end so no later code sees a
// queue that no longer exists.
std::atomic<dispatch::SerialQueue*> observedQueue{nullptr};

class WhereModule : public Module {
 public:
  using Module::Module;
  Definition definition() override {
    auto where = [](const char* what) {
      dispatch::SerialQueue* queue = observedQueue.load();
      recorder().add(std::string(what) + (queue && queue->isCurrent() ? " on async queue" : " elsewhere"));
    };
    return DefinitionBuilder()
        .name("Where")
        .events({"onWhere"})
        .onStartObserving([where] { where("start"); })
        .onStopObserving([where] { where("stop"); })
        .asyncFunction("where", [] {
          dispatch::SerialQueue* queue = observedQueue.load();
          // This is true only while the body runs on the stored async queue.
          return queue && queue->isCurrent();
        })
        .build();
  }
};

TEST(RuntimeQueues, HandlersAndAsyncFunctionsShareOneUserInitiatedQueue) {
  platform::Environment environment;
  recorder().clear();
  JsDriver driver({moduleEntry<WhereModule>(), moduleEntry<testing::EchoModule>()});
  observedQueue = &driver.runtime().asyncQueue();
  EXPECT_EQ(driver.runtime().asyncQueue().name(), kAsyncQueueName);
  EXPECT_EQ(driver.runtime().asyncQueue().priority(), dispatch::Priority::UserInitiated);
  EXPECT_EQ(driver.runtime().jsThread().name(), kJsThreadName);
  // The listener is added and removed at once, so both start and stop are queued. The test then
  // checks which queue ran them.
  ListenerId id = driver.addListener("Where", "onWhere", [](const Record&) {});
  driver.removeListener(id);
  driver.flush();
  EXPECT_EQ(recorder().entries(), (std::vector<std::string>{"start on async queue", "stop on async queue"}));
  EXPECT_EQ(driver.callAsyncAndWait("Where", "where").value, Value(true));
  observedQueue = nullptr;
  recorder().clear();
}

TEST_F(RuntimeTest, UndeclaredEventsAreNotCounted) {
  // onUnknown is not among Echo's events, so the listener does not count and start does not run.
  driver->addListener("Echo", "onUnknown", [](const Record&) {});
  driver->flush();
  EXPECT_TRUE(recorder().entries().empty());
}

// ---- events ----

TEST_F(RuntimeTest, AnEventFromAWorkerReachesTheListenerOnTheJsThread) {
  testing::Recorder heard;
  const JsThread* js = &driver->runtime().jsThread();
  driver->addListener("Echo", "onEcho", [&, js](const Record& payload) {
    // The label proves the listener ran on the JS thread even though a worker thread sent the
    // event. The float 0.5f widens to exactly 0.5, so the JSON reads {"volume":0.5}.
    heard.add(std::string(testing::threadLabel(js)) + " " + toJson(Value(payload)));
  });
  auto module = driver->module("Echo");
  std::thread worker([module] { module->sendEvent("onEcho", Record{{"volume", 0.5f}}); });
  worker.join();
  driver->flush();
  EXPECT_EQ(heard.entries(), (std::vector<std::string>{R"(js {"volume":0.5})"}));
}

TEST_F(RuntimeTest, EventsReachEveryModuleDeclaringTheName) {
  testing::Recorder heard;
  driver->addListener("Echo", "onEcho", [&](const Record&) { heard.add("Echo"); });
  driver->addListener("SecondEcho", "onEcho", [&](const Record&) { heard.add("SecondEcho"); });
  driver->addListener("Tied", "onEcho", [&](const Record&) { heard.add("Tied"); });  // Tied does not declare it
  // The event sent by Echo reaches listeners of every module that declares onEcho, in registry
  // order. Tied does not declare it, so its listener hears nothing.
  driver->callSync("Echo", "emit", {"onEcho"});
  driver->flush();
  EXPECT_EQ(heard.entries(), (std::vector<std::string>{"Echo", "SecondEcho"}));
}

TEST_F(RuntimeTest, AnEventNoModuleDeclaresReachesNoListener) {
  testing::Recorder heard;
  driver->addListener("Echo", "onUnknown", [&](const Record&) { heard.add("onUnknown"); });
  driver->addListener("Echo", "onEcho", [&](const Record&) { heard.add("onEcho"); });
  auto module = driver->module("Echo");
  std::thread worker([module] {
    // An undeclared event is dropped without affecting the declared one sent after it.
    module->sendEvent("onUnknown", Record{});
    module->sendEvent("onEcho", Record{});
  });
  worker.join();
  driver->flush();
  EXPECT_EQ(heard.entries(), (std::vector<std::string>{"onEcho"}));
}

TEST_F(RuntimeTest, EventsKeepTheirOrderAndStopAtRemoval) {
  testing::Recorder heard;
  ListenerId id = driver->addListener("Echo", "onEcho", [&](const Record& payload) {
    heard.add(toJson(*payload.find("n")));
  });
  auto module = driver->module("Echo");
  // Five events queued from one thread arrive in the order they were sent.
  for (int i = 0; i < 5; ++i) module->sendEvent("onEcho", Record{{"n", i}});
  driver->flush();
  driver->removeListener(id);
  // After removal the listener is gone, so n=9 is never heard.
  module->sendEvent("onEcho", Record{{"n", 9}});
  driver->flush();
  EXPECT_EQ(heard.entries(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

TEST_F(RuntimeTest, AnEventSentAfterTheContextIsGoneIsDropped) {
  testing::Recorder heard;
  driver->addListener("Echo", "onEcho", [&](const Record&) { heard.add("heard"); });
  auto module = driver->module("Echo");
  // invalidateContext clears the module's context, and an event sent later has nowhere to go.
  driver->invalidateContext();
  EXPECT_EQ(module->context(), nullptr);
  module->sendEvent("onEcho", Record{});
  driver->flush();
  EXPECT_TRUE(heard.entries().empty());
}

TEST_F(RuntimeTest, AnEventQueuedWhenTheContextGoesIsDropped) {
  testing::Recorder heard;
  driver->addListener("Echo", "onEcho", [&](const Record&) { heard.add("heard"); });
  auto module = driver->module("Echo");
  // Hold the JS thread so that the event is still queued when the context goes.
  std::atomic<bool> release{false};
  // This task spins until release is set, keeping the JS thread busy so the event stays queued
  // behind it while the context is invalidated.
  driver->runtime().jsThread().async([&] {
    while (!release) std::this_thread::yield();
  });
  module->sendEvent("onEcho", Record{});
  driver->invalidateContext();
  // The spinning task must be let go before flush so the JS thread can drain its queue.
  release = true;
  driver->flush();
  EXPECT_TRUE(heard.entries().empty());
}

TEST_F(RuntimeTest, AnEventSentAfterTheRuntimeIsGoneIsDropped) {
  auto module = driver->module("Echo");
  // The module outlives the runtime through its shared pointer. Its context is then null, and
  // sendEvent has nothing to reach.
  driver.reset();
  module->sendEvent("onEcho", Record{});  // nothing to deliver to, and no crash
  EXPECT_EQ(module->context(), nullptr);
}

TEST_F(RuntimeTest, AListenerMayRemoveItselfWhileItRuns) {
  testing::Recorder heard;
  // first is set to 0 before the lambda captures it by reference. The lambda reads the id only
  // after addListener has stored it.
  ListenerId first = 0;
  first = driver->addListener("Echo", "onEcho", [&](const Record&) {
    heard.add("first");
    driver->runtime().removeListener(first);
  });
  driver->addListener("Echo", "onEcho", [&](const Record&) { heard.add("second"); });
  auto module = driver->module("Echo");
  module->sendEvent("onEcho", Record{});
  module->sendEvent("onEcho", Record{});
  driver->flush();
  // Trace: first removes itself during the first delivery, and second still runs in that same
  // delivery. The second event reaches only second.
  EXPECT_EQ(heard.entries(), (std::vector<std::string>{"first", "second", "second"}));
}

// ---- views ----

TEST_F(RuntimeTest, AViewGetsItsPropsOnMainAndSendsItsEvents) {
  // An empty view name selects the module's view, just as "ProbeView" does.
  ViewHandle view = driver->createView("Viewer", "", Record{{"path", "a.pag"}, {"repeatCount", 3.0}});
  ASSERT_TRUE(view.isValid());
  auto native = driver->nativeView<testing::ProbeView>(view);
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->path, "a.pag");
  EXPECT_EQ(native->repeatCount, 3);
  // Setting path records one thread label, and it is "main" because props are applied on main.
  EXPECT_EQ(native->propThreads, (std::vector<std::string>{"main"}));
  // Only dispatchers named in the view's declared events get bound.
  EXPECT_TRUE(native->onLoad.isBound());
  EXPECT_FALSE(native->onUndeclared.isBound());
  driver->flush();
  // Setting path to "a.pag" fired onLoad with width 10, and the event is visible once flushed.
  EXPECT_EQ(driver->viewEvents(view), (std::vector<ViewEvent>{{"onLoad", Record{{"width", 10}}}}));

  // An empty path makes the setter fire onError. The unknown prop is ignored and produces no view
  // error.
  driver->setProps(view, Record{{"path", ""}, {"playing", false}, {"unknownProp", 1.0}});
  EXPECT_FALSE(native->playing);
  EXPECT_EQ(driver->viewEvents(view).back(), (ViewEvent{"onError", Record{{"message", "empty"}}}));
  EXPECT_TRUE(driver->viewErrors(view).empty());
}

TEST_F(RuntimeTest, AViewIsNeverReusedAndIsTornDownWhenItsUseGoes) {
  ViewHandle first = driver->createView("Viewer", "ProbeView", Record{{"path", "one"}});
  ViewHandle second = driver->createView("Viewer", "ProbeView", Record{{"path", "two"}});
  EXPECT_NE(first, second);
  EXPECT_NE(driver->nativeView(first), driver->nativeView(second));
  std::weak_ptr<NativeView> gone = driver->nativeView(first);
  recorder().clear();
  driver->destroyView(first);
  // Destroying the view calls tearDown, which logs the current path, and then the destructor. No
  // strong reference is left, so the weak pointer expires.
  EXPECT_EQ(recorder().entries(), (std::vector<std::string>{"tearDown one", "view destroyed"}));
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(driver->nativeView(first), nullptr);
}

TEST_F(RuntimeTest, EventsOfADestroyedViewAreDropped) {
  ViewHandle view = driver->createView("Viewer", "", Record{});
  auto native = driver->nativeView<testing::ProbeView>(view);
  driver->destroyView(view);
  // native still holds the ProbeView, so its dispatcher can be called, but the view is destroyed
  // and the event is dropped.
  native->onLoad(Record{{"late", true}});  // the view object outlives its use here
  driver->flush();
  EXPECT_TRUE(driver->viewEvents(view).empty());
}

TEST_F(RuntimeTest, PropsThatDoNotConvertAreReportedAndSkipped) {
  ViewHandle view = driver->createView("Viewer", "", Record{{"repeatCount", 1.5}, {"path", "p"}});
  auto native = driver->nativeView<testing::ProbeView>(view);
  // 1.5 is not an integer, so the repeatCount setter is skipped and the -1 default stays. The
  // other props are still applied.
  EXPECT_EQ(native->repeatCount, -1);
  EXPECT_EQ(native->path, "p");
  EXPECT_EQ(driver->viewErrors(view),
            (std::vector<std::string>{"Viewer.ProbeView: prop repeatCount expected integer, got number 1.5"}));
}

TEST_F(RuntimeTest, UnknownViewsGiveNoHandle) {
  // A view name the module does not have, or a module with no view, gives an invalid handle.
  EXPECT_FALSE(driver->createView("Viewer", "Other").isValid());
  EXPECT_FALSE(driver->createView("Echo", "").isValid());
}

TEST_F(RuntimeTest, ViewsStillHostedAtShutdownAreTornDown) {
  driver->createView("Viewer", "", Record{{"path", "kept"}});
  recorder().clear();
  driver.reset();
  // Resetting the driver tears down any view still hosted, calling tearDown before destruction.
  EXPECT_EQ(recorder().entries(), (std::vector<std::string>{"tearDown kept", "view destroyed"}));
}

TEST(MakeNativeView, BindsDispatchersToAHandMadeSink) {
  platform::Environment environment;
  testing::Recorder sent;
  auto view = makeNativeView<testing::ProbeView>(
      ViewContext::withEventSink([&](const std::string& event, Record) { sent.add(event); }),
      std::vector<std::string>{"onLoad"});
  // onLoad is in the declared list, so it reaches the sink. onError is not declared, so it stays
  // unbound and its call is dropped.
  view->onLoad();
  view->onError();
  EXPECT_EQ(sent.entries(), (std::vector<std::string>{"onLoad"}));
  // A default ViewContext has no sink, so no dispatcher is bound.
  auto detached = makeNativeView<testing::ProbeView>(ViewContext());
  EXPECT_FALSE(detached->onLoad.isBound());
  detached->onLoad();  // dropped
}

}  // namespace
}  // namespace framework
