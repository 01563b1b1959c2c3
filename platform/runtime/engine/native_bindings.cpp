/*
 * Exposes the framework runtime to JS through one global object and routes its calls into the
 * runtime. install creates the bindings behind a private constructor key so they are always owned
 * by a shared_ptr. It defines the global's functions, which carry a raw pointer to the bindings as
 * their data, and registers release with the engine's teardown. Module objects are built once per
 * module, each function carrying a FunctionSlot kept in a deque. Async promises, listeners and
 * views live in maps keyed by ids. The callbacks handed to the runtime hold only weak pointers and
 * those ids, and they do their JS work through engine_.perform.
 */
#include "platform/runtime/engine/native_bindings.h"

#include <cmath>
#include <utility>
#include <vector>

#include <v8-exception.h>
#include <v8-external.h>
#include <v8-primitive.h>

#include "platform/runtime/engine/js_arguments.h"
#include "platform/runtime/engine/js_value.h"

namespace engine {

// Defined only in this file, so code elsewhere sees an incomplete type and cannot make the key;
// install is the route to the constructor.
struct NativeBindings::Private {};

// What a subscription object holds: its listener, removed at most once.
struct NativeBindings::SubscriptionState {
  // Weak, so remove() on a subscription that outlives the bindings does nothing.
  std::weak_ptr<NativeBindings> bindings;
  // The bindings' own id, used as the key into listeners_; it is not the runtime's ListenerId.
  std::uint64_t listener = 0;
};

// What a view handle holds: the use of its view, which ends when JS destroys the view, drops the
// handle (once the collector has taken it), or when the bindings go.
struct NativeBindings::ViewState {
  std::weak_ptr<NativeBindings> bindings;
  framework::ViewTag tag = 0;
  ViewState() = default;
  // Copying is deleted because each instance's destructor ends the view's use; a copy going away
  // would end it while the handle still exists.
  ViewState(const ViewState&) = delete;
  ViewState& operator=(const ViewState&) = delete;
  ~ViewState() {
    // destroyView returns at once for a tag no longer in views_, so this does nothing after an
    // explicit destroy() or after release() cleared the map.
    if (auto live = bindings.lock()) live->destroyView(tag);
  }
};

namespace {

v8::Local<v8::String> jsString(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal, static_cast<int>(text.size()))
      .ToLocalChecked();
}

std::string utf8(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, text.length()) : std::string();
}

template <class T>
T& dataOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Reads back the raw pointer stored as function data; T must match what was stored
  // (NativeBindings for the global's functions, FunctionSlot for module functions), and nothing
  // checks it.
  return *static_cast<T*>(info.Data().As<v8::External>()->Value());
}

// The handle object a method was made for, and the state in its internal field.
template <class T>
T& handleStateOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Here the data is the handle object itself, and its internal field 0 holds the state pointer
  // set in newHandle.
  return *static_cast<T*>(info.Data().As<v8::Object>()->GetAlignedPointerFromInternalField(0));
}

void throwTypeError(v8::Isolate* isolate, std::string_view text) {
  isolate->ThrowException(v8::Exception::TypeError(jsString(isolate, text)));
}

// The framework's refusal as a JS error: its message, and its code as `code`. Arguments that did
// not fit are a TypeError, as JS's own functions make them.
v8::Local<v8::Value> callError(v8::Local<v8::Context> context, const framework::CallResult& result) {
  v8::Isolate* isolate = context->GetIsolate();
  // Both argument codes become a TypeError; every other code, module-not-found included, becomes a
  // plain Error.
  const bool argumentError = result.code == framework::kErrorArgumentType || result.code == framework::kErrorArgumentCount;
  v8::Local<v8::Value> error = argumentError ? v8::Exception::TypeError(jsString(isolate, result.message))
                                             : v8::Exception::Error(jsString(isolate, result.message));
  error.As<v8::Object>()->Set(context, jsString(isolate, "code"), jsString(isolate, result.code)).Check();
  return error;
}

void setFunction(v8::Local<v8::Context> context, v8::Local<v8::Object> object, std::string_view name,
                 v8::FunctionCallback callback, v8::Local<v8::Value> data) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> function = v8::Function::New(context, callback, data).ToLocalChecked();
  function->SetName(jsString(isolate, name));
  // Set overwrites an existing property of that name; moduleObject relies on this so that
  // addListener, defined last, wins.
  object->Set(context, jsString(isolate, name), function).Check();
}

