#pragma once

// The framework's runtime: the JS thread, the shared queue for asynchronous functions, the module
// context, the module registry, listener counting, event delivery and view hosting.
//
// Threads:
// - JS thread: synchronous functions; delivery of events, promise settlements and view events;
//   every call of the JS-side interface below (callSync, callAsync, addListener, removeListener,
//   createView, updateView, destroyView), which a JS engine or the JsDriver makes.
// - The async queue ("framework.async", one serial queue of user-initiated priority shared by
//   every module): asynchronous functions whose definition names no queue, and every start- and
//   stop-observing handler, one at a time, in the order they were triggered.
// - Main thread: asynchronous functions that name the main queue; creation, props and teardown of
//   views.
// - Any thread: Module::sendEvent, EventDispatcher, Promise settlement.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/dispatch/serial_queue.h"
#include "platform/native-modules/app_delegate.h"
#include "platform/native-modules/definition.h"
#include "platform/native-modules/js_thread.h"
#include "platform/native-modules/module.h"
#include "platform/native-modules/native_view.h"
#include "platform/native-modules/promise.h"
#include "platform/native-modules/value.h"

namespace framework {

class Runtime;

inline constexpr const char* kJsThreadName = "framework.js";
inline constexpr const char* kAsyncQueueName = "framework.async";

// What a module holds (weakly) to reach its runtime. Every event a module sends takes a count on
// it from the sending thread: on cache lines of its own, that count is not slowed by whatever the
// JS thread writes next to it.
class alignas(64) ModuleContext : public std::enable_shared_from_this<ModuleContext> {
 public:
  explicit ModuleContext(std::weak_ptr<Runtime> runtime);

  // The runtime, or nothing once it is gone.
  std::shared_ptr<Runtime> runtime() const { return runtime_.lock(); }
  // Queues the event for delivery on the JS thread; dropped when the runtime is gone.
  void sendEvent(std::string name, Record payload) const;
  // The application's code-signing entitlements, for the modules that need them.
  const CodeSignEntitlements& codeSignEntitlements() const { return codeSignEntitlements_; }

 private:
  friend class Runtime;
  const std::weak_ptr<Runtime> runtime_;
  CodeSignEntitlements codeSignEntitlements_;
  // Events go straight to the JS thread: the runtime stops it before it goes away, so a task that
  // still runs there finds the runtime whole.
  std::weak_ptr<JsThread> jsThread_;
  Runtime* owner_ = nullptr;
  // Runtime::eventNames_, published once the modules have declared their events; until then an
  // event carries its own name.
  std::atomic<const std::unordered_set<std::string>*> eventNames_{nullptr};
};

// The modules of one runtime, created from the entries in entry order with the context; each is
// asked once for its definition. An entry without a name is reached under the name its definition
// declares. Should two modules share a name, the later entry is the one reached by it.
class ModuleRegistry {
 public:
  struct Holder {
    std::string name;
    std::shared_ptr<Module> module;
    Definition definition;
    std::unordered_set<std::string> events;
  };

  ModuleRegistry(const std::vector<ModuleEntry>& entries, const std::shared_ptr<ModuleContext>& context);

  // In entry order.
  const std::vector<Holder>& modules() const { return modules_; }
  const Holder* find(std::string_view name) const;
  std::shared_ptr<Module> module(std::string_view name) const;
  // Indexes (into modules()) of the modules that declare the event.
  const std::vector<std::size_t>& modulesDeclaring(std::string_view event) const;

 private:
  std::vector<Holder> modules_;
  std::unordered_map<std::string, std::size_t> byName_;
  std::unordered_map<std::string, std::vector<std::size_t>> byEvent_;
};

using ListenerId = std::uint64_t;  // 0 is no listener
using EventListener = std::function<void(const Record& payload)>;
using ViewTag = std::uint64_t;  // 0 is no view

struct ViewCallbacks {
  // A view event of this use, on the JS thread.
  std::function<void(const std::string& event, const Record& payload)> onEvent;
  // A prop whose value did not convert, or a view that could not be made, on the main thread.
  std::function<void(const std::string& message)> onError;
};

// A module function resolved once by the caller, which then calls it without any lookup by name
// (the engine resolves each function when it makes the module's object). Valid while the runtime is.
struct FunctionHandle {
  const ModuleRegistry::Holder* module = nullptr;
  const FunctionDefinition* function = nullptr;
  explicit operator bool() const { return function != nullptr; }
};

struct RuntimeOptions {
  std::string jsThreadName = kJsThreadName;
  std::string asyncQueueName = kAsyncQueueName;
  // Kept in the module context.
  CodeSignEntitlements codeSignEntitlements;
};

class Runtime : public std::enable_shared_from_this<Runtime> {
 public:
  // Makes the JS thread, the async queue and the module context, then the registry, on the calling
  // thread. Views need a dispatch::MainQueue; functions that name the main queue do too.
  static std::shared_ptr<Runtime> create(std::vector<ModuleEntry> entries, RuntimeOptions options = {});
  // Tears views down (on the main thread when there is one), closes the queues and joins them.
  // Destroy the runtime on the main thread, or where no main queue exists.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  JsThread& jsThread() { return *jsThread_; }
  dispatch::SerialQueue& asyncQueue() { return *asyncQueue_; }
  // Nothing once invalidateContext() has run.
  std::shared_ptr<ModuleContext> context() const;
  const ModuleRegistry& registry() const { return *registry_; }
  std::shared_ptr<Module> module(std::string_view name) const { return registry_->module(name); }

  // Releases the module context, as a reload does: modules keep running, but every event they
  // send from now on, and every one still queued, is dropped.
  void invalidateContext();

  // ---- the JS side's interface: call on the JS thread ----

