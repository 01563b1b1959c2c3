#pragma once

// The JS side of the native-module framework, as the global object `morvasel`:
//
//   const volume = morvasel.requireModule("MorvaselVolume");   // by the name the module is reached by
//   volume.getVolume();                                        // synchronous: returns the value
//   await metrics.batteryState();                              // asynchronous: a promise
//   const subscription = volume.addListener("onSystemVolumeChange", payload => {});
//   subscription.remove();
//   const view = morvasel.createView("MorvaselPag", {path, playing: true}, (event, payload) => {});
//   view.setProps({playing: false});
//   view.destroy();
//   morvasel.registerComponent("main", initialProps => {});
//   morvasel.bundleURL;                                        // where the running bundle was read from
//   morvasel.dataContainerURL;                                 // the application's data container
//
// A call that the framework refuses (a value that does not convert, a missing function) throws, or
// rejects its promise, with an Error carrying the framework's message and its `code`. Promises
// settle, events and view events arrive, on the JS thread, each as a host task of the engine.
//
// Everything here runs on the engine's JS thread, which is the framework runtime's. The engine
// keeps the bindings until it goes; at that point they remove their listeners and destroy their
// views. The runtime must outlive the engine.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include <v8-function.h>
#include <v8-persistent-handle.h>
#include <v8-promise.h>
#include <v8-template.h>

#include "platform/native-modules/runtime.h"
#include "platform/runtime/engine/js_engine.h"

namespace engine {

inline constexpr const char* kBindingsGlobalName = "morvasel";

class NativeBindings : public std::enable_shared_from_this<NativeBindings> {
 public:
  static std::shared_ptr<NativeBindings> install(JsEngine& engine, framework::Runtime& runtime);
  ~NativeBindings();
  NativeBindings(const NativeBindings&) = delete;
  NativeBindings& operator=(const NativeBindings&) = delete;

  // Calls the component registered under the name with the props as its argument, as a host task.
  // False, with the error reported, when none is registered or it threw.
  bool runComponent(const std::string& name, const framework::Record& props);
  bool hasComponent(const std::string& name) const { return components_.count(name) > 0; }
  // Sets `morvasel.bundleURL`, from which the bundle finds the assets shipped beside it.
  void setBundleURL(const std::string& url);
  // Sets `morvasel.dataContainerURL`: the file URL of the application's data container, where the
  // JS side may have files written (as the platform's file-system module tells its documents folder).
  void setDataContainerURL(const std::string& url);

  // Asynchronous calls whose promises have not settled yet. Any thread, through the counter.
  std::size_t pendingCalls() const { return pendingCalls_->load(std::memory_order_acquire); }
  std::shared_ptr<const std::atomic<std::size_t>> pendingCallCounter() const { return pendingCalls_; }
  std::size_t listenerCount() const { return listeners_.size(); }
  std::size_t viewCount() const { return views_.size(); }

  struct Private;  // the constructor's key
  NativeBindings(const Private&, JsEngine& engine, framework::Runtime& runtime);

 private:
  void setApiString(const char* key, const std::string& value);
  // What a module object's function holds: resolved once, when the object is made.
  struct FunctionSlot {
    NativeBindings* bindings;
    std::string module;
    framework::FunctionHandle function;
  };
  struct Listener {
    framework::ListenerId id = 0;
    v8::Global<v8::Function> function;
  };
  struct ViewUse {
    framework::ViewTag tag = 0;
    v8::Global<v8::Function> onEvent;
  };
  struct SubscriptionState;
  struct ViewState;

  void define(v8::Local<v8::Context> context);
  // Unregisters everything from the runtime and drops every handle; before the isolate goes.
  void release();
  v8::Local<v8::Object> moduleObject(v8::Local<v8::Context> context, const framework::ModuleRegistry::Holder& holder);
  v8::Local<v8::Object> newHandle(v8::Local<v8::Context> context, std::shared_ptr<void> state, void* pointer);
  FunctionSlot* slot(std::string module, framework::FunctionHandle function);

  void settle(std::uint64_t id, framework::CallResult result);
  void deliverEvent(std::uint64_t id, const framework::Record& payload);
  void deliverViewEvent(framework::ViewTag tag, const std::string& event, const framework::Record& payload);
  void reportViewError(const std::string& message);
  void removeListener(std::uint64_t id);
  void destroyView(framework::ViewTag tag);

  static void requireModule(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void registerComponent(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void createView(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void callSync(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void callAsync(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void addListener(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void removeSubscription(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void setViewProps(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void destroyViewHandle(const v8::FunctionCallbackInfo<v8::Value>& info);

  JsEngine& engine_;
  framework::Runtime& runtime_;
  bool released_ = false;
  v8::Global<v8::ObjectTemplate> handleTemplate_;
  std::deque<FunctionSlot> slots_;  // stable addresses for the functions' data
  std::unordered_map<std::string, v8::Global<v8::Object>> modules_;
  std::unordered_map<std::string, v8::Global<v8::Function>> components_;
  std::uint64_t nextId_ = 1;
  std::unordered_map<std::uint64_t, v8::Global<v8::Promise::Resolver>> promises_;
  const std::shared_ptr<std::atomic<std::size_t>> pendingCalls_ = std::make_shared<std::atomic<std::size_t>>(0);
  std::unordered_map<std::uint64_t, Listener> listeners_;
  std::unordered_map<framework::ViewTag, ViewUse> views_;
};

}  // namespace engine