// Props given to a view: an object (undefined for none).
std::optional<framework::Record> propsOf(v8::Local<v8::Context> context, v8::Local<v8::Value> value) {
  // No props means an empty record.
  if (value->IsUndefined()) return framework::Record();
  // Arrays and functions are objects in V8, so they are excluded explicitly.
  if (!value->IsObject() || value->IsArray() || value->IsFunction()) {
    throwTypeError(context->GetIsolate(), "view props must be an object");
    return std::nullopt;
  }
  auto converted = fromJs(context, value);
  if (!converted) return std::nullopt;
  // A non-array, non-function object always converts through the record branch, so the value is a
  // record here.
  return converted->asRecord();
}

// The result as a JS value; numbers, Booleans, absent values and strings without building a handle
// scope or looking up the context.
void setResult(const v8::FunctionCallbackInfo<v8::Value>& info, const framework::Value& value) {
  const auto& storage = value.storage();
  if (const double* number = std::get_if<double>(&storage)) {
    // A whole number in the small-integer range needs no heap number, and no call into the engine.
    if (*number >= -1073741824.0 && *number < 1073741824.0) {
      const auto whole = static_cast<std::int32_t>(*number);
      // Equality after the round-trip rejects fractions (2.5 truncates to 2), and the sign-bit
      // test keeps -0.0, which as int32 would become +0.
      if (static_cast<double>(whole) == *number && !(whole == 0 && std::signbit(*number))) {
        return info.GetReturnValue().Set(whole);
      }
    }
    return info.GetReturnValue().Set(*number);
  }
  if (const bool* flag = std::get_if<bool>(&storage)) return info.GetReturnValue().Set(*flag);
  // The return value already defaults to undefined, so nothing is set.
  if (std::holds_alternative<framework::Undefined>(storage)) return;
  if (std::holds_alternative<framework::Null>(storage)) return info.GetReturnValue().SetNull();
  v8::Isolate* isolate = info.GetIsolate();
  if (const std::string* text = std::get_if<std::string>(&storage)) return info.GetReturnValue().Set(jsString(isolate, *text));
  // Arrays and records go through the full toJs conversion with the current context.
  info.GetReturnValue().Set(toJs(isolate->GetCurrentContext(), value));
}

}  // namespace

std::shared_ptr<NativeBindings> NativeBindings::install(JsEngine& engine, framework::Runtime& runtime) {
  auto bindings = std::make_shared<NativeBindings>(Private{}, engine, runtime);
  engine.perform([&] { bindings->define(engine.context()); });
  // The teardown lambda holds a strong reference, so the bindings live at least until teardown
  // runs release, even if the caller drops its pointer.
  engine.atTeardown([bindings] { bindings->release(); });
  return bindings;
}

NativeBindings::NativeBindings(const Private&, JsEngine& engine, framework::Runtime& runtime)
    : engine_(engine), runtime_(runtime) {}

// release is idempotent, so running it here after teardown's release does nothing further.
NativeBindings::~NativeBindings() { release(); }

void NativeBindings::release() {
  // exchange sets the flag and returns its old value, so every call after the first returns here.
  if (std::exchange(released_, true)) return;
  // The runtime's registrations are removed first, using the runtime ids stored in each entry, and
  // then the maps are cleared.
  for (auto& [id, listener] : listeners_) runtime_.removeListener(listener.id);
  for (auto& [tag, use] : views_) runtime_.destroyView(tag);
  listeners_.clear();
  views_.clear();
  promises_.clear();
  // Unsettled promises go with the map, so the counter is zeroed rather than decremented one by
  // one.
  pendingCalls_->store(0, std::memory_order_release);
  components_.clear();
  modules_.clear();
  handleTemplate_.Reset();
}

