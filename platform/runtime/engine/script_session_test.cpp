/*
 * Tests ScriptSession on a real framework runtime that carries one module, Holding, whose hold()
 * promise stays open until a test settles it. Each test starts a bundle through the session, then
 * serves the environment's main queue until the session is no longer busy, and checks the printed
 * lines, the reported errors and the started and failed flags. Output and errors can arrive off
 * the test thread, so they are gathered in mutex-guarded line lists and read back as copies.
 */
#include "platform/runtime/engine/script_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/environment/environment.h"
#include "platform/native-modules/framework.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps the promise of hold() until the test settles it.
class HoldingModule : public framework::Module {
 public:
  using Module::Module;
  framework::Definition definition() override {
    std::weak_ptr<Module> weak = weak_from_this();
    return framework::DefinitionBuilder()
        .name("Holding")
        .asyncFunction("hold",
                       [weak](framework::Promise promise) {
                         // The promise goes into a shared_ptr so the test can take it later and
                         // resolve it; the mutex orders this write against takeHeld on the test
                         // thread.
                         auto self = std::static_pointer_cast<HoldingModule>(weak.lock());
                         std::lock_guard lock(self->mutex);
                         self->held = std::make_shared<framework::Promise>(std::move(promise));
                       })
        .build();
  }
  // Moving out leaves `held` empty, so a test polling takeHeld gets a non-null promise once per
  // hold() call.
  std::shared_ptr<framework::Promise> takeHeld() {
    std::lock_guard lock(mutex);
    return std::move(held);
  }

  std::mutex mutex;
  std::shared_ptr<framework::Promise> held;
};

class Lines {
 public:
  void add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> get() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

class ScriptSessionTest : public ::testing::Test {
 protected:
  ScriptSessionTest() {
    runtime = framework::Runtime::create({framework::moduleEntry<HoldingModule>()});
    EngineOptions options;
    options.out = [this](std::string_view line) { out.add(std::string(line)); };
    options.reportError = [this](const ScriptError& error) { errors.add(error.message); };
    session = std::make_shared<ScriptSession>(runtime, options);
  }
  // The session is released before the fixture's runtime reference, so its teardown, which waits
  // on the JS thread while serving the main queue, runs while the runtime is still held here.
  ~ScriptSessionTest() override {
    session.reset();
    runtime.reset();
  }

  void start(const std::string& source, framework::Record props = {}) {
    session->start(source, "session.js", "main", std::move(props));
  }
  // Serves the main queue until the session is idle or the limit of 10 passes; callers assert the
  // result, so a session that stays busy fails the test instead of hanging it.
  bool settle() {
    return environment.mainQueue().runUntil([&] { return !session->isBusy(); }, 10);
  }

  platform::Environment environment;
  std::shared_ptr<framework::Runtime> runtime;
  Lines out;
  Lines errors;
  std::shared_ptr<ScriptSession> session;
};

TEST_F(ScriptSessionTest, RunsTheBundleThenItsComponentWithTheInitialProps) {
  EXPECT_FALSE(session->isBusy());
  start("console.log('bundle', morvasel.bundleURL);\n"
        "morvasel.registerComponent('other', () => console.log('not me'));\n"
        "morvasel.registerComponent('main', props => console.log('main', JSON.stringify(props)));",
        framework::Record{{"url", "morvasel://x"}, {"count", 2}});
  // Busy right after start, before any main-queue turn, because the run is already queued on the
  // JS thread and counts as work in hand.
  EXPECT_TRUE(session->isBusy());
  ASSERT_TRUE(settle());
  // The bundle's own line comes first and shows the file name given to start as its URL; only the
  // component registered as 'main' runs, and it gets the props as passed in.
  EXPECT_THAT(out.get(), ElementsAre("bundle session.js", R"(main {"url":"morvasel://x","count":2})"));
  EXPECT_TRUE(session->hasStarted());
  EXPECT_FALSE(session->hasFailed());
  EXPECT_THAT(errors.get(), IsEmpty());
}

TEST_F(ScriptSessionTest, ABundleThatCannotStartFails) {
  struct Case {
    const char* name;
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"throws", "throw new Error('bundle broke');", "Uncaught Error: bundle broke"},
      {"does not parse", "morvasel.registerComponent('main', () => {);", "Uncaught SyntaxError: Unexpected token ')'"},
      {"registers no main", "morvasel.registerComponent('mian', () => {});",
       "Uncaught Error: no component is registered as \"main\""},
      {"main throws", "morvasel.registerComponent('main', () => { null.x; });",
       "Uncaught TypeError: Cannot read properties of null (reading 'x')"},
  };
  // Each case gets a fresh session with its own error sink on the shared runtime, so one case's
  // flags and messages cannot carry into the next.
  for (const Case& c : cases) {
    Lines caseErrors;
    EngineOptions options;
    options.reportError = [&](const ScriptError& error) { caseErrors.add(error.message); };
    auto failing = std::make_shared<ScriptSession>(runtime, options);
    failing->start(c.source, "failing.js", "main", {});
    ASSERT_TRUE(environment.mainQueue().runUntil([&] { return !failing->isBusy(); }, 10)) << c.name;
    EXPECT_TRUE(failing->hasFailed()) << c.name;
    // A failure before the component returns leaves hasStarted false, even when 'main' was found
    // and called but threw.
    EXPECT_FALSE(failing->hasStarted()) << c.name;
    EXPECT_THAT(caseErrors.get(), ElementsAre(c.error)) << c.name;
  }
}

TEST_F(ScriptSessionTest, StaysBusyWhileAPromiseIsOutstandingAndFailsOnLaterErrors) {
  start("morvasel.registerComponent('main', async () => {\n"
        "  await morvasel.requireModule('Holding').hold();\n"
        "  throw new Error('after the wait');\n"
        "});");
  auto holding = std::static_pointer_cast<HoldingModule>(runtime->module("Holding"));
  std::shared_ptr<framework::Promise> held;
  // Waits until the JS side has actually called hold(), then lets the runtime go idle, so that
  // only the unsettled promise can keep the session busy.
  ASSERT_TRUE(environment.mainQueue().runUntil([&] { return (held = holding->takeHeld()) != nullptr; }, 10));
  environment.mainQueue().runUntil([&] { return runtime->isIdle(); }, 10);
  // Nothing runs anywhere, yet the JS side waits for its promise.
  EXPECT_TRUE(session->isBusy());
  EXPECT_TRUE(session->hasStarted());
  EXPECT_FALSE(session->hasFailed());
  // Resolving lets the async component resume and throw; the rejection is reported as an uncaught
  // in-promise error and sets hasFailed although hasStarted was already true.
  held->resolve(true);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(session->hasFailed());
  EXPECT_THAT(errors.get(), ElementsAre("Uncaught (in promise) Error: after the wait"));
}

}  // namespace
}  // namespace engine