  CallResult callSync(std::string_view module, std::string_view function, const Array& args);
  // The module's function of that name, synchronous or asynchronous; empty when there is none.
  FunctionHandle resolveFunction(std::string_view module, std::string_view function) const;
  // A resolved synchronous function, its arguments read where the caller holds them. A call whose
  // source abandoned it (see ArgumentError::Kind::Abandoned) fails with kErrorArgumentAbandoned.
  CallResult callSync(const FunctionHandle& function, const ArgumentSource& args);
  // `settled` runs once on the JS thread with the promise's outcome (or the conversion error).
  void callAsync(std::string_view module, std::string_view function, const Array& args,
                 std::function<void(CallResult)> settled);
  // A resolved asynchronous function, its arguments read where the caller holds them. False when
  // the source abandoned the call: `settled` then never runs (the source has raised its error).
  bool callAsync(const FunctionHandle& function, const ArgumentSource& args, std::function<void(CallResult)> settled);
  // Counts the listener; the first listener of an event (and of the module) queues the start-
  // observing handlers on the async queue after this call has returned.
  ListenerId addListener(std::string_view module, std::string_view event, EventListener listener);
  // The last listener of an event (and of the module) queues the stop-observing handlers likewise.
  void removeListener(ListenerId id);
  std::size_t listenerCount(std::string_view module, std::string_view event) const;
  // Queues the creation of a new view of the module's view (by name; empty: the first) with its
  // props on the main thread; returns its tag at once (0 when the module has no such view).
  ViewTag createView(std::string_view module, std::string_view view, Record props, ViewCallbacks callbacks);
  // Queues the props for the view on the main thread; each reaches its handler in the record's order.
  void updateView(ViewTag tag, Record props);
  // Its use is gone: no more events reach it; on the main thread it is torn down and released.
  void destroyView(ViewTag tag);

  // ---- main thread ----

  // The hosted view of a tag, once the main queue has made it.
  std::shared_ptr<NativeView> hostedView(ViewTag tag) const;

  // ---- any thread ----

  // Queues an event from a module for delivery on the JS thread.
  void postEvent(std::string name, Record payload);
  // For tests that check where events come from: the observer runs on the sending thread with the
  // name of every event a module sends through its context, before the event is queued.
  void setEventSendObserver(std::function<void(const std::string& event)> observer);
  // No task of this runtime is queued or running on the JS thread, the async queue or another
  // queue that a definition names (the main queue aside, which its own thread drains).
  bool isIdle() const;

  struct Private;  // the constructor's key

  Runtime(const Private&, std::vector<ModuleEntry> entries, RuntimeOptions options);

 private:
  friend class ModuleContext;
  struct ListenerRecord {
    ListenerId id;
    std::size_t module;
    std::string event;
    std::shared_ptr<EventListener> listener;
    bool declared = false;  // the module declares the event
  };
  struct HostedView {
    std::shared_ptr<NativeView> view;
    const ViewDefinition* definition = nullptr;
    ViewCallbacks callbacks;
  };
  struct ViewUse {
    std::size_t module;
    ViewCallbacks callbacks;
  };

  mutable std::mutex sendObserverMutex_;
  std::atomic<bool> sendObserved_{false};  // read on every send; the lock only while observed
  std::shared_ptr<const std::function<void(const std::string&)>> sendObserver_;

  void initialise(std::vector<ModuleEntry> entries);
  void observeSend(const std::string& name) const;
  void settleOnJs(std::function<void(CallResult)> settled, CallResult result);
  void runAsync(const ModuleRegistry::Holder& holder, const FunctionDefinition& definition, BoundAsyncCall call,
                std::function<void(CallResult)> settled);
  void deliverEvent(const std::string& name, const Record& payload);
  void queueObservingHandlers(std::size_t module, ComponentKind kind, const std::string& event, bool moduleEdge);
  void deliverViewEvent(ViewTag tag, const std::string& event, const Record& payload);
  void postToAsyncQueue(dispatch::Task task);
  void postTracked(dispatch::Executor& executor, dispatch::Task task);
  void postToMain(dispatch::Task task);
  void applyProps(ViewTag tag, const Record& props);
  void tearDownView(HostedView& hosted);
  void tearDownViews();

  const RuntimeOptions options_;
  std::shared_ptr<JsThread> jsThread_;
  std::unique_ptr<dispatch::SerialQueue> asyncQueue_;
  mutable std::mutex contextMutex_;
  std::shared_ptr<ModuleContext> context_;
  // The context whose events are still delivered; null once invalidated.
  std::atomic<const ModuleContext*> currentContext_{nullptr};
  std::unique_ptr<ModuleRegistry> registry_;
  // Tasks queued by this runtime on the async queue, the main queue or a named queue, not yet done.
  std::shared_ptr<std::atomic<std::int64_t>> pending_ = std::make_shared<std::atomic<std::int64_t>>(0);
  std::atomic<bool> closing_{false};

  // Every event some module declares, made once after the modules: events point at their name
  // here instead of carrying a copy, which a long name would allocate.
  std::unordered_set<std::string> eventNames_;

  // JS thread only.
  std::unordered_map<std::string, std::vector<ListenerRecord>> listenersByEvent_;
  std::unordered_map<ListenerId, std::pair<std::size_t, std::string>> listenerIndex_;
  std::vector<std::unordered_map<std::string, std::size_t>> eventCounts_;  // per module
  std::vector<std::size_t> activeEvents_;                                // per module
  ListenerId nextListener_ = 1;
  int deliveryDepth_ = 0;
  bool listenersDirty_ = false;
  std::unordered_map<ViewTag, ViewUse> viewUses_;
  std::atomic<ViewTag> nextView_{1};

  // Main thread only.
  std::unordered_map<ViewTag, HostedView> hostedViews_;
};

}  // namespace framework