void NativeBindings::define(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = engine_.isolate();
  v8::Local<v8::ObjectTemplate> handle = v8::ObjectTemplate::New(isolate);
  // One internal field, holding the state pointer that newHandle sets and handleStateOf reads.
  handle->SetInternalFieldCount(1);
  handleTemplate_.Reset(isolate, handle);

  // The global's functions receive this raw pointer as data; dataOf<NativeBindings> reads it back.
  v8::Local<v8::External> self = v8::External::New(isolate, this);
  v8::Local<v8::Object> api = v8::Object::New(isolate);
  setFunction(context, api, "requireModule", &NativeBindings::requireModule, self);
  setFunction(context, api, "registerComponent", &NativeBindings::registerComponent, self);
  setFunction(context, api, "createView", &NativeBindings::createView, self);
  context->Global()->Set(context, jsString(isolate, kBindingsGlobalName), api).Check();
}

NativeBindings::FunctionSlot* NativeBindings::slot(std::string module, framework::FunctionHandle function) {
  // deque::emplace_back never moves existing elements, so the addresses already handed to V8 as
  // External data stay valid as slots are added.
  return &slots_.emplace_back(FunctionSlot{this, std::move(module), function});
}

v8::Local<v8::Object> NativeBindings::newHandle(v8::Local<v8::Context> context, std::shared_ptr<void> state,
                                                void* pointer) {
  v8::Local<v8::Object> object = handleTemplate_.Get(engine_.isolate())->NewInstance(context).ToLocalChecked();
  object->SetAlignedPointerInInternalField(0, pointer);
  // The internal field holds state.get(), and the engine adopts the shared state together with the
  // object, so the pointer stays valid as long as the adopted state does.
  engine_.adopt(object, std::move(state));
  return object;
}

// ---- modules ----

void NativeBindings::requireModule(const v8::FunctionCallbackInfo<v8::Value>& info) {
  NativeBindings& self = dataOf<NativeBindings>(info);
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1 || !info[0]->IsString()) return throwTypeError(isolate, "requireModule: the name must be a string");
  const std::string name = utf8(isolate, info[0]);
  // A null holder means the registry has no module of that name.
  const framework::ModuleRegistry::Holder* holder = self.runtime_.registry().find(name);
  if (!holder) {
    isolate->ThrowException(callError(isolate->GetCurrentContext(),
                                      framework::CallResult::failure(framework::kErrorModuleNotFound,
                                                                     "no native module named " + name)));
    return;
  }
  // Calling requireModule twice with the same name returns the same object, so a === b.
  info.GetReturnValue().Set(self.moduleObject(isolate->GetCurrentContext(), *holder));
}

v8::Local<v8::Object> NativeBindings::moduleObject(v8::Local<v8::Context> context,
                                                   const framework::ModuleRegistry::Holder& holder) {
  v8::Isolate* isolate = engine_.isolate();
  // One object per module, so that the JS side may compare and extend it.
  if (auto found = modules_.find(holder.name); found != modules_.end()) return found->second.Get(isolate);
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  object->Set(context, jsString(isolate, "name"), jsString(isolate, holder.name)).Check();
  // Each synchronous function becomes a JS function bound to callSync with its own slot, and each
  // async one below is bound to callAsync. A later component with the same name replaces the
  // earlier property.
  for (const framework::Component* component : holder.definition.componentsOf(framework::ComponentKind::Function)) {
    const std::string& function = component->function->name;
    setFunction(context, object, function, &NativeBindings::callSync,
                v8::External::New(isolate, slot(holder.name, {&holder, component->function.get()})));
  }
  for (const framework::Component* component : holder.definition.componentsOf(framework::ComponentKind::AsyncFunction)) {
    const std::string& function = component->function->name;
    setFunction(context, object, function, &NativeBindings::callAsync,
                v8::External::New(isolate, slot(holder.name, {&holder, component->function.get()})));
  }
  // Last, so that it is the framework's even if a module declares a function of that name.
  setFunction(context, object, "addListener", &NativeBindings::addListener,
              v8::External::New(isolate, slot(holder.name, framework::FunctionHandle{})));
  // Kept as a Global so the object outlives this handle scope until release clears modules_.
  modules_.emplace(holder.name, v8::Global<v8::Object>(isolate, object));
  return object;
}

void NativeBindings::callSync(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FunctionSlot& slot = dataOf<FunctionSlot>(info);
  JsArguments args(info);
  // slot.bindings is the raw back-pointer stored in the slot when the module object was made.
  framework::CallResult result = slot.bindings->runtime_.callSync(slot.function, args);
  if (result.isError()) {
    // A value that cannot cross has raised its own TypeError already.
    if (args.raised()) return;
    v8::Isolate* isolate = info.GetIsolate();
    isolate->ThrowException(callError(isolate->GetCurrentContext(), result));
    return;
  }
  setResult(info, result.value);
}

