// The runtime: module creation, calls, listener counting, event delivery and view hosting.
//
// Lifetime rule that keeps the cross-thread paths simple: the runtime stops its JS thread and
// drains its async queue before any of its members go away, so a task running on either may use
// the runtime directly. Work on the main queue, which outlives the runtime, holds it weakly.

#include "platform/native-modules/runtime.h"

#include <cstdio>
#include <exception>

#include "platform/dispatch/main_queue.h"
#include "platform/native-modules/live_runtimes.h"

namespace framework {

// An empty tag with no data; create() passes it to mark constructor calls made through that path.
struct Runtime::Private {};

namespace {
// Turns a captured exception into text by rethrowing it: what() for a std::exception, a fixed
// phrase for anything else. Each catch(...) below uses it, since it cannot name the error itself.
std::string exceptionText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}
}  // namespace

// ---- ModuleContext ----

ModuleContext::ModuleContext(std::weak_ptr<Runtime> runtime) : runtime_(std::move(runtime)) {}

// Runs on the sender's thread. The event is dropped when the JS thread is gone or the context has
// no owner; otherwise the send observer hears of it first, then a delivery is posted that checks,
// on the JS thread, that this context is still the current one.
void ModuleContext::sendEvent(std::string name, Record payload) const {
  auto jsThread = jsThread_.lock();
  if (!jsThread || !owner_) return;
  Runtime* owner = owner_;
  owner->observeSend(name);
  // Kept inline in the JS thread's queue: a burst of events allocates nothing beyond their
  // payloads. The context is compared by address, not held: holding it would cost every event a
  // count on a control block that both threads touch. No context is made after the first, so an
  // address cannot come back; a context released meanwhile (a reload) drops what it had sent.
  if (const auto* names = eventNames_.load(std::memory_order_acquire)) {
    // The set is published only once initialise has filled it; until then events take the slower
    // path below.
    const auto declared = names->find(name);
    if (declared == names->end()) return;  // no module declares it, so no listener may receive it
    // `name` points at the element inside the runtime's set, which is not changed after it is
    // published, so the pointer stays valid; with owner, context and payload the closure fits
    // kInlineSize, as the assert checks.
    auto deliver = [owner, context = this, name = &*declared, payload = std::move(payload)] {
      if (owner->currentContext_.load(std::memory_order_acquire) == context) owner->deliverEvent(*name, payload);
    };
    static_assert(sizeof(deliver) <= JsTask::kInlineSize);
    jsThread->post(std::move(deliver));
    return;
  }
  // Before the names are published the name travels by value, so this closure may be too large to
  // stay inline and go to the heap.
  jsThread->post([owner, context = this, name = std::move(name), payload = std::move(payload)] {
    if (owner->currentContext_.load(std::memory_order_acquire) == context) owner->deliverEvent(name, payload);
  });
}

// The observer sits behind a shared pointer and sendObserved_ mirrors whether one is set, so
// observeSend can skip the lock entirely when there is none; an empty function clears both.
void Runtime::setEventSendObserver(std::function<void(const std::string& event)> observer) {
  std::lock_guard lock(sendObserverMutex_);
  sendObserver_ = observer ? std::make_shared<const std::function<void(const std::string&)>>(std::move(observer)) : nullptr;
  sendObserved_.store(sendObserver_ != nullptr, std::memory_order_release);
}

// Called for every sent event. The observer is copied out under the lock and called outside it, so
// replacing it meanwhile neither blocks on the call nor frees the function while it runs.
void Runtime::observeSend(const std::string& name) const {
  if (!sendObserved_.load(std::memory_order_acquire)) return;
  std::shared_ptr<const std::function<void(const std::string&)>> observer;
  {
    std::lock_guard lock(sendObserverMutex_);
    observer = sendObserver_;
  }
  if (observer) (*observer)(name);
}

// ---- ModuleRegistry ----

