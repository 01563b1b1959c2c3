/*
 * Tests JsEngine on a JS thread of its own, a serial queue. Timers are scheduled on a main queue
 * with a manual clock, so each test moves time explicitly. Every sink and error report is recorded
 * into vectors. Each engine call goes through js.sync so that it runs on the JS thread, and so
 * that the recorded output is read only after that thread has finished what was queued.
 * Parameterised cases cover console formatting. Named tests cover uncaught errors, promise jobs,
 * rejections, timers, posting, thread checks, adopted natives and teardown.
 */
#include "platform/runtime/engine/js_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dispatch/main_queue.h"
#include "platform/dispatch/serial_queue.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// An engine on a JS thread of its own, with timers on a manual main-queue clock and every output
// recorded (the sinks run on the JS thread; the test reads them after a sync with it).
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineOptions options;
    options.out = [this](std::string_view line) { out.emplace_back(line); };
    options.err = [this](std::string_view line) { err.emplace_back(line); };
    options.reportError = [this](const ScriptError& error) { errors.push_back(error); };
    // Timers wait on the manual main queue, so no timer fires until advance() moves its clock.
    options.scheduleTimer = [this](double seconds, std::shared_ptr<dispatch::WorkItem> item) {
      main.asyncAfter(seconds, std::move(item));
    };
    // The engine is created inside js.sync, so its JS thread is the queue's thread and not the
    // test thread.
    engine = js.sync([&] { return JsEngine::create(js, options); });
  }
  void TearDown() override { destroyEngine(); }

  void destroyEngine() {
    // The engine is destroyed on the JS thread, as its destructor requires.
    js.sync([&] { engine.reset(); });
  }
  bool run(const std::string& source, const std::string& fileName = "test.js") {
    return js.sync([&] { return engine->runScript(source, fileName); });
  }
  // Moves the clock on and lets the JS thread run the timers that fell due.
  void advance(double seconds) {
    main.advanceBy(seconds);
    // Waits for the JS thread to run the timer callbacks that the advanced clock handed to it.
    js.sync([] {});
  }

  dispatch::MainQueue main{dispatch::MainQueue::Clock::Manual};
  dispatch::SerialQueue js{"engine.test", dispatch::Priority::UserInitiated};
  std::vector<std::string> out;
  std::vector<std::string> err;
  std::vector<ScriptError> errors;
  std::shared_ptr<JsEngine> engine;
};

struct ConsoleCase {
  const char* name;
  const char* arguments;
  const char* line;
};

class ConsoleTextTest : public EngineTest, public ::testing::WithParamInterface<ConsoleCase> {};