void NativeBindings::callAsync(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FunctionSlot& slot = dataOf<FunctionSlot>(info);
  NativeBindings& self = *slot.bindings;
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Promise::Resolver> resolver;
  if (!v8::Promise::Resolver::New(context).ToLocal(&resolver)) return;
  // The promise is returned before the call is attempted, so a refused call still yields a
  // promise, rejected below, rather than a throw.
  info.GetReturnValue().Set(resolver->GetPromise());

  // An argument that cannot cross rejects the promise, as the framework's own refusals do.
  v8::TryCatch refused(isolate);
  // The id is only committed (nextId_ incremented) once the runtime accepts the call, so a refused
  // call consumes none; the completion captures it by value.
  const std::uint64_t id = self.nextId_;
  JsArguments args(info);
  const bool accepted = self.runtime_.callAsync(slot.function, args,
                                                [weak = self.weak_from_this(), id](framework::CallResult result) {
                                                  if (auto live = weak.lock()) live->settle(id, std::move(result));
                                                });
  if (!accepted) {
    // CanContinue is false when execution is being terminated; rejection is then skipped.
    if (refused.HasCaught() && refused.CanContinue()) resolver->Reject(context, refused.Exception()).Check();
    return;
  }
  ++self.nextId_;
  // The resolver is held as a Global under the id until settle takes it.
  self.promises_.emplace(id, v8::Global<v8::Promise::Resolver>(isolate, resolver));
  // The counter is atomic and shared, so other threads can read pendingCalls() through it.
  self.pendingCalls_->fetch_add(1, std::memory_order_acq_rel);
}

void NativeBindings::settle(std::uint64_t id, framework::CallResult result) {
  // The task captures result by reference, which requires perform to have run it before settle
  // returns.
  engine_.perform([&] {
    auto found = promises_.find(id);
    // An unknown id means the promise was already settled or release cleared it, and nothing
    // happens.
    if (found == promises_.end()) return;
    v8::Local<v8::Promise::Resolver> resolver = found->second.Get(engine_.isolate());
    // Erased before resolving, so each id settles at most once.
    promises_.erase(found);
    pendingCalls_->fetch_sub(1, std::memory_order_acq_rel);
    v8::Local<v8::Context> context = engine_.context();
    if (result.isError()) {
      // The rejection carries the same Error or TypeError with its code as a synchronous refusal.
      resolver->Reject(context, callError(context, result)).Check();
    } else {
      resolver->Resolve(context, toJs(context, result.value)).Check();
    }
  });
}

// ---- events ----

void NativeBindings::addListener(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FunctionSlot& slot = dataOf<FunctionSlot>(info);
  NativeBindings& self = *slot.bindings;
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Extra arguments are ignored.
  if (info.Length() < 2 || !info[0]->IsString() || !info[1]->IsFunction()) {
    return throwTypeError(isolate, "addListener: expected an event name and a listener function");
  }
  // Listener ids come from the same counter as async-call ids, so the two never collide.
  const std::uint64_t id = self.nextId_++;
  Listener& listener = self.listeners_[id];
  listener.function.Reset(isolate, info[1].As<v8::Function>());
  // The runtime's ListenerId is kept so release and removeListener can unregister it; the callback
  // carries only the bindings' id.
  listener.id = self.runtime_.addListener(slot.module, utf8(isolate, info[0]),
                                          [weak = self.weak_from_this(), id](const framework::Record& payload) {
                                            if (auto live = weak.lock()) live->deliverEvent(id, payload);
                                          });

  auto state = std::make_shared<SubscriptionState>(SubscriptionState{self.weak_from_this(), id});
  v8::Local<v8::Object> subscription = self.newHandle(context, state, state.get());
  // The handle itself is passed as data to remove, which is how handleStateOf finds the state.
  setFunction(context, subscription, "remove", &NativeBindings::removeSubscription, subscription);
  info.GetReturnValue().Set(subscription);
}

void NativeBindings::removeSubscription(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SubscriptionState& state = handleStateOf<SubscriptionState>(info);
  if (auto bindings = state.bindings.lock()) bindings->removeListener(state.listener);
}