ModuleRegistry::ModuleRegistry(const std::vector<ModuleEntry>& entries, const std::shared_ptr<ModuleContext>& context) {
  // Modules are created in entry order and each is asked once for its definition. The name is the
  // entry's non-empty name, else the definition's, else the type name.
  modules_.reserve(entries.size());
  for (const auto& entry : entries) {
    Holder holder;
    holder.module = entry.moduleClass.create(context);
    holder.definition = holder.module->definition();
    holder.name = entry.name && !entry.name->empty() ? *entry.name : holder.definition.name();
    if (holder.name.empty()) holder.name = holder.module->typeName();
    for (const auto& event : holder.definition.events()) holder.events.insert(event);
    modules_.push_back(std::move(holder));
  }
  // Indexes hold positions in modules_, filled after every holder exists; a duplicate name maps to
  // the later module, as the map entry is overwritten, and byEvent_ lists each declaring module in
  // entry order.
  for (std::size_t i = 0; i < modules_.size(); ++i) {
    byName_[modules_[i].name] = i;
    for (const auto& event : modules_[i].events) byEvent_[event].push_back(i);
  }
}

// The key is copied into a std::string for the lookup; the pointer returned points into modules_
// and is null for an unknown name.
const ModuleRegistry::Holder* ModuleRegistry::find(std::string_view name) const {
  auto found = byName_.find(std::string(name));
  return found == byName_.end() ? nullptr : &modules_[found->second];
}

std::shared_ptr<Module> ModuleRegistry::module(std::string_view name) const {
  const Holder* holder = find(name);
  return holder ? holder->module : nullptr;
}

const std::vector<std::size_t>& ModuleRegistry::modulesDeclaring(std::string_view event) const {
  // An undeclared event yields a reference to one shared empty list, so callers need no null
  // check.
  static const std::vector<std::size_t> kNone;
  auto found = byEvent_.find(std::string(event));
  return found == byEvent_.end() ? kNone : found->second;
}

// ---- Runtime ----

std::shared_ptr<Runtime> Runtime::create(std::vector<ModuleEntry> entries, RuntimeOptions options) {
  // Built without entries and filled by initialise afterwards, because initialise needs
  // weak_from_this, which stays empty until make_shared has finished.
  auto runtime = std::make_shared<Runtime>(Private{}, std::vector<ModuleEntry>{}, std::move(options));
  runtime->initialise(std::move(entries));
  LiveRuntimes::shared().add(runtime);
  return runtime;
}

// The unnamed entry list is not used; modules come from initialise. The JS thread is kept in a
// shared_ptr so contexts and sinks can hold it weakly.
Runtime::Runtime(const Private&, std::vector<ModuleEntry>, RuntimeOptions options)
    : options_(std::move(options)),
      jsThread_(std::make_shared<JsThread>(options_.jsThreadName)),
      asyncQueue_(std::make_unique<dispatch::SerialQueue>(options_.asyncQueueName, dispatch::Priority::UserInitiated)) {}

// The context becomes current before any module is created, so an event a module sends while being
// made passes the delivery check; its event names are published only once the set is complete.
void Runtime::initialise(std::vector<ModuleEntry> entries) {
  auto context = std::make_shared<ModuleContext>(weak_from_this());
  context->jsThread_ = jsThread_;
  context->owner_ = this;
  context->codeSignEntitlements_ = options_.codeSignEntitlements;
  {
    std::lock_guard lock(contextMutex_);
    context_ = context;
  }
  currentContext_.store(context.get(), std::memory_order_release);
  registry_ = std::make_unique<ModuleRegistry>(entries, context);
  for (const auto& holder : registry_->modules()) eventNames_.insert(holder.events.begin(), holder.events.end());
  context->eventNames_.store(&eventNames_, std::memory_order_release);
  // One listener-count map and one count of active events per module, indexed like the registry's
  // modules.
  eventCounts_.resize(registry_->modules().size());
  activeEvents_.resize(registry_->modules().size(), 0);
}