TEST_P(ConsoleTextTest, ShowsEachArgumentOnOneLine) {
  // Each case becomes one console.log call, with the arguments pasted in as written.
  ASSERT_TRUE(run(std::string("console.log(") + GetParam().arguments + ");"));
  EXPECT_THAT(out, ElementsAre(GetParam().line));
  EXPECT_THAT(errors, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Values, ConsoleTextTest,
    ::testing::Values(ConsoleCase{"String", "'plain text'", "plain text"},
                      ConsoleCase{"SeveralJoinedBySpaces", "'a', 1, true, null, undefined", "a 1 true null undefined"},
                      ConsoleCase{"ObjectAsJson", "{fn: 'x', n: 1.5, list: [1, 'b'], nested: {ok: false}}",
                                  R"({"fn":"x","n":1.5,"list":[1,"b"],"nested":{"ok":false}})"},
                      ConsoleCase{"ArrayAsJson", "[1, [2], {}]", "[1,[2],{}]"},
                      ConsoleCase{"Symbol", "Symbol('s')", "Symbol(s)"},
                      ConsoleCase{"CyclicObjectFallsBack", "(() => { const o = {}; o.o = o; return o; })()",
                                  "#<Object>"},
                      ConsoleCase{"ThrowingToJsonFallsBack", "{toJSON() { throw new Error('no'); }}", "#<Object>"},
                      ConsoleCase{"Utf8", "'grüße ✓'", "grüße ✓"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, ConsoleErrorGoesToItsOwnSinkAndErrorsShowTheirStack) {
  ASSERT_TRUE(run("console.error('bad', 2); console.error(new RangeError('far'));", "errors.js"));
  EXPECT_THAT(out, IsEmpty());
  ASSERT_EQ(err.size(), 2u);
  EXPECT_EQ(err[0], "bad 2");
  // An error is shown by its stack, which starts with its name and message followed by the frames
  // in errors.js.
  EXPECT_THAT(err[1], StartsWith("RangeError: far\n    at errors.js:1:"));
}

TEST_F(EngineTest, AnUncaughtErrorIsReportedWithItsStack) {
  EXPECT_FALSE(run("function inner() { throw new TypeError('broken ' + 42); }\n"
                   "function outer() { inner(); }\n"
                   "outer();",
                   "bundle.js"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "Uncaught TypeError: broken 42");
  // The columns point to where each call or construction starts. In "function inner() { throw new
  // ..." the word new begins at column 26.
  EXPECT_THAT(errors[0].stack, StartsWith("    at inner (bundle.js:1:26)\n    at outer (bundle.js:2:20)"));
  EXPECT_EQ(js.sync([&] { return engine->errorCount(); }), 1u);
}

TEST_F(EngineTest, ThrownValuesWithoutAStackGetTheirPlace) {
  struct Case {
    const char* source;
    const char* message;
    const char* stack;
  };
  const Case cases[] = {
      {"\n  throw 42;", "Uncaught 42", "    at plain.js:2:3"},
      {"function f() { throw 'text'; }\nf();", "Uncaught text", "    at f (plain.js:1:16)\n    at plain.js:2:1"},
      {"let x = ;", "Uncaught SyntaxError: Unexpected token ';'", "    at plain.js:1:9"},
  };
  for (const Case& c : cases) {
    errors.clear();
    EXPECT_FALSE(run(c.source, "plain.js"));
    ASSERT_EQ(errors.size(), 1u) << c.source;
    EXPECT_EQ(errors[0].message, c.message);
    EXPECT_EQ(errors[0].stack, c.stack);
  }
}

TEST_F(EngineTest, PromiseJobsRunBeforeTheHostTaskEnds) {
  ASSERT_TRUE(run("Promise.resolve(1).then(v => console.log('job', v)).then(() => console.log('second job'));\n"
                  "(async () => { await null; console.log('after await'); })();\n"
                  "console.log('script');"));
  // Synchronous output comes first. Then the jobs run in queue order: the first then, the await
  // continuation, and finally the second then, which was queued only when the first one ran.
  EXPECT_THAT(out, ElementsAre("script", "job 1", "after await", "second job"));
}

TEST_F(EngineTest, OnlyRejectionsLeftUnhandledAfterTheJobsAreReported) {
  ASSERT_TRUE(run("const late = Promise.reject(new Error('handled later'));\n"
                  "Promise.resolve().then(() => late.catch(() => console.log('caught')));\n"
                  "(async function failing() { await null; throw new Error('nobody waits'); })();",
                  "rejections.js"));
  // The early rejection of late is withdrawn when the job adds its catch. Only the rejection from
  // failing is left to report.
  EXPECT_THAT(out, ElementsAre("caught"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "Uncaught (in promise) Error: nobody waits");
  EXPECT_THAT(errors[0].stack, HasSubstr("at failing (rejections.js:3:"));
}

TEST_F(EngineTest, TimersFireOnTheJsThreadInDueOrder) {
  ASSERT_TRUE(run("setTimeout(() => console.log('late'), 200);\n"
                  "setTimeout((a, b) => console.log('first', a, b), 10, 'x', 2);\n"
                  "setTimeout(() => console.log('second'), 10);\n"
                  "setTimeout(() => console.log('zero'));\n"
                  "setTimeout(() => console.log('negative'), -5);"));
  EXPECT_THAT(out, IsEmpty());
  EXPECT_TRUE(js.sync([&] { return engine->hasPendingTimers(); }));
  // A missing or negative delay is due at once, so advancing by zero fires those two, in the order
  // they were set.
  advance(0);
  EXPECT_THAT(out, ElementsAre("zero", "negative"));
  // Both 10 ms timers fall due at 0.01 s. The extra setTimeout arguments 'x' and 2 reach the
  // callback.
  advance(0.01);
  EXPECT_THAT(out, ElementsAre("zero", "negative", "first x 2", "second"));
  // The clock now stands at 0.199 s, just short of the 200 ms timer, which fires after one more
  // millisecond.
  advance(0.189);
  EXPECT_EQ(out.size(), 4u);
  advance(0.001);
  EXPECT_EQ(out.back(), "late");
  EXPECT_FALSE(js.sync([&] { return engine->hasPendingTimers(); }));
}

TEST_F(EngineTest, ClearedTimersNeverFireEvenWhenAlreadyDue) {
  ASSERT_TRUE(run("const a = setTimeout(() => console.log('a'), 5);\n"
                  "clearTimeout(a); clearTimeout(a); clearTimeout(12345); clearTimeout(undefined);\n"
                  // Both fall due together; the first clears the second after its hop was queued.
                  "setTimeout(() => clearTimeout(c), 10);\n"
                  "const c = setTimeout(() => console.log('c'), 10);\n"
                  "setTimeout(() => console.log('d'), 10);"));
  advance(1);
  EXPECT_THAT(out, ElementsAre("d"));
  EXPECT_FALSE(js.sync([&] { return engine->hasPendingTimers(); }));
}

TEST_F(EngineTest, ATimerCallbackIsAHostTask) {
  ASSERT_TRUE(run("setTimeout(() => { Promise.resolve().then(() => console.log('job')); console.log('timer'); });\n"
                  "setTimeout(function ticking() { throw new Error('in timer'); });\n"
                  "setTimeout(() => console.log('still running'));",
                  "timers.js"));
  advance(0);
  // The promise job from the first timer runs before the next timer does. The throwing timer is
  // reported and the timers after it still fire.
  EXPECT_THAT(out, ElementsAre("timer", "job", "still running"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "Uncaught Error: in timer");
  EXPECT_THAT(errors[0].stack, StartsWith("    at ticking (timers.js:2:"));
}

TEST_F(EngineTest, SetTimeoutRefusesACallbackThatIsNoFunction) {
  ASSERT_TRUE(run("try { setTimeout('code', 1); } catch (e) { console.log(e instanceof TypeError, e.message); }"));
  // The refusal is a TypeError that JS can catch, and no timer is left pending.
  EXPECT_THAT(out, ElementsAre("true setTimeout: the callback must be a function"));
  EXPECT_FALSE(js.sync([&] { return engine->hasPendingTimers(); }));
}

TEST_F(EngineTest, NothingRunsOnceTheEngineHasGone) {
  ASSERT_TRUE(run("setTimeout(() => console.log('too late'), 10);"));
  std::shared_ptr<TaskPort> port = js.sync([&] { return engine->port(); });
  std::weak_ptr<JsEngine> weak = engine;
  destroyEngine();
  EXPECT_TRUE(weak.expired());
  // Once the engine is destroyed, its timer and a task on the saved port both do nothing.
  advance(1);
  bool ran = false;
  port->post([&] { ran = true; });
  js.sync([] {});
  EXPECT_FALSE(ran);
  EXPECT_THAT(out, IsEmpty());
}

TEST_F(EngineTest, PostedTasksRunInsideTheEngineOnItsThread) {
  std::thread::id ranOn;
  // post is called from the test thread. The sync that follows waits for the task, since the
  // serial queue runs tasks in order.
  engine->post([&] {
    ranOn = std::this_thread::get_id();
    v8::Isolate* isolate = engine->isolate();
    v8::Local<v8::Context> context = engine->context();
    // JS called from a host task: what it throws is reported and its jobs run before the task ends.
    v8::Local<v8::Script> script =
        v8::Script::Compile(context, v8::String::NewFromUtf8Literal(
                                         isolate, "Promise.resolve().then(() => console.log('job')); throw 'posted';"))
            .ToLocalChecked();
    EXPECT_TRUE(script->Run(context).IsEmpty());
  });
  const std::thread::id jsThread = js.sync([] { return std::this_thread::get_id(); });
  EXPECT_EQ(ranOn, jsThread);
  EXPECT_THAT(out, ElementsAre("job"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "Uncaught posted");
}

TEST_F(EngineTest, EnteringOffTheJsThreadIsRefused) {
  // Called from the test thread, not the JS thread, so requireJsThread throws.
  EXPECT_THROW(engine->perform([] {}), std::logic_error);
}

TEST_F(EngineTest, AdoptedNativesGoWithTheirObjectsOrWithTheEngine) {
  auto dropped = std::make_shared<int>(1);
  auto kept = std::make_shared<int>(2);
  std::weak_ptr<int> droppedWeak = dropped;
  std::weak_ptr<int> keptWeak = kept;
  js.sync([&] {
    engine->perform([&] {
      v8::Isolate* isolate = engine->isolate();
      v8::Local<v8::Context> context = engine->context();
      v8::Local<v8::Object> held = v8::Object::New(isolate);
      context->Global()->Set(context, v8::String::NewFromUtf8Literal(isolate, "held"), held).Check();
      engine->adopt(held, std::move(kept));
      {
        v8::HandleScope inner(isolate);
        // This object is referenced only from the inner handle scope, so the collector can take
        // it. The held object stays reachable through the global.
        engine->adopt(v8::Object::New(isolate), std::move(dropped));
      }
    });
    EXPECT_EQ(engine->adoptedCount(), 2u);
    // The low-memory notification forces a collection. The dropped native is freed when this outer
    // perform drains.
    engine->perform([&] { engine->isolate()->LowMemoryNotification(); });
  });
  EXPECT_TRUE(droppedWeak.expired());
  EXPECT_FALSE(keptWeak.expired());
  EXPECT_EQ(js.sync([&] { return engine->adoptedCount(); }), 1u);
  destroyEngine();
  EXPECT_TRUE(keptWeak.expired());
}

TEST_F(EngineTest, TeardownHooksRunBeforeTheIsolateGoes) {
  auto global = std::make_shared<v8::Global<v8::Object>>();
  bool released = false;
  js.sync([&] {
    engine->perform([&] { global->Reset(engine->isolate(), v8::Object::New(engine->isolate())); });
    engine->atTeardown([&, global] {
      // The hook runs before the isolate goes, so the Global is still set and can be reset here.
      EXPECT_FALSE(global->IsEmpty());
      global->Reset();
      released = true;
    });
  });
  destroyEngine();
  EXPECT_TRUE(released);
}

}  // namespace
}  // namespace engine
