/*
 * Builds and drives the V8 isolate behind JsEngine. The constructor fills any unset options with
 * defaults, creates the isolate with an explicit microtask policy and a promise-rejection hook,
 * and installs timers and console into a single context. perform() wraps host code in a HostScope,
 * whose TryCatch reports what JS threw. afterHostCall then drains promise jobs and platform tasks,
 * reports rejections still unhandled, and releases natives whose objects the collector took. The
 * destructor closes the task port, then releases timers, teardown hooks, natives and handles
 * before the isolate is disposed and its allocator deleted.
 */
#include "platform/runtime/engine/js_engine.h"

#include <cstdio>
#include <stdexcept>

#include <libplatform/libplatform.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include "platform/dispatch/main_queue.h"
#include "platform/runtime/engine/console.h"
#include "platform/runtime/engine/timers.h"
#include "platform/runtime/engine/v8_process.h"

namespace engine {

// The struct is empty and only defined here, so the public constructor that takes it can only be
// reached through create().
struct JsEngine::Private {};

namespace {

// writeLine writes the bytes as given, with no formatting, and ends them with one newline.
void writeLine(std::FILE* stream, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  // Each line is whole when it leaves, even when another process reads the stream as it runs.
  std::fflush(stream);
}

// withDefaults replaces only the options left empty; sinks and schedulers supplied by the caller
// are kept.
EngineOptions withDefaults(EngineOptions options) {
  if (!options.out) options.out = [](std::string_view line) { writeLine(stdout, line); };
  if (!options.err) options.err = [](std::string_view line) { writeLine(stderr, line); };
  if (!options.reportError) {
    options.reportError = [](const ScriptError& error) { writeLine(stderr, error.text()); };
  }
  if (!options.scheduleTimer) {
    options.scheduleTimer = [](double seconds, std::shared_ptr<dispatch::WorkItem> item) {
      dispatch::MainQueue::main().asyncAfter(seconds, std::move(item));
    };
  }
  return options;
}

}  // namespace

std::shared_ptr<JsEngine> JsEngine::create(dispatch::Executor& thread, EngineOptions options) {
  // make_shared is needed so that weak_from_this works in post().
  return std::make_shared<JsEngine>(Private{}, thread, std::move(options));
}

JsEngine::JsEngine(const Private&, dispatch::Executor& thread, EngineOptions options)
    : options_(withDefaults(std::move(options))),
      threadId_(std::this_thread::get_id()),
      port_(std::make_shared<TaskPort>(thread)) {
  // The process-wide platform is obtained before any isolate is created.
  v8Platform();
  allocator_ = v8::ArrayBuffer::Allocator::NewDefaultAllocator();
  v8::Isolate::CreateParams params;
  params.array_buffer_allocator = allocator_;
  isolate_ = v8::Isolate::New(params);
  // Slot 0 lets the static V8 callbacks (onPromiseReject, onCollected) find the engine through
  // from().
  isolate_->SetData(0, this);
  // With the explicit policy, promise jobs run only at the checkpoint in afterHostCall, never in
  // the middle of host code.
  isolate_->SetMicrotasksPolicy(v8::MicrotasksPolicy::kExplicit);
  isolate_->SetPromiseRejectCallback(&JsEngine::onPromiseReject);
  // Uncaught exceptions capture up to 32 frames, which feed the reported stack.
  isolate_->SetCaptureStackTraceForUncaughtExceptions(true, 32);

  v8::Isolate::Scope isolateScope(isolate_);
  v8::HandleScope handleScope(isolate_);
  v8::Local<v8::Context> context = v8::Context::New(isolate_);
  // The Global keeps the context alive after this handle scope ends; context() rebuilds a Local
  // from it.
  context_.Reset(isolate_, context);
  v8::Context::Scope contextScope(context);
  timers_ = std::make_unique<Timers>(*this);
  timers_->install(context);
  installConsole(*this, context);
}

JsEngine::~JsEngine() {
  // The port is closed first, so tasks posted from now on never run against a half-destroyed
  // engine.
  port_->close();
  {
    v8::Isolate::Scope isolateScope(isolate_);
    v8::HandleScope handleScope(isolate_);
    // Timers go first, while the isolate and context are still usable.
    timers_.reset();
    // Hooks first: what they release may still hold adopted natives.
    for (auto& release : teardown_) release();
    teardown_.clear();
    adopted_.clear();
    collected_.clear();
    rejections_.clear();
    context_.Reset();
  }
  isolate_->Dispose();
  // The allocator is deleted only after Dispose, since the isolate uses it up to then.
  delete allocator_;
}

bool JsEngine::runScript(std::string_view source, std::string_view fileName) {
  bool completed = false;
  perform([&] {
    v8::Local<v8::Context> context = this->context();
    v8::Local<v8::String> code;
    v8::Local<v8::String> name;
    if (!v8::String::NewFromUtf8(isolate_, source.data(), v8::NewStringType::kNormal, static_cast<int>(source.size()))
             .ToLocal(&code) ||
        !v8::String::NewFromUtf8(isolate_, fileName.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(fileName.size()))
             .ToLocal(&name)) {
      // NewFromUtf8 fails when the text exceeds V8's string length limit. The error thrown here is
      // caught and reported by HostScope, and completed stays false.
      isolate_->ThrowError("the script is too long to load");
      return;
    }
    v8::ScriptOrigin origin(isolate_, name);
    v8::Local<v8::Script> script;
    // A compile error such as a SyntaxError is pending in HostScope's TryCatch and gets reported
    // when the scope ends.
    if (!v8::Script::Compile(context, code, &origin).ToLocal(&script)) return;
    v8::Local<v8::Value> result;
    // completed is true only when Run produced a value.
    completed = script->Run(context).ToLocal(&result);
  });
  return completed;
}

void JsEngine::post(std::function<void()> task) {
  std::weak_ptr<JsEngine> weak = weak_from_this();
  // The task holds only a weak pointer. A task that runs after the engine has gone does nothing,
  // and a live engine is kept alive by self for the task's length.
  port_->post([weak, task = std::move(task)] {
    if (auto self = weak.lock()) self->perform(task);
  });
}

void JsEngine::reportException(v8::Local<v8::Value> exception, v8::Local<v8::Message> message) {
  // Thrown exceptions and unhandled rejections both add to this count.
  ++errorCount_;
  options_.reportError(describeException(context(), exception, message));
}

void JsEngine::atTeardown(std::function<void()> release) { teardown_.push_back(std::move(release)); }

void JsEngine::adopt(v8::Local<v8::Object> object, std::shared_ptr<void> native) {
  auto entry = std::make_unique<Adopted>();
  // The key is the entry's heap address, which stays fixed because the entry lives behind a
  // unique_ptr. The same pointer is passed as the weak callback's parameter.
  Adopted* key = entry.get();
  entry->object.Reset(isolate_, object);
  entry->native = std::move(native);
  entry->object.SetWeak(key, &JsEngine::onCollected, v8::WeakCallbackType::kParameter);
  adopted_.emplace(key, std::move(entry));
}

void JsEngine::onCollected(const v8::WeakCallbackInfo<Adopted>& info) {
  // Inside the collector: only the handle is reset here; the native goes after the host call.
  JsEngine& self = from(info.GetIsolate());
  Adopted* entry = info.GetParameter();
  entry->object.Reset();
  auto found = self.adopted_.find(entry);
  // An entry already gone from the map is ignored.
  if (found == self.adopted_.end()) return;
  // The native is not freed here, inside the collector. It moves to collected_, which
  // afterHostCall clears.
  self.collected_.push_back(std::move(found->second));
  self.adopted_.erase(found);
}

bool JsEngine::hasPendingTimers() const { return timers_ && timers_->pendingCount() > 0; }

JsEngine::HostScope::HostScope(JsEngine& engine)
    : engine_(engine),
      isolateScope_(engine.isolate_),
      handleScope_(engine.isolate_),
      contextScope_(engine.context()),
      tryCatch_(engine.isolate_) {
  // depth_ counts nested perform() calls. perform() calls afterHostCall after this scope is
  // destroyed, so the outermost call sees 0.
  ++engine_.depth_;
}

JsEngine::HostScope::~HostScope() {
  --engine_.depth_;
  // The destructor body runs before its members are destroyed, so the context is still entered
  // while the exception is described. A termination (CanContinue false) is not reported.
  if (tryCatch_.HasCaught() && tryCatch_.CanContinue()) engine_.reportException(tryCatch_.Exception(), tryCatch_.Message());
}

void JsEngine::requireJsThread() const {
  // The JS thread is the one that ran the constructor.
  if (std::this_thread::get_id() != threadId_) throw std::logic_error("the engine was entered off its JS thread");
}

void JsEngine::afterHostCall() {
  // Nested calls skip the drain; only the outermost call does it.
  if (depth_ != 0) return;
  v8::Isolate::Scope isolateScope(isolate_);
  v8::HandleScope handleScope(isolate_);
  v8::Context::Scope contextScope(context());
  v8::Platform& platform = v8Platform();
  // Promise jobs may queue platform tasks and platform tasks may queue jobs: until both are empty.
  do {
    isolate_->PerformMicrotaskCheckpoint();
  } while (v8::platform::PumpMessageLoop(&platform, isolate_));
  // Rejections are reported only after every job has run, so a handler added by a later job can
  // still withdraw one.
  reportRejections();
  // Natives whose objects were collected are released here, outside the collector.
  collected_.clear();
}

void JsEngine::onPromiseReject(v8::PromiseRejectMessage message) {
  v8::Local<v8::Promise> promise = message.GetPromise();
  v8::Isolate* isolate = promise->GetIsolate();
  JsEngine& self = from(isolate);
  switch (message.GetEvent()) {
    case v8::kPromiseRejectWithNoHandler: {
      Rejection rejection;
      rejection.promise.Reset(isolate, promise);
      rejection.reason.Reset(isolate, message.GetValue());
      // The message gives the rejection's location. It can be empty, and then the report has no
      // stack location.
      v8::Local<v8::Message> where = v8::Exception::CreateMessage(isolate, message.GetValue());
      if (!where.IsEmpty()) rejection.message.Reset(isolate, where);
      self.rejections_.push_back(std::move(rejection));
      break;
    }
    case v8::kPromiseHandlerAddedAfterReject:
      // A handler added later cancels the recorded rejection, as with `late.catch(...)` run from a
      // job.
      std::erase_if(self.rejections_, [&](const Rejection& r) { return r.promise == promise; });
      break;
    default:
      break;
  }
}

void JsEngine::reportRejections() {
  // Only rejections still without a handler once every job has run are reported.
  std::vector<Rejection> unhandled = std::move(rejections_);
  rejections_.clear();
  v8::Local<v8::Context> context = this->context();
  for (Rejection& rejection : unhandled) {
    ++errorCount_;
    v8::Local<v8::Message> message =
        rejection.message.IsEmpty() ? v8::Local<v8::Message>() : rejection.message.Get(isolate_);
    options_.reportError(describeException(context, rejection.reason.Get(isolate_), message, "Uncaught (in promise) "));
  }
}

}  // namespace engine