Runtime::~Runtime() {
  // Raised first, so postEvent, postToAsyncQueue and postToMain refuse new work from here on.
  closing_.store(true, std::memory_order_release);
  const bool onMain = dispatch::MainQueue::isMainThread();
  // A JS task or an async-queue task may be waiting for the main queue (MainQueue::sync): serve it
  // while they finish, so that stopping them cannot deadlock.
  if (onMain) {
    // The marker runs after everything already queued on the JS thread; the loop also ends if the
    // thread is found idle, which covers a marker that was never queued because the thread is
    // closing.
    auto jsDone = std::make_shared<std::atomic<bool>>(false);
    jsThread_->async([jsDone] {
      jsDone->store(true, std::memory_order_release);
      dispatch::MainQueue::main().wake();
    });
    dispatch::MainQueue::main().runUntil([&] { return jsDone->load(std::memory_order_acquire) || jsThread_->isIdle(); });
  }
  // Everything queued before the marker has run by now when on main; stop() finishes the running
  // task and drops the rest.
  jsThread_->stop();
  if (onMain) {
    // The same wait for the async queue, whose tasks may also be waiting on the main queue, before
    // that queue is released.
    auto asyncDone = std::make_shared<std::atomic<bool>>(false);
    asyncQueue_->async([asyncDone] {
      asyncDone->store(true, std::memory_order_release);
      dispatch::MainQueue::main().wake();
    });
    dispatch::MainQueue::main().runUntil([&] { return asyncDone->load(std::memory_order_acquire); });
  }
  asyncQueue_.reset();
  // Views go last, once no task on the JS thread or the async queue can reach them.
  tearDownViews();
}

std::shared_ptr<ModuleContext> Runtime::context() const {
  // Guarded because invalidateContext swaps the pointer out; callers get their own strong
  // reference.
  std::lock_guard lock(contextMutex_);
  return context_;
}

// currentContext_ is cleared first, so deliveries already queued for the old context are dropped.
// The context itself is released when `released` leaves scope, after the lock is let go.
void Runtime::invalidateContext() {
  std::shared_ptr<ModuleContext> released;
  currentContext_.store(nullptr, std::memory_order_release);
  {
    std::lock_guard lock(contextMutex_);
    released.swap(context_);
  }
}

// Delivered on the JS thread in posting order; `this` is held raw, which the destructor keeps
// valid by stopping the JS thread before any member goes.
void Runtime::postEvent(std::string name, Record payload) {
  if (closing_.load(std::memory_order_acquire)) return;
  jsThread_->post([this, name = std::move(name), payload = std::move(payload)] { deliverEvent(name, payload); });
}

// Idle only when the JS thread has nothing queued or running and no tracked task (async queue,
// main queue or custom executor) is outstanding.
bool Runtime::isIdle() const {
  return jsThread_->isIdle() && pending_->load(std::memory_order_acquire) == 0;
}

// Counted before posting and uncounted only after the task has run and its closure is released, so
// isIdle cannot report idle while captured objects are still being destroyed. The counter is
// shared, so a task finishing after the runtime is gone still has it.
void Runtime::postTracked(dispatch::Executor& executor, dispatch::Task task) {
  pending_->fetch_add(1, std::memory_order_acq_rel);
  executor.async([pending = pending_, task = std::move(task)]() mutable {
    try {
      task();
    } catch (...) {
      std::fprintf(stderr, "framework: a queued task threw: %s\n", exceptionText(std::current_exception()).c_str());
    }
    task = nullptr;
    pending->fetch_sub(1, std::memory_order_acq_rel);
  });
}

void Runtime::postToAsyncQueue(dispatch::Task task) {
  if (closing_.load(std::memory_order_acquire)) return;
  postTracked(*asyncQueue_, std::move(task));
}

void Runtime::postToMain(dispatch::Task task) {
  if (closing_.load(std::memory_order_acquire)) return;
  postTracked(dispatch::MainQueue::main(), std::move(task));
}

// ---- calls ----

namespace {
// Count errors get kErrorArgumentCount and every other kind kErrorArgumentType; the callers handle
// Abandoned before reaching here.
CallResult argumentFailure(std::string_view module, const FunctionDefinition& function, const ArgumentError& error) {
  return CallResult::failure(error.kind == ArgumentError::Kind::Count ? kErrorArgumentCount : kErrorArgumentType,
                             describeArgumentError(module, function, error));
}
}  // namespace

// An asynchronous function is refused here, as it needs a settlement callback; use callAsync for
// it.
CallResult Runtime::callSync(std::string_view module, std::string_view function, const Array& args) {
  const ModuleRegistry::Holder* holder = registry_->find(module);
  if (!holder) return CallResult::failure(kErrorModuleNotFound, "no module named " + std::string(module));
  const FunctionDefinition* definition = holder->definition.findFunction(function);
  if (!definition || definition->isAsync) {
    return CallResult::failure(kErrorFunctionNotFound,
                               holder->name + " has no synchronous function " + std::string(function));
  }
  return callSync(FunctionHandle{holder, definition}, ArraySource(args));
}

