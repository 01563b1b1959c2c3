#pragma once

// One V8 isolate with one context, living on the JS thread: the thread that creates the engine,
// whose task queue `thread` serves. Every call below is made on that thread, except post(), and
// the engine is destroyed there too.
//
// Host code enters JS through perform(): it runs with the isolate, a handle scope and the context
// entered, what JS throws is reported, and when the outermost host call has ended the promise jobs
// are drained (the microtask policy is explicit), unhandled rejections are reported and natives
// whose JS objects were collected are released. The context has console.log, console.error,
// setTimeout and clearTimeout; timers wait on an injected scheduler (the main queue's clock) and
// fire on the JS thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <v8-array-buffer.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-promise.h>

#include "platform/dispatch/executor.h"
#include "platform/dispatch/work_item.h"
#include "platform/runtime/engine/script_error.h"
#include "platform/runtime/engine/task_port.h"

namespace engine {

class Timers;

using ErrorReporter = std::function<void(const ScriptError& error)>;
// One line of console output, without its line end.
using OutputSink = std::function<void(std::string_view line)>;
// Performs `item` (from any thread) once `seconds` have passed.
using TimerScheduler = std::function<void(double seconds, std::shared_ptr<dispatch::WorkItem> item)>;

struct EngineOptions {
  // Uncaught exceptions and unhandled rejections; by default their text goes to stderr.
  ErrorReporter reportError;
  // console.log and console.error; by default stdout and stderr.
  OutputSink out;
  OutputSink err;
  // By default the main queue of the current environment.
  TimerScheduler scheduleTimer;
};

class JsEngine : public std::enable_shared_from_this<JsEngine> {
 public:
  // On the JS thread.
  static std::shared_ptr<JsEngine> create(dispatch::Executor& thread, EngineOptions options = {});
  // On the JS thread: releases what JS held (teardown hooks, wrapped natives, timers), then the isolate.
  ~JsEngine();
  JsEngine(const JsEngine&) = delete;
  JsEngine& operator=(const JsEngine&) = delete;

  v8::Isolate* isolate() const { return isolate_; }
  // Use inside perform() or a JS callback.
  v8::Local<v8::Context> context() const { return context_.Get(isolate_); }
  static JsEngine& from(v8::Isolate* isolate) { return *static_cast<JsEngine*>(isolate->GetData(0)); }

  // Compiles and runs a classic script named `fileName` in stack traces. False when it did not
  // compile or threw; the error has been reported.
  bool runScript(std::string_view source, std::string_view fileName);

  // Runs host code that uses JS (see above). Reentrant: only the outermost call drains.
  template <class Body>
  void perform(Body&& body) {
    requireJsThread();
    {
      HostScope scope(*this);
      body();
    }
    afterHostCall();
  }

  // Queues a host task for the JS thread, from any thread; it runs in perform() while the engine
  // lives, and is dropped once it has gone.
  void post(std::function<void()> task);

  // Reports a thrown value, as if JS had left it uncaught.
  void reportException(v8::Local<v8::Value> exception, v8::Local<v8::Message> message);
  // How many errors have been reported so far.
  std::size_t errorCount() const { return errorCount_; }

  // Runs at teardown, in the order added, before the isolate goes: for holders of v8::Global handles.
  void atTeardown(std::function<void()> release);
  // Ties a native object to a JS object: it is released once JS has dropped the object and the
  // collector has taken it, or at teardown.
  void adopt(v8::Local<v8::Object> object, std::shared_ptr<void> native);
  // How many adopted natives are still held.
  std::size_t adoptedCount() const { return adopted_.size() + collected_.size(); }

  bool hasPendingTimers() const;
  const EngineOptions& options() const { return options_; }
  const std::shared_ptr<TaskPort>& port() const { return port_; }

  struct Private;  // the constructor's key
  JsEngine(const Private&, dispatch::Executor& thread, EngineOptions options);

 private:
  class HostScope {
   public:
    explicit HostScope(JsEngine& engine);
    ~HostScope();
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

   private:
    JsEngine& engine_;
    v8::Isolate::Scope isolateScope_;
    v8::HandleScope handleScope_;
    v8::Context::Scope contextScope_;
    v8::TryCatch tryCatch_;
  };
  struct Adopted {
    v8::Global<v8::Object> object;
    std::shared_ptr<void> native;
  };
  struct Rejection {
    v8::Global<v8::Promise> promise;
    v8::Global<v8::Value> reason;
    v8::Global<v8::Message> message;
  };

  void requireJsThread() const;
  void afterHostCall();
  void reportRejections();
  static void onPromiseReject(v8::PromiseRejectMessage message);
  static void onCollected(const v8::WeakCallbackInfo<Adopted>& info);

  EngineOptions options_;
  const std::thread::id threadId_;
  std::shared_ptr<TaskPort> port_;
  v8::ArrayBuffer::Allocator* allocator_ = nullptr;
  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Context> context_;
  std::unique_ptr<Timers> timers_;
  int depth_ = 0;
  std::size_t errorCount_ = 0;
  std::vector<Rejection> rejections_;
  std::vector<std::function<void()>> teardown_;
  std::unordered_map<Adopted*, std::unique_ptr<Adopted>> adopted_;
  // Natives whose JS objects the collector took; released after the host call, outside the collector.
  std::vector<std::unique_ptr<Adopted>> collected_;
};

}  // namespace engine