void NativeBindings::removeListener(std::uint64_t id) {
  auto found = listeners_.find(id);
  // An unknown id returns quietly, so a second remove() call does nothing.
  if (found == listeners_.end()) return;
  runtime_.removeListener(found->second.id);
  listeners_.erase(found);
}

void NativeBindings::deliverEvent(std::uint64_t id, const framework::Record& payload) {
  engine_.perform([&] {
    auto found = listeners_.find(id);
    if (found == listeners_.end()) return;
    v8::Local<v8::Function> function = found->second.function.Get(engine_.isolate());
    v8::Local<v8::Context> context = engine_.context();
    // Each delivery converts the payload into a fresh JS object, and the listener's return value
    // is discarded.
    v8::Local<v8::Value> argument = toJs(context, payload);
    v8::Local<v8::Value> ignored;
    if (!function->Call(context, v8::Undefined(engine_.isolate()), 1, &argument).ToLocal(&ignored)) return;
  });
}

// ---- views ----

void NativeBindings::createView(const v8::FunctionCallbackInfo<v8::Value>& info) {
  NativeBindings& self = dataOf<NativeBindings>(info);
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The arguments are the module name, then optional props, then an optional onEvent function.
  if (info.Length() < 1 || !info[0]->IsString()) return throwTypeError(isolate, "createView: the module name must be a string");
  // An undefined third argument is accepted and means no handler.
  if (info.Length() > 2 && !info[2]->IsFunction() && !info[2]->IsUndefined()) {
    return throwTypeError(isolate, "createView: onEvent must be a function");
  }
  // Missing props are passed as undefined, which propsOf turns into an empty record.
  auto props = propsOf(context, info.Length() > 1 ? info[1] : v8::Undefined(isolate).As<v8::Value>());
  if (!props) return;
  const std::string module = utf8(isolate, info[0]);

  std::weak_ptr<NativeBindings> weak = self.weak_from_this();
  // The framework answers with the tag only once it has taken the callbacks; events come later, on
  // this thread, so the tag is in place by then.
  auto tag = std::make_shared<framework::ViewTag>(0);
  framework::ViewCallbacks callbacks;
  callbacks.onEvent = [weak, tag](const std::string& event, const framework::Record& payload) {
    if (auto live = weak.lock()) live->deliverViewEvent(*tag, event, payload);
  };
  // Props are converted on the main thread, after this call has returned: a refused one cannot be
  // thrown here, so it is reported as an uncaught error.
  callbacks.onError = [port = self.engine_.port(), weak](const std::string& message) {
    // The error goes through the engine's port, and reportViewError then raises it through
    // perform.
    port->post([weak, message] {
      if (auto live = weak.lock()) live->reportViewError(message);
    });
  };
  *tag = self.runtime_.createView(module, "", std::move(*props), std::move(callbacks));
  // A tag of 0 means the runtime did not create the view.
  if (*tag == 0) {
    // The registry separates the two failures: a known module without a view gets
    // kErrorFunctionNotFound, an unknown name kErrorModuleNotFound.
    const bool known = self.runtime_.registry().find(module) != nullptr;
    isolate->ThrowException(callError(
        context, known ? framework::CallResult::failure(framework::kErrorFunctionNotFound, module + " has no view")
                       : framework::CallResult::failure(framework::kErrorModuleNotFound, "no native module named " + module)));
    return;
  }
  // The views_ entry marks the view as live; setViewProps and destroyView check it to tell a live
  // view from a destroyed one.
  ViewUse& use = self.views_[*tag];
  use.tag = *tag;
  if (info.Length() > 2 && info[2]->IsFunction()) use.onEvent.Reset(isolate, info[2].As<v8::Function>());

  // Made in place: a moved-from copy would end the use as it went.
  auto state = std::make_shared<ViewState>();
  state->bindings = weak;
  state->tag = *tag;
  v8::Local<v8::Object> handle = self.newHandle(context, state, state.get());
  // Both methods get the handle as data, and each finds the ViewState through the handle's
  // internal field.
  setFunction(context, handle, "setProps", &NativeBindings::setViewProps, handle);
  setFunction(context, handle, "destroy", &NativeBindings::destroyViewHandle, handle);
  info.GetReturnValue().Set(handle);
}