// An empty handle means no such module or function; sync and async functions are resolved alike.
FunctionHandle Runtime::resolveFunction(std::string_view module, std::string_view function) const {
  const ModuleRegistry::Holder* holder = registry_->find(module);
  if (!holder) return {};
  const FunctionDefinition* definition = holder->definition.findFunction(function);
  return definition ? FunctionHandle{holder, definition} : FunctionHandle{};
}

// Never throws: argument errors, abandoned arguments and exceptions from the function body all
// become failures naming module.function. The handle must not be empty.
CallResult Runtime::callSync(const FunctionHandle& function, const ArgumentSource& args) {
  const FunctionDefinition& definition = *function.function;
  // Made in place and returned as it is: the common path moves no value.
  CallResult result;
  try {
    ArgumentError error;
    if (!definition.invokeFromSource(args, result.value, error)) {
      if (error.kind == ArgumentError::Kind::Abandoned) {
        result = CallResult::failure(kErrorArgumentAbandoned, function.module->name + "." + definition.name +
                                                                   ": an argument cannot cross to native code");
      } else {
        result = argumentFailure(function.module->name, definition, error);
      }
    }
  } catch (...) {
    result = CallResult::failure(kErrorException, function.module->name + "." + definition.name + ": " +
                                                      exceptionText(std::current_exception()));
  }
  return result;
}

// Every settlement reaches the callback on the JS thread, even an immediate lookup failure, so
// callers see async results on that thread alone; an empty callback is skipped.
void Runtime::settleOnJs(std::function<void(CallResult)> settled, CallResult result) {
  jsThread_->post([settled = std::move(settled), result = std::move(result)]() mutable {
    if (settled) settled(std::move(result));
  });
}

void Runtime::callAsync(std::string_view module, std::string_view function, const Array& args,
                        std::function<void(CallResult)> settled) {
  // Lookup failures are settled on the JS thread like any other result, never returned directly.
  const ModuleRegistry::Holder* holder = registry_->find(module);
  if (!holder) {
    return settleOnJs(std::move(settled),
                      CallResult::failure(kErrorModuleNotFound, "no module named " + std::string(module)));
  }
  const FunctionDefinition* definition = holder->definition.findFunction(function);
  if (!definition || !definition->isAsync) {
    return settleOnJs(std::move(settled),
                      CallResult::failure(kErrorFunctionNotFound,
                                          holder->name + " has no asynchronous function " + std::string(function)));
  }
  callAsync(FunctionHandle{holder, definition}, ArraySource(args), std::move(settled));
}

// Answers false only when the argument source abandoned a value and raised its own error;
// `settled` is then never called. Otherwise the call is either settled with an argument failure or
// run.
bool Runtime::callAsync(const FunctionHandle& function, const ArgumentSource& args,
                        std::function<void(CallResult)> settled) {
  const FunctionDefinition& definition = *function.function;
  ArgumentError error;
  std::optional<BoundAsyncCall> bound = definition.bindFromSource(args, error);
  if (!bound) {
    if (error.kind == ArgumentError::Kind::Abandoned) return false;
    settleOnJs(std::move(settled), argumentFailure(function.module->name, definition, error));
    return true;
  }
  runAsync(*function.module, definition, std::move(*bound), std::move(settled));
  return true;
}

