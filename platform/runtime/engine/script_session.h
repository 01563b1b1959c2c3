#pragma once

// One bundle's JS side on a framework runtime: on the runtime's JS thread, the engine and the
// bindings come up, the bundle runs, and the component registered under the entry name is called
// with the initial props. Made, asked and destroyed on the main thread, which it never blocks on
// the JS thread except at destruction, when it serves the main queue while the engine goes.
//
// While the JS side has something in hand (a task on the JS thread or a framework queue, a promise
// not yet settled) the session keeps a check queued on the main queue, so that a loop that ends
// once its queue is empty does not end under it.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/native-modules/runtime.h"
#include "platform/runtime/engine/js_engine.h"
#include "platform/runtime/engine/native_bindings.h"

namespace engine {

class ScriptSession : public std::enable_shared_from_this<ScriptSession> {
 public:
  // How often the main-queue check looks again while the JS side is busy.
  static constexpr double kBusyCheckSeconds = 0.005;

  // `options.reportError` receives every uncaught error (stderr by default); the session counts it
  // as a failure too.
  ScriptSession(std::shared_ptr<framework::Runtime> runtime, EngineOptions options = {});
  ~ScriptSession();
  ScriptSession(const ScriptSession&) = delete;
  ScriptSession& operator=(const ScriptSession&) = delete;

  // Queues the run on the JS thread: the bundle read from `fileName` (its URL: the name in stack
  // traces and `morvasel.bundleURL`), then the component. A bundle that throws, or registers no such component, is reported and failed.
  void start(std::string source, std::string fileName, std::string component, framework::Record initialProps);

  // Any thread.
  bool isBusy() const;
  // The bundle did not start, or an uncaught error was reported since.
  bool hasFailed() const { return state_->failures.load(std::memory_order_acquire) > 0; }
  // The component was called and returned.
  bool hasStarted() const { return state_->started.load(std::memory_order_acquire); }

 private:
  // What the JS thread holds; engine and bindings are touched only there.
  struct State {
    std::shared_ptr<JsEngine> engine;
    std::shared_ptr<NativeBindings> bindings;
    // Set before `finished`; read from any thread after it.
    std::shared_ptr<const std::atomic<std::size_t>> pendingCalls;
    std::atomic<bool> queued{false};
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::atomic<std::size_t> failures{0};
  };

  void checkWhileBusy();

  std::shared_ptr<framework::Runtime> runtime_;
  EngineOptions options_;
  std::shared_ptr<State> state_;
};

}  // namespace engine
