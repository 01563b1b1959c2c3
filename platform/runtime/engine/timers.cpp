/*
 * Implements setTimeout and clearTimeout for the engine's V8 context. Each timer takes the next
 * id, is kept in a map by id with its callback and extra arguments as persistent handles, and is
 * scheduled through the engine's options as a work item. When due, the item posts to the engine's
 * task port, and on the JS thread fire looks the id up, removes it and calls the callback.
 * Clearing erases the entry and cancels the item; a clear that comes after the item was posted is
 * caught by fire's lookup.
 */
#include "platform/runtime/engine/timers.h"

#include <cmath>

#include <v8-external.h>
#include <v8-primitive.h>
#include <v8-template.h>

#include "platform/runtime/engine/js_engine.h"

namespace engine {

Timers::~Timers() {
  // Each scheduled item's task holds a raw pointer to this object, so every pending item is
  // cancelled here.
  for (auto& [id, timer] : pending_) timer.item->cancel();
}

void Timers::install(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // The External carries this object's address as each function's data; the static callbacks turn
  // it back into the Timers instance.
  v8::Local<v8::External> self = v8::External::New(isolate, this);
  v8::Local<v8::Object> global = context->Global();
  auto define = [&](const char* name, v8::FunctionCallback callback) {
    v8::Local<v8::Function> function = v8::Function::New(context, callback, self).ToLocalChecked();
    global->Set(context, v8::String::NewFromUtf8(isolate, name).ToLocalChecked(), function).Check();
  };
  define("setTimeout", &Timers::setTimeout);
  define("clearTimeout", &Timers::clearTimeout);
}

void Timers::setTimeout(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto& self = *static_cast<Timers*>(info.Data().As<v8::External>()->Value());
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (info.Length() < 1 || !info[0]->IsFunction()) {
    isolate->ThrowException(v8::Exception::TypeError(
        v8::String::NewFromUtf8Literal(isolate, "setTimeout: the callback must be a function")));
    return;
  }
  // As on the web: a delay that is not a finite number of milliseconds, or is negative, is none.
  double delayMs = 0;
  // If conversion throws, the exception stays pending in V8 and no timer is made; otherwise '20'
  // gives 20, while NaN or -5 become 0 below.
  if (info.Length() > 1 && !info[1]->NumberValue(context).To(&delayMs)) return;
  if (!std::isfinite(delayMs) || delayMs < 0) delayMs = 0;

  // Pre-increment makes the first id 1, and each call takes the next one.
  const std::uint32_t id = ++self.lastId_;
  Timer& timer = self.pending_[id];
  timer.callback.Reset(isolate, info[0].As<v8::Function>());
  for (int i = 2; i < info.Length(); ++i) timer.arguments.emplace_back(isolate, info[i]);
  // The item only hops to the JS thread; the port drops the hop once the engine has gone.
  std::weak_ptr<JsEngine> engine = self.engine_.weak_from_this();
  std::shared_ptr<TaskPort> port = self.engine_.port();
  Timers* timers = &self;
  timer.item = dispatch::WorkItem::make([port, engine, timers, id] {
    port->post([engine, timers, id] {
      if (auto live = engine.lock()) live->perform([&] { timers->fire(id); });
    });
  });
  // The scheduler takes seconds: a 250 ms delay is scheduled as 0.25.
  self.engine_.options().scheduleTimer(delayMs / 1000.0, timer.item);
  info.GetReturnValue().Set(id);
}

void Timers::clearTimeout(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto& self = *static_cast<Timers*>(info.Data().As<v8::External>()->Value());
  // Non-uint32 values and unknown ids, including timers already fired or cleared, are ignored
  // without error.
  if (info.Length() < 1 || !info[0]->IsUint32()) return;
  auto found = self.pending_.find(info[0].As<v8::Uint32>()->Value());
  if (found == self.pending_.end()) return;
  found->second.item->cancel();
  self.pending_.erase(found);
}

void Timers::fire(std::uint32_t id) {
  auto found = pending_.find(id);
  if (found == pending_.end()) return;  // cleared after it had fallen due
  // The entry is moved out and erased before the call, so the callback can clear or set timers,
  // its own id included, without touching this entry.
  Timer timer = std::move(found->second);
  pending_.erase(found);
  v8::Isolate* isolate = engine_.isolate();
  v8::Local<v8::Context> context = engine_.context();
  std::vector<v8::Local<v8::Value>> arguments;
  arguments.reserve(timer.arguments.size());
  // The persistent handles become locals in the current scope, passed in the order they followed
  // the delay.
  for (auto& argument : timer.arguments) arguments.push_back(argument.Get(isolate));
  // What it throws is the host task's to report.
  v8::Local<v8::Value> ignored;
  if (!timer.callback.Get(isolate)
           ->Call(context, v8::Undefined(isolate), static_cast<int>(arguments.size()), arguments.data())
           .ToLocal(&ignored)) {
    return;
  }
}

}  // namespace engine