void Runtime::runAsync(const ModuleRegistry::Holder& holder, const FunctionDefinition& definition,
                       BoundAsyncCall call, std::function<void(CallResult)> settled) {
  // The settlement crosses back to the JS thread, which may be gone by then (the runtime going).
  // The result waits in the settlement's own state, so that the task posted for it is small
  // enough to stay inline in the JS thread's queue. A promise settles once.
  struct Settlement {
    std::function<void(CallResult)> settled;
    CallResult result;
  };
  auto state = std::make_shared<Settlement>(Settlement{std::move(settled), {}});
  std::weak_ptr<JsThread> jsThread = jsThread_;
  // Holds the JS thread weakly: once it is gone, the settlement is dropped rather than posted.
  auto settle = [jsThread, state](CallResult result) {
    if (auto thread = jsThread.lock()) {
      state->result = std::move(result);
      auto deliver = [state] {
        if (state->settled) state->settled(std::move(state->result));
      };
      static_assert(sizeof(deliver) <= JsTask::kInlineSize);
      thread->post(std::move(deliver));
    }
  };
  // Shared so that `run` can still reach it in the catch: once the body has taken it by move, this
  // copy is empty and its reject answers false.
  auto promise = std::make_shared<Promise>(std::move(settle));
  auto run = [call = std::move(call), promise, label = holder.name + "." + definition.name] {
    try {
      call(std::move(*promise));
    } catch (...) {
      // The body's promise, released by the unwinding, has already rejected itself unless it was
      // settled; this one only settles when the body never took it.
      promise->reject(kErrorException, label + ": " + exceptionText(std::current_exception()));
    }
  };
  // A custom queue without an executor falls back to the runtime's async queue; each path is
  // tracked for isIdle.
  switch (definition.queue.kind) {
    case FunctionQueue::Kind::AsyncQueue: postToAsyncQueue(std::move(run)); break;
    case FunctionQueue::Kind::Main: postToMain(std::move(run)); break;
    case FunctionQueue::Kind::Custom:
      if (definition.queue.executor) {
        postTracked(*definition.queue.executor, std::move(run));
      } else {
        postToAsyncQueue(std::move(run));
      }
      break;
  }
}

// ---- listeners ----

ListenerId Runtime::addListener(std::string_view module, std::string_view event, EventListener listener) {
  // Returns 0 for an unknown module. A listener for an event the module does not declare is
  // recorded but is never called and starts no observing.
  const ModuleRegistry::Holder* holder = registry_->find(module);
  if (!holder) return 0;
  const std::size_t index = static_cast<std::size_t>(holder - registry_->modules().data());
  const std::string name(event);
  const ListenerId id = nextListener_++;
  const bool declared = holder->events.count(name) > 0;
  listenersByEvent_[name].push_back(
      ListenerRecord{id, index, name, std::make_shared<EventListener>(std::move(listener)), declared});
  listenerIndex_[id] = {index, name};
  if (declared) {
    // Start handlers queue only on a count's 0 to 1 edge: two listeners on one event queue
    // StartObserving once. moduleEdge is true when this is the module's first active event, which
    // module-wide handlers need.
    const std::size_t count = ++eventCounts_[index][name];
    if (count == 1) {
      const bool moduleEdge = ++activeEvents_[index] == 1;
      queueObservingHandlers(index, ComponentKind::StartObserving, name, moduleEdge);
    }
  }
  return id;
}

void Runtime::removeListener(ListenerId id) {
  auto found = listenerIndex_.find(id);
  // Unknown or already removed ids are ignored.
  if (found == listenerIndex_.end()) return;
  const auto [index, name] = found->second;
  listenerIndex_.erase(found);
  auto& records = listenersByEvent_[name];
  bool declared = false;
  for (auto it = records.begin(); it != records.end(); ++it) {
    if (it->id != id) continue;
    declared = it->declared;
    if (deliveryDepth_ > 0) {
      // A delivery is walking this list: leave the slot and compact once it is done.
      it->listener = nullptr;
      it->id = 0;
      listenersDirty_ = true;
    } else {
      records.erase(it);
    }
    break;
  }
  if (!declared) return;
  auto& counts = eventCounts_[index];
  auto count = counts.find(name);
  // A count already at zero is left alone, so no stop is queued without a matching start.
  if (count == counts.end() || count->second == 0) return;
  // Mirrors addListener: event handlers stop on the 1 to 0 edge, module-wide ones when the
  // module's last active event ends.
  if (--count->second == 0) {
    counts.erase(count);
    const bool moduleEdge = --activeEvents_[index] == 0;
    queueObservingHandlers(index, ComponentKind::StopObserving, name, moduleEdge);
  }
}

