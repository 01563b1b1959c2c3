#pragma once

// setTimeout and clearTimeout. A timer waits on the engine's scheduler (the main queue's clock);
// when it falls due it hops to the JS thread through the engine's task port and runs there as a
// host task. Everything here runs on the JS thread, except the scheduled work items.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <v8-context.h>
#include <v8-function.h>
#include <v8-persistent-handle.h>

#include "platform/dispatch/work_item.h"

namespace engine {

class JsEngine;

class Timers {
 public:
  explicit Timers(JsEngine& engine) : engine_(engine) {}
  // Cancels every pending timer.
  ~Timers();
  Timers(const Timers&) = delete;
  Timers& operator=(const Timers&) = delete;

  // Defines setTimeout and clearTimeout on the context's global object.
  void install(v8::Local<v8::Context> context);
  std::size_t pendingCount() const { return pending_.size(); }

 private:
  struct Timer {
    v8::Global<v8::Function> callback;
    std::vector<v8::Global<v8::Value>> arguments;
    std::shared_ptr<dispatch::WorkItem> item;
  };

  static void setTimeout(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void clearTimeout(const v8::FunctionCallbackInfo<v8::Value>& info);
  void fire(std::uint32_t id);

  JsEngine& engine_;
  std::uint32_t lastId_ = 0;
  std::map<std::uint32_t, Timer> pending_;
};

}  // namespace engine