void NativeBindings::setViewProps(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ViewState& state = handleStateOf<ViewState>(info);
  auto bindings = state.bindings.lock();
  // Once the bindings are gone, setProps does nothing.
  if (!bindings) return;
  v8::Isolate* isolate = info.GetIsolate();
  // Props are converted before the liveness check, so bad props passed to a destroyed view still
  // throw.
  auto props = propsOf(isolate->GetCurrentContext(), info.Length() > 0 ? info[0] : v8::Undefined(isolate).As<v8::Value>());
  if (!props) return;
  // A destroyed view takes no more props.
  if (bindings->views_.count(state.tag)) bindings->runtime_.updateView(state.tag, std::move(*props));
}

void NativeBindings::destroyViewHandle(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ViewState& state = handleStateOf<ViewState>(info);
  if (auto bindings = state.bindings.lock()) bindings->destroyView(state.tag);
}

void NativeBindings::destroyView(framework::ViewTag tag) {
  // erase returns 0 for an unknown tag, so destroy(), the ViewState destructor and release
  // together end each view with the runtime at most once.
  if (!views_.erase(tag)) return;
  runtime_.destroyView(tag);
}

void NativeBindings::deliverViewEvent(framework::ViewTag tag, const std::string& event,
                                      const framework::Record& payload) {
  engine_.perform([&] {
    auto found = views_.find(tag);
    // Events for a view without an onEvent function are dropped.
    if (found == views_.end() || found->second.onEvent.IsEmpty()) return;
    v8::Isolate* isolate = engine_.isolate();
    v8::Local<v8::Context> context = engine_.context();
    // The handler receives the event name and the payload object.
    v8::Local<v8::Value> arguments[] = {jsString(isolate, event), toJs(context, payload)};
    v8::Local<v8::Value> ignored;
    if (!found->second.onEvent.Get(isolate)->Call(context, v8::Undefined(isolate), 2, arguments).ToLocal(&ignored)) {
      return;
    }
  });
}

void NativeBindings::reportViewError(const std::string& message) {
  // Raised inside perform, outside any JS call, so no JS catch sees it.
  engine_.perform([&] { engine_.isolate()->ThrowError(jsString(engine_.isolate(), message)); });
}

// ---- components ----

void NativeBindings::registerComponent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  NativeBindings& self = dataOf<NativeBindings>(info);
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 2 || !info[0]->IsString() || !info[1]->IsFunction()) {
    return throwTypeError(isolate, "registerComponent: expected a name and a component function");
  }
  // Registering the same name again replaces the earlier function.
  self.components_[utf8(isolate, info[0])].Reset(isolate, info[1].As<v8::Function>());
}

void NativeBindings::setBundleURL(const std::string& url) { setApiString("bundleURL", url); }

void NativeBindings::setDataContainerURL(const std::string& url) { setApiString("dataContainerURL", url); }

void NativeBindings::setApiString(const char* key, const std::string& value) {
  engine_.perform([&] {
    v8::Isolate* isolate = engine_.isolate();
    v8::Local<v8::Context> context = engine_.context();
    v8::Local<v8::Value> api;
    // If the global is missing or is not an object, nothing is written.
    if (!context->Global()->Get(context, jsString(isolate, kBindingsGlobalName)).ToLocal(&api) || !api->IsObject()) return;
    api.As<v8::Object>()->Set(context, jsString(isolate, key), jsString(isolate, value)).Check();
  });
}

bool NativeBindings::runComponent(const std::string& name, const framework::Record& props) {
  // Written by the perform task through the reference capture and read once perform returns; it is
  // true only when the component returned without throwing.
  bool ran = false;
  engine_.perform([&] {
    v8::Isolate* isolate = engine_.isolate();
    auto found = components_.find(name);
    if (found == components_.end()) {
      // An unknown name raises an Error inside perform and leaves ran false.
      isolate->ThrowError(jsString(isolate, "no component is registered as \"" + name + "\""));
      return;
    }
    v8::Local<v8::Context> context = engine_.context();
    v8::Local<v8::Value> argument = toJs(context, props);
    v8::Local<v8::Value> ignored;
    ran = found->second.Get(isolate)->Call(context, v8::Undefined(isolate), 1, &argument).ToLocal(&ignored);
  });
  return ran;
}

}  // namespace engine