// Counts live records for this module, undeclared events included, skipping slots blanked during a
// delivery.
std::size_t Runtime::listenerCount(std::string_view module, std::string_view event) const {
  const ModuleRegistry::Holder* holder = registry_->find(module);
  if (!holder) return 0;
  auto found = listenersByEvent_.find(std::string(event));
  if (found == listenersByEvent_.end()) return 0;
  const std::size_t index = static_cast<std::size_t>(holder - registry_->modules().data());
  std::size_t count = 0;
  for (const auto& record : found->second) count += record.id != 0 && record.module == index;
  return count;
}

void Runtime::queueObservingHandlers(std::size_t module, ComponentKind kind, const std::string& event,
                                     bool moduleEdge) {
  std::vector<std::function<void()>> handlers;
  for (const auto& component : registry_->modules()[module].definition.components) {
    if (component.kind != kind || !component.handler) continue;
    // A component tied to an event matches only that event; one tied to no event matches only on
    // the module edge.
    if (component.event ? *component.event == event : moduleEdge) handlers.push_back(component.handler);
  }
  if (handlers.empty()) return;
  // Queued from the JS thread's next turn, so they run after the listener call has returned; the
  // JS thread's order keeps start before stop when a listener comes and goes at once.
  jsThread_->async([this, handlers = std::move(handlers)] {
    // Each handler becomes its own tracked async-queue task, so isIdle waits for it; none is
    // posted once the runtime is closing.
    for (const auto& handler : handlers) postToAsyncQueue(handler);
  });
}

void Runtime::deliverEvent(const std::string& name, const Record& payload) {
  auto found = listenersByEvent_.find(name);
  if (found == listenersByEvent_.end()) return;
  // deliveryDepth_ counts nested deliveries; removals during any of them blank their slot, and
  // only the outermost delivery compacts the lists.
  ++deliveryDepth_;
  // By index: a listener may add or remove listeners while it runs; ones added now miss this event.
  const std::size_t count = found->second.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Re-read each time round: a listener added meanwhile may reallocate the vector.
    auto& records = found->second;
    if (i >= records.size()) break;
    if (!records[i].declared || !records[i].listener) continue;
    // Copied before the call, so a listener that removes itself does not destroy the function it
    // is running.
    std::shared_ptr<EventListener> listener = records[i].listener;
    try {
      (*listener)(payload);
    } catch (...) {
      std::fprintf(stderr, "framework: a listener of %s threw: %s\n", name.c_str(),
                   exceptionText(std::current_exception()).c_str());
    }
  }
  if (--deliveryDepth_ == 0 && listenersDirty_) {
    listenersDirty_ = false;
    for (auto& [event, records] : listenersByEvent_) {
      std::erase_if(records, [](const ListenerRecord& record) { return record.id == 0; });
    }
  }
}

// ---- views ----

ViewTag Runtime::createView(std::string_view module, std::string_view view, Record props, ViewCallbacks callbacks) {
  // Returns the tag at once; the view itself is made later on the main thread. 0 means no such
  // module or view, or a view without a create function.
  const ModuleRegistry::Holder* holder = registry_->find(module);
  if (!holder) return 0;
  const ViewDefinition* definition = holder->definition.findView(view);
  if (!definition || !definition->create) return 0;
  const ViewTag tag = nextView_.fetch_add(1);
  const std::size_t index = static_cast<std::size_t>(holder - registry_->modules().data());
  // viewUses_ is the JS side's record, used for updates, destruction and events; hostedViews_
  // belongs to the main thread.
  viewUses_[tag] = ViewUse{index, callbacks};

  std::weak_ptr<JsThread> jsThread = jsThread_;
  // Callable from any thread: it hops to the JS thread and holds the runtime raw, relying on the
  // JS thread stopping before the runtime goes.
  ViewEventSink sink = [jsThread, owner = this, tag](const std::string& event, Record payload) {
    if (auto thread = jsThread.lock()) {
      thread->async([owner, tag, event, payload = std::move(payload)] { owner->deliverViewEvent(tag, event, payload); });
    }
  };
  postToMain([weak = weak_from_this(), tag, definition, moduleName = holder->name, sink = std::move(sink),
              props = std::move(props), callbacks = std::move(callbacks)]() mutable {
    auto self = weak.lock();
    // A closing runtime makes no further views.
    if (!self || self->closing_.load(std::memory_order_acquire)) return;
    std::shared_ptr<NativeView> made;
    try {
      made = definition->create(ViewContext(moduleName, tag, std::move(sink)), definition->events());
    } catch (...) {
      // A failed creation leaves nothing hosted, so later updates and destroys of this tag do
      // nothing on main.
      if (callbacks.onError) {
        callbacks.onError(moduleName + "." + definition->name + ": the view could not be made: " +
                          exceptionText(std::current_exception()));
      }
      return;
    }
    self->hostedViews_[tag] = HostedView{std::move(made), definition, std::move(callbacks)};
    // Props apply only after the view is hosted, since applyProps looks it up by tag.
    self->applyProps(tag, props);
  });
  return tag;
}

