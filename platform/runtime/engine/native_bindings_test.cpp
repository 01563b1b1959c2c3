/*
 * Tests the native bindings that expose framework modules and views to scripts run by the embedded
 * engine. Each test builds a framework runtime holding ProbeModule and Bare, then creates an
 * engine and installs the bindings on the runtime's JS thread. run() executes script source there
 * and blocks until it has run. console.log output and reported errors go into two Logs, while
 * tearDown and observer start/stop calls go into the process-wide handlerLog. Work the framework
 * queues for later only happens while the test serves the main queue, so tests call runUntil or
 * runUntilIdle before checking results that arrive in later tasks.
 */
#include "platform/runtime/engine/native_bindings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/environment/environment.h"
#include "platform/native-modules/framework.h"

namespace engine {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// A thread-safe log: the JS thread and the framework's queues write, the test reads.
class Log {
 public:
  void add(std::string line) {
    // Writers are the JS thread and framework queues while the test thread reads, so every access
    // takes the same mutex.
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> lines() const {
    // Returns a copy made under the lock, so the caller can go through it while other threads keep
    // appending.
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// A function-local static, so module and view code, which gets no pointer to the fixture, can
// still record. The fixture clears it on construction and destruction so each test sees only its
// own lines.
Log& handlerLog() {
  static Log log;
  return log;
}

// tearDown logs the last path set, so a test can tell which view ended. The path prop also fires
// onLoad with the same path.
class ProbeView : public framework::NativeView {
 public:
  using NativeView::NativeView;
  void tearDown() override { handlerLog().add("tearDown " + path); }
  framework::EventDispatcher onLoad{"onLoad"};
  std::string path;
  std::int64_t count = 0;
};

// Covers synchronous functions of several argument types, asynchronous functions that either take
// a promise or return a value, two events and one view type.
class ProbeModule : public framework::Module {
 public:
  using Module::Module;
  framework::Definition definition() override {
    // The closures capture a weak pointer instead of a shared one, so the definition does not keep
    // its own module alive. emit and hold lock it only when they are called.
    std::weak_ptr<Module> weak = weak_from_this();
    return framework::DefinitionBuilder()
        .name("Probe")
        .events({"onPing", "onOther"})
        .onStartObserving([] { handlerLog().add("start observing"); })
        .onStopObserving([] { handlerLog().add("stop observing"); })
        .function("add", [](double a, double b) { return a + b; })
        .function("info", [] {
          return framework::Record{{"name", "probe"}, {"list", framework::Array{1, "two", framework::Value::null()}},
                                   {"ok", true}};
        })
        .function("twice", [](std::int64_t n) { return n * 2; })
        .function("identity", [](double x) { return x; })
        .function("shout", [](std::string text, std::optional<bool> twice) {
          // A missing or null second argument becomes an empty optional and counts as false:
          // shout('hi') gives "hi!", while shout('hi', true) gives "hihi!".
          return twice.value_or(false) ? text + text + "!" : text + "!";
        })
        .function("echo", [](framework::Value value) { return value; })
        .function("fail", []() -> bool { throw std::runtime_error("broken inside"); })
        .function("emit",
                  [weak](std::string event, double value) {
                    // If the module is already gone, nothing is sent.
                    if (auto self = weak.lock()) self->sendEvent(event, framework::Record{{"value", value}});
                  })
        .asyncFunction("echoLater", [](std::string text, framework::Promise promise) { promise.resolve(text + "!"); })
        .asyncFunction("refuse", [](framework::Promise promise) { promise.reject("E_NOPE", "refused"); })
        .asyncFunction("record", [] { return framework::Record{{"level", 0.5}, {"state", "full"}}; })
        .asyncFunction("hold",
                       [weak](framework::Promise promise) {
                         auto self = std::static_pointer_cast<ProbeModule>(weak.lock());
                         std::lock_guard lock(self->mutex);
                         // The promise is stored unsettled so the test can settle it later, even
                         // after the engine is gone.
                         self->held = std::make_shared<framework::Promise>(std::move(promise));
                       })
        .view<ProbeView>([](framework::ViewBuilder<ProbeView>& view) {
          view.events({"onLoad"});
          view.prop("path", [](ProbeView& v, std::string path) {
            v.path = path;
            // Each path change fires onLoad with the new path, which the view tests see as lines
            // such as "onLoad a.pag".
            v.onLoad(framework::Record{{"path", path}});
          });
          view.prop("count", [](ProbeView& v, std::int64_t count) { v.count = count; });
        })
        .build();
  }

  // The promise of the last hold(), settled by the test.
  std::shared_ptr<framework::Promise> takeHeld() {
    std::lock_guard lock(mutex);
    // Moving out leaves held empty, so a second call returns null until hold runs again.
    return std::move(held);
  }
  std::mutex mutex;
  std::shared_ptr<framework::Promise> held;
};

// A module with one function and no events or view. It is used for the key listing and for the
// "has no view" error.
class Bare : public framework::Module {
 public:
  using Module::Module;
  framework::Definition definition() override {
    return framework::DefinitionBuilder().name("Bare").function("ping", [] { return true; }).build();
  }
};

// The bindings on a real framework runtime: the test thread is the main thread (manual clock),
// the engine lives on the runtime's JS thread, console.log lines and reported errors are logged.
class BindingsTest : public ::testing::Test {
 protected:
  BindingsTest() {
    handlerLog().clear();
    runtime = framework::Runtime::create({framework::moduleEntry<ProbeModule>(), framework::moduleEntry<Bare>()});
    EngineOptions options;
    options.out = [this](std::string_view line) { out.add(std::string(line)); };
    // Error-stream lines are prefixed so they stay distinguishable from ordinary output in the
    // same log.
    options.err = [this](std::string_view line) { out.add("error: " + std::string(line)); };
    options.reportError = [this](const ScriptError& error) { errors.add(error.message); };
    // The engine and bindings are created on the JS thread. sync makes the test body wait until
    // the install has finished.
    runtime->jsThread().sync([&] {
      engine = JsEngine::create(runtime->jsThread(), options);
      bindings = NativeBindings::install(*engine, *runtime);
    });
  }
  ~BindingsTest() override {
    // Engine and bindings are released before the runtime they were installed on.
    destroyEngine();
    runtime.reset();
    handlerLog().clear();
  }

  void destroyEngine() {
    runtime->jsThread().sync([&] {
      // Bindings are released before the engine, on the JS thread.
      bindings.reset();
      engine.reset();
    });
    // Main-queue work posted during the release, such as view teardown or stop observing, runs
    // here before the test looks at the logs.
    environment.mainQueue().runUntilIdle();
  }
  void run(const std::string& source) {
    // The expectation runs inside the JS-thread task, so a script that fails to run fails the test
    // and prints its source.
    runtime->jsThread().sync([&] { EXPECT_TRUE(engine->runScript(source, "probe.js")) << source; });
  }
  // Serves the main queue until the JS side has printed `count` lines in all.
  std::vector<std::string> waitForLines(std::size_t count) {
    // Gives up after the bound passed to runUntil and records a failure, but still returns what
    // arrived, so the caller's matcher shows the actual lines.
    EXPECT_TRUE(environment.mainQueue().runUntil([&] { return out.size() >= count; }, 10)) << "lines: " << out.size();
    return out.lines();
  }
  template <class T>
  T onJs(const std::function<T()>& body) {
    // Runs body on the JS thread and hands back its result; the tests read binding and runtime
    // counts this way.
    return runtime->jsThread().sync(body);
  }

  platform::Environment environment;
  std::shared_ptr<framework::Runtime> runtime;
  Log out;
  Log errors;
  std::shared_ptr<JsEngine> engine;
  std::shared_ptr<NativeBindings> bindings;
};

TEST_F(BindingsTest, SynchronousFunctionsReturnTheirValues) {
  // The second line checks that requireModule returns the same object each time, and the last line
  // that a module's keys are its name, its functions and addListener.
  run("const probe = morvasel.requireModule('Probe');\n"
      "console.log(probe.add(1, 2.5), probe.twice(21), probe.name, morvasel.requireModule('Probe') === probe);\n"
      "console.log(probe.info());\n"
      "console.log(typeof probe.echoLater, typeof probe.addListener, Object.keys(morvasel.requireModule('Bare')));");
  EXPECT_THAT(out.lines(), ElementsAre("3.5 42 Probe true", R"({"name":"probe","list":[1,"two",null],"ok":true})",
                                       R"(function function ["name","ping","addListener"])"));
}

// Numbers, Booleans and strings cross without framework values in between; every number must come
// back as itself, whichever way the result is made (small integer or heap number).
TEST_F(BindingsTest, ScalarsCrossBothWaysUnchanged) {
  // The numbers sit around the 2^30 and 2^31 boundaries and include -0 and NaN. Object.is treats
  // -0 and NaN as equal only to themselves, so a count of 0 means each came back exact.
  run("const probe = morvasel.requireModule('Probe');\n"
      "const numbers = [0, -0, 1, -1, 1.5, 2 ** 30 - 1, 2 ** 30, -(2 ** 30), -(2 ** 30) - 1, 2 ** 31, 2 ** 53 + 2,\n"
      "                 1e300, -1e-300, Infinity, -Infinity, NaN];\n"
      "console.log(numbers.filter(x => !Object.is(probe.identity(x), x)).length);\n"
      "console.log(probe.shout('hi'), probe.shout('ü'.repeat(20), true).length, probe.shout('', null));\n"
      "console.log(probe.shout('a\\uD800b') === 'a\\uFFFDb!');");
  // 'ü' repeated 20 times is 20 UTF-16 units, doubled to 40, plus "!" makes 41. shout('', null)
  // gives just "!". The third check shows a lone surrogate arriving as U+FFFD.
  EXPECT_THAT(out.lines(), ElementsAre("0", "hi! 41 !", "true"));
  EXPECT_THAT(errors.lines(), IsEmpty());
}

TEST_F(BindingsTest, RefusedCallsThrowTheFrameworksErrors) {
  run("const probe = morvasel.requireModule('Probe');\n"
      "const attempts = [() => probe.twice(1.5), () => probe.add(1), () => probe.fail(),\n"
      "                  () => morvasel.requireModule('Missing')];\n"
      "for (const attempt of attempts) {\n"
      "  try { attempt(); console.log('no error'); }\n"
      "  catch (e) { console.log(e.constructor.name + '|' + e.code + '|' + e.message); }\n"
      "}");
  // Calls the same functions through the runtime without JS, so the messages the bindings throw
  // can be compared with the framework's own messages.
  const auto direct = [&](const char* function, framework::Array args) {
    return onJs<framework::CallResult>([&] { return runtime->callSync("Probe", function, args); });
  };
  const framework::CallResult notInteger = direct("twice", {1.5});
  const framework::CallResult tooFew = direct("add", {1.0});
  EXPECT_THAT(out.lines(), ElementsAre("TypeError|ERR_ARGUMENT_TYPE|" + notInteger.message,
                                       "TypeError|ERR_ARGUMENT_COUNT|" + tooFew.message,
                                       "Error|ERR_EXCEPTION|Probe.fail: broken inside",
                                       "Error|ERR_MODULE_NOT_FOUND|no native module named Missing"));
  // Pins the framework's text for one refusal, so the JS-side lines above are checked against a
  // known message.
  EXPECT_EQ(notInteger.message, "Probe.twice: argument 1 expected integer, got number 1.5");
}

// What cannot cross to native code at all is refused like any argument that does not fit.
TEST_F(BindingsTest, FunctionsSymbolsAndBigIntegersAreArgumentTypeErrors) {
  // The last attempt goes through an asynchronous function, so the refusal arrives as a rejection
  // in a later task. That is why the test waits for five lines.
  run("const probe = morvasel.requireModule('Probe');\n"
      "const attempts = [() => probe.twice(() => 1), () => probe.add(1, Symbol('s')), () => probe.twice(10n),\n"
      "                  () => probe.echo([() => 1])];\n"
      "for (const attempt of attempts) {\n"
      "  try { attempt(); console.log('no error'); }\n"
      "  catch (e) { console.log(e.constructor.name + '|' + e.code + '|' + e.message); }\n"
      "}\n"
      "probe.echoLater(10n).catch(e => console.log('rejected', e.constructor.name, e.code));");
  EXPECT_THAT(waitForLines(5),
              ElementsAre("TypeError|ERR_ARGUMENT_TYPE|Probe.twice: argument 1 expected integer, got function",
                          "TypeError|ERR_ARGUMENT_TYPE|Probe.add: argument 2 expected number, got symbol",
                          "TypeError|ERR_ARGUMENT_TYPE|Probe.twice: argument 1 expected integer, got bigint",
                          "TypeError|ERR_ARGUMENT_TYPE|cannot pass a function to native code (at [0])",
                          "rejected TypeError ERR_ARGUMENT_TYPE"));
}

// name becomes the test-name suffix, expression is the JS passed to echo, and line is the one
// console line expected.
struct CrossingCase {
  const char* name;
  const char* expression;
  const char* line;
};

class ValueCrossingTest : public BindingsTest, public ::testing::WithParamInterface<CrossingCase> {};

// echo hands its argument straight back, so the JSON of the result shows what survived the trip to
// native code and back. A refusal prints constructor name, code and message instead.
TEST_P(ValueCrossingTest, ValuesCrossBothWaysOrAreRefused) {
  run(std::string("const probe = morvasel.requireModule('Probe');\n"
                  "try { console.log(JSON.stringify(probe.echo(") +
      GetParam().expression + "))); } catch (e) { console.log(e.constructor.name + ' ' + e.code + ': ' + e.message); }");
  EXPECT_THAT(out.lines(), ElementsAre(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(
    Values, ValueCrossingTest,
    ::testing::Values(
        CrossingCase{"Nested", "{a: [1, {b: null, c: 'ü'}], d: false}", R"({"a":[1,{"b":null,"c":"ü"}],"d":false})"},
        CrossingCase{"KeyOrderKept", "{z: 1, a: 2, m: 3}", R"({"z":1,"a":2,"m":3})"},
        CrossingCase{"HolesAndUndefined", "[, 1, undefined]", "[null,1,null]"},
        CrossingCase{"SymbolKeysAndInheritedKeysLeftOut", "Object.assign(Object.create({inherited: 1}), {own: 2, [Symbol('s')]: 3})",
                     R"({"own":2})"},
        CrossingCase{"Function", "{options: {onDone() {}}}",
                     "TypeError ERR_ARGUMENT_TYPE: cannot pass a function to native code (at options.onDone)"},
        CrossingCase{"Symbol", "[1, Symbol('s')]", "TypeError ERR_ARGUMENT_TYPE: cannot pass a symbol to native code (at [1])"},
        CrossingCase{"BigInt", "10n", "TypeError ERR_ARGUMENT_TYPE: cannot pass a bigint to native code"},
        CrossingCase{"Cycle", "(() => { const o = {list: []}; o.list.push(o); return o; })()",
                     "TypeError ERR_ARGUMENT_TYPE: cannot pass a cycle to native code (at list[0])"},
        CrossingCase{"SharedButNotCyclic", "(() => { const s = {x: 1}; return [s, s]; })()", R"([{"x":1},{"x":1}])"},
        CrossingCase{"TooDeep", "(() => { let v = 0; for (let i = 0; i < 500; ++i) v = [v]; return v; })()",
                     "TypeError ERR_ARGUMENT_TYPE: cannot pass nesting too deep to native code (at [0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0])"},
        CrossingCase{"ThrowingGetter", "{get broken() { throw new RangeError('getter'); }}", "RangeError undefined: getter"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BindingsTest, AsynchronousFunctionsSettleTheirPromisesOnTheJsThread) {
  // The last two calls refuse their arguments, and for an asynchronous function that becomes a
  // rejected promise rather than a synchronous throw.
  run("const probe = morvasel.requireModule('Probe');\n"
      "probe.echoLater('hi').then(v => console.log('resolved', v));\n"
      "probe.refuse().catch(e => console.log('rejected', e.code, e.message));\n"
      "(async () => console.log('awaited', await probe.record()))();\n"
      "probe.echoLater(() => {}).catch(e => console.log('refused', e.constructor.name));\n"
      "probe.echoLater(1).catch(e => console.log('refused', e.code));");
  // Refusals and results each come in a task of their own, after the script's.
  EXPECT_THAT(waitForLines(5),
              UnorderedElementsAre("refused TypeError", "refused ERR_ARGUMENT_TYPE", "resolved hi!",
                                   "rejected E_NOPE refused", R"(awaited {"level":0.5,"state":"full"})"));
  // Once every promise has settled, the bindings hold no pending call.
  EXPECT_EQ(onJs<std::size_t>([&] { return bindings->pendingCalls(); }), 0u);
  EXPECT_THAT(errors.lines(), IsEmpty());
}

TEST_F(BindingsTest, EventsReachTheirListenersUntilRemoved) {
  run("const probe = morvasel.requireModule('Probe');\n"
      "globalThis.first = probe.addListener('onPing', e => console.log('first', e.value));\n"
      "probe.addListener('onPing', e => console.log('second', e.value));\n"
      "probe.emit('onPing', 1);");
  EXPECT_THAT(waitForLines(2), ElementsAre("first 1", "second 1"));
  // Both JS listeners are registered with the runtime under the same event.
  EXPECT_EQ(onJs<std::size_t>([&] { return runtime->listenerCount("Probe", "onPing"); }), 2u);

  // remove() twice must be harmless: the count drops by one, not two.
  run("first.remove(); first.remove();\n"
      "morvasel.requireModule('Probe').emit('onPing', 2);");
  EXPECT_THAT(waitForLines(3), ElementsAre("first 1", "second 1", "second 2"));
  EXPECT_EQ(onJs<std::size_t>([&] { return runtime->listenerCount("Probe", "onPing"); }), 1u);
  // The start handler runs on the async queue, at its own pace.
  EXPECT_TRUE(environment.mainQueue().runUntil([&] { return runtime->isIdle(); }, 10));
  // Two listeners were added but observing started only once, and no stop appears because one
  // listener is still registered.
  EXPECT_THAT(handlerLog().lines(), ElementsAre("start observing"));

  // addListener without a callback throws a TypeError in the script.
  run("try { morvasel.requireModule('Probe').addListener('onPing'); } catch (e) { console.log(e.constructor.name); }");
  EXPECT_EQ(out.lines().back(), "TypeError");
}

TEST_F(BindingsTest, AListenerThatThrowsIsReportedAndOthersStillHear) {
  run("const probe = morvasel.requireModule('Probe');\n"
      "probe.addListener('onPing', function loud() { throw new Error('listener broke'); });\n"
      "probe.addListener('onPing', e => console.log('heard', e.value));\n"
      "probe.emit('onPing', 3);");
  // The first listener throws, yet the second still receives the event. The throw is reported as
  // an uncaught error, not passed to the emitter.
  EXPECT_THAT(waitForLines(1), ElementsAre("heard 3"));
  EXPECT_THAT(errors.lines(), ElementsAre("Uncaught Error: listener broke"));
}

TEST_F(BindingsTest, ViewsTakePropsSendTheirEventsAndGo) {
  run("globalThis.view = morvasel.createView('Probe', {path: 'a.pag'},\n"
      "                                      (event, payload) => console.log(event, payload.path));");
  EXPECT_THAT(waitForLines(1), ElementsAre("onLoad a.pag"));
  // The count prop changes only ProbeView::count, so only the path change produces a line.
  run("view.setProps({path: 'b.pag', count: 2});");
  EXPECT_THAT(waitForLines(2), ElementsAre("onLoad a.pag", "onLoad b.pag"));
  // A second destroy and a setProps after destroy must produce no output, no error and no second
  // tearDown.
  run("view.destroy(); view.destroy(); view.setProps({path: 'c.pag'});");
  // Teardown runs through the runtime's queues, so the test waits for the runtime to go idle, then
  // drains the main queue, before checking.
  environment.mainQueue().runUntil([&] { return runtime->isIdle(); });
  environment.mainQueue().runUntilIdle();
  EXPECT_THAT(handlerLog().lines(), ElementsAre("tearDown b.pag"));
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(onJs<std::size_t>([&] { return bindings->viewCount(); }), 0u);
}

TEST_F(BindingsTest, ViewsThatCannotBeMadeOrPropsThatDoNotConvertAreErrors) {
  run("for (const name of ['Missing', 'Bare']) {\n"
      "  try { morvasel.createView(name, {}); } catch (e) { console.log(e.code, e.message); }\n"
      "}\n"
      "try { morvasel.createView('Probe', [1]); } catch (e) { console.log(e.constructor.name, e.message); }\n"
      "globalThis.view = morvasel.createView('Probe', {count: 'many'});");
  // These three are thrown synchronously from createView, in loop order.
  EXPECT_THAT(out.lines(), ElementsAre("ERR_MODULE_NOT_FOUND no native module named Missing",
                                       "ERR_FUNCTION_NOT_FOUND Bare has no view",
                                       "TypeError view props must be an object"));
  // A prop of the wrong type is not thrown from createView. It is reported later as an uncaught
  // error, once the prop is applied.
  EXPECT_TRUE(environment.mainQueue().runUntil([&] { return errors.size() >= 1; }, 10));
  EXPECT_THAT(errors.lines(), ElementsAre("Uncaught Error: Probe.ProbeView: prop count expected integer, got string"));
}

TEST_F(BindingsTest, ADroppedViewHandleEndsItsViewOnceCollected) {
  run("morvasel.createView('Probe', {path: 'dropped.pag'});\n"
      "globalThis.kept = morvasel.createView('Probe', {path: 'kept.pag'});");
  environment.mainQueue().runUntil([&] { return runtime->isIdle(); });
  // LowMemoryNotification makes the isolate collect garbage, so the view whose handle was never
  // stored gets torn down while the kept one stays.
  runtime->jsThread().sync([&] { engine->perform([&] { engine->isolate()->LowMemoryNotification(); }); });
  EXPECT_TRUE(environment.mainQueue().runUntil([&] { return handlerLog().size() >= 1; }, 10));
  EXPECT_THAT(handlerLog().lines(), ElementsAre("tearDown dropped.pag"));
  EXPECT_EQ(onJs<std::size_t>([&] { return bindings->viewCount(); }), 1u);
}

TEST_F(BindingsTest, TheEngineGoingRemovesItsListenersAndEndsItsViews) {
  run("const probe = morvasel.requireModule('Probe');\n"
      "probe.addListener('onPing', () => {});\n"
      "globalThis.view = morvasel.createView('Probe', {path: 'open.pag'});\n"
      "probe.hold().then(() => console.log('settled after teardown'));");
  auto probe = std::static_pointer_cast<ProbeModule>(runtime->module("Probe"));
  ASSERT_TRUE(environment.mainQueue().runUntil([&] { return runtime->isIdle(); }, 10));
  // The promise of hold() is taken before the engine goes, so it can be settled afterwards.
  std::shared_ptr<framework::Promise> held = probe->takeHeld();
  ASSERT_TRUE(held);
  destroyEngine();
  // Settling still succeeds with the engine gone, but its then callback never runs, which the
  // empty output below confirms.
  EXPECT_TRUE(held->resolve(true));
  environment.mainQueue().runUntil([&] { return runtime->isIdle(); });
  environment.mainQueue().runUntilIdle();
  EXPECT_EQ(onJs<std::size_t>([&] { return runtime->listenerCount("Probe", "onPing"); }), 0u);
  // Destroying the engine tore down the open view and stopped observing, because its only listener
  // was removed.
  EXPECT_THAT(handlerLog().lines(), Contains("tearDown open.pag"));
  EXPECT_THAT(handlerLog().lines(), Contains("stop observing"));
  EXPECT_THAT(out.lines(), IsEmpty());
}

TEST_F(BindingsTest, RegisteredComponentsRunWithTheirProps) {
  run("morvasel.registerComponent('main', props => console.log('main', props.initial, props.list.length));\n"
      "morvasel.registerComponent('broken', function broken() { throw new Error('render failed'); });\n"
      "try { morvasel.registerComponent('x'); } catch (e) { console.log(e.constructor.name); }");
  const auto runComponent = [&](const std::string& name, framework::Record props) {
    return onJs<bool>([&] { return bindings->runComponent(name, props); });
  };
  EXPECT_TRUE(runComponent("main", framework::Record{{"initial", true}, {"list", framework::Array{1, 2}}}));
  // runComponent returns false both when the component throws and when no component has that name.
  // Each case is reported as an uncaught error.
  EXPECT_FALSE(runComponent("broken", {}));
  EXPECT_FALSE(runComponent("absent", {}));
  EXPECT_THAT(out.lines(), ElementsAre("TypeError", "main true 2"));
  EXPECT_THAT(errors.lines(),
              ElementsAre("Uncaught Error: render failed", "Uncaught Error: no component is registered as \"absent\""));
}

}  // namespace
}  // namespace engine
