/*
 * Runs one bundle on the runtime's JS thread. start queues a task that creates the engine and
 * bindings, runs the script and then calls the entry component. The destructor queues their
 * release on that thread and waits for it. Data touched by JS-thread tasks lives in a shared State
 * of atomics and owning pointers, which the tasks capture rather than the session. isBusy reads
 * those flags, and checkWhileBusy, started from the main thread, polls every kBusyCheckSeconds
 * until the session is idle or gone.
 */
#include "platform/runtime/engine/script_session.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/dispatch/main_queue.h"
#include "platform/foundation/data_container.h"
#include "platform/foundation/url.h"

namespace engine {

ScriptSession::ScriptSession(std::shared_ptr<framework::Runtime> runtime, EngineOptions options)
    : runtime_(std::move(runtime)), options_(std::move(options)), state_(std::make_shared<State>()) {
  // Without a reporter from the caller, errors are printed on stderr.
  ErrorReporter report = options_.reportError ? std::move(options_.reportError) : [](const ScriptError& error) {
    const std::string text = error.text();
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  };
  std::weak_ptr<State> weak = state_;
  // The wrapper counts failures in State through a weak pointer, so once the state is gone errors
  // are still passed on but not counted.
  options_.reportError = [report = std::move(report), weak](const ScriptError& error) {
    if (auto state = weak.lock()) state->failures.fetch_add(1, std::memory_order_acq_rel);
    report(error);
  };
}

ScriptSession::~ScriptSession() {
  auto done = std::make_shared<std::atomic<bool>>(false);
  const bool onMain = dispatch::MainQueue::isMainThread();
  // The release task captures the state, not the session, so it can still run after the session
  // object has been destroyed.
  runtime_->jsThread().async([state = state_, done, onMain] {
    // The bindings go with the engine, which releases them before its isolate.
    state->bindings.reset();
    state->engine.reset();
    done->store(true, std::memory_order_release);
    // Waking the main queue lets the waiting runUntil below check done again.
    if (onMain) dispatch::MainQueue::main().wake();
  });
  if (onMain) {
    // A JS task may be waiting for the main queue (a synchronous function that hops there).
    while (!dispatch::MainQueue::main().runUntil([&] { return done->load(std::memory_order_acquire); })) {
    }
  } else {
    // Off the main thread, an empty synchronous task queued after the release is waited for
    // instead.
    runtime_->jsThread().sync([] {});
  }
}

void ScriptSession::start(std::string source, std::string fileName, std::string component,
                          framework::Record initialProps) {
  // Set before queuing, so isBusy reports busy from this point until the task has finished.
  state_->queued.store(true, std::memory_order_release);
  runtime_->jsThread().async([state = state_, runtime = runtime_.get(), options = options_, source = std::move(source),
                              fileName = std::move(fileName), component = std::move(component),
                              props = std::move(initialProps)] {
    state->engine = JsEngine::create(runtime->jsThread(), options);
    state->bindings = NativeBindings::install(*state->engine, *runtime);
    // The counter is kept in State so isBusy can read pending calls from the main thread without
    // touching the bindings.
    state->pendingCalls = state->bindings->pendingCallCounter();
    state->bindings->setBundleURL(fileName);
    state->bindings->setDataContainerURL(
        foundation::fileUrlForPath(std::filesystem::absolute(foundation::DataContainer::shared().path())));
    // A bundle that threw has been reported; its component, if it registered one, is not called.
    if (state->engine->runScript(source, fileName)) {
      // started is set only if the script ran and the component ran without throwing.
      if (state->bindings->runComponent(component, props)) state->started.store(true, std::memory_order_release);
    }
    // finished is set even when the script or component failed, so isBusy stops waiting on the
    // task.
    state->finished.store(true, std::memory_order_release);
  });
  if (dispatch::MainQueue::isMainThread()) checkWhileBusy();
}

bool ScriptSession::isBusy() const {
  // Never started means not busy. Started but not finished means busy. After that, busy while the
  // runtime has work or any asynchronous call is still pending.
  if (!state_->queued.load(std::memory_order_acquire)) return false;
  if (!state_->finished.load(std::memory_order_acquire)) return true;
  return !runtime_->isIdle() || state_->pendingCalls->load(std::memory_order_acquire) > 0;
}

void ScriptSession::checkWhileBusy() {
  std::weak_ptr<ScriptSession> weak = weak_from_this();
  // The timer holds only a weak pointer, so a pending check does not keep the session alive.
  // Polling ends once the session is gone or idle.
  dispatch::MainQueue::main().asyncAfter(kBusyCheckSeconds, [weak] {
    auto self = weak.lock();
    if (self && self->isBusy()) self->checkWhileBusy();
  });
}

}  // namespace engine