void Runtime::updateView(ViewTag tag, Record props) {
  // Updates for a tag no longer in use are dropped; one already queued finds no hosted view and
  // does nothing.
  if (!viewUses_.count(tag)) return;
  postToMain([weak = weak_from_this(), tag, props = std::move(props)] {
    if (auto self = weak.lock()) self->applyProps(tag, props);
  });
}

void Runtime::destroyView(ViewTag tag) {
  // Erasing the use first stops further view events for this tag from reaching the JS side.
  if (!viewUses_.erase(tag)) return;
  postToMain([weak = weak_from_this(), tag] {
    auto self = weak.lock();
    if (!self) return;
    auto found = self->hostedViews_.find(tag);
    if (found == self->hostedViews_.end()) return;
    // Moved out and erased before tearDown, so a tearDown that reaches back into the runtime finds
    // no entry for this tag.
    HostedView hosted = std::move(found->second);
    self->hostedViews_.erase(found);
    self->tearDownView(hosted);
  });
}

std::shared_ptr<NativeView> Runtime::hostedView(ViewTag tag) const {
  auto found = hostedViews_.find(tag);
  return found == hostedViews_.end() ? nullptr : found->second.view;
}

// Each prop is applied on its own: a failing or throwing prop is reported through onError and the
// rest still apply.
void Runtime::applyProps(ViewTag tag, const Record& props) {
  auto found = hostedViews_.find(tag);
  if (found == hostedViews_.end()) return;
  HostedView& hosted = found->second;
  const std::string& moduleName = hosted.view->viewContext().moduleName();
  for (const auto& [key, value] : props) {
    // A prop that the view does not declare is ignored, as the JS side may pass more.
    const PropDefinition* prop = hosted.definition->findProp(key);
    if (!prop) continue;
    ConversionFailure failure;
    bool applied = false;
    try {
      applied = prop->apply(*hosted.view, value, failure);
    } catch (...) {
      // Filled in by hand so the message below reads like a conversion failure.
      failure.expected = "a handler that does not throw";
      failure.got = exceptionText(std::current_exception());
    }
    if (!applied && hosted.callbacks.onError) {
      std::string text = moduleName + "." + hosted.definition->name + ": prop " + key;
      if (!failure.path.empty()) text += " field " + failure.path;
      hosted.callbacks.onError(text + " expected " + failure.expected + ", got " + failure.got);
    }
  }
}

// A throwing tearDown is only logged, so the view is still released afterwards.
void Runtime::tearDownView(HostedView& hosted) {
  if (!hosted.view) return;
  try {
    hosted.view->tearDown();
  } catch (...) {
    std::fprintf(stderr, "framework: a view's tearDown threw: %s\n", exceptionText(std::current_exception()).c_str());
  }
  hosted.view.reset();
}

void Runtime::tearDownViews() {
  // Moved out first so the map is empty while tearDown handlers run; the clear gives the
  // moved-from map a known state.
  auto views = std::move(hostedViews_);
  hostedViews_.clear();
  for (auto& [tag, hosted] : views) tearDownView(hosted);
}

void Runtime::deliverViewEvent(ViewTag tag, const std::string& event, const Record& payload) {
  auto found = viewUses_.find(tag);
  if (found == viewUses_.end() || !found->second.callbacks.onEvent) return;
  // Copied before the call, so a callback that destroys its own view, erasing the use, does not
  // destroy the function it is running.
  auto onEvent = found->second.callbacks.onEvent;
  onEvent(event, payload);
}

}  // namespace framework
