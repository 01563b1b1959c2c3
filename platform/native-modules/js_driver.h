#pragma once

// The JS side, played in C++ for tests and benchmarks. Call it from the main thread: each call
// runs on the JS thread, and the driver waits with MainQueue::runUntil, so bodies that hop to the
// main queue (MainQueue::sync from the JS thread or the async queue) complete meanwhile.

#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/native-modules/runtime.h"

namespace framework {

struct ViewHandle {
  ViewTag tag = 0;
  bool isValid() const { return tag != 0; }
  bool operator==(const ViewHandle&) const = default;
};

struct ViewEvent {
  std::string name;
  Record payload;
  bool operator==(const ViewEvent&) const = default;
};

class JsDriver {
 public:
  explicit JsDriver(std::vector<ModuleEntry> entries, RuntimeOptions options = {});
  // Flushes, then destroys the runtime (views torn down, queues joined).
  ~JsDriver();
  JsDriver(const JsDriver&) = delete;
  JsDriver& operator=(const JsDriver&) = delete;

  Runtime& runtime() { return *runtime_; }
  const std::shared_ptr<Runtime>& sharedRuntime() const { return runtime_; }
  std::shared_ptr<Module> module(std::string_view name) const { return runtime_->module(name); }
  template <class M>
  std::shared_ptr<M> module(std::string_view name) const {
    return std::dynamic_pointer_cast<M>(runtime_->module(name));
  }

  // Runs a synchronous function on the JS thread and returns its value or its error.
  CallResult callSync(std::string_view module, std::string_view function, Array args = {});
  // Calls an asynchronous function; the future holds the settled promise (value or rejection).
  std::future<CallResult> callAsync(std::string_view module, std::string_view function, Array args = {});
  // Serves the main queue until the future is ready, and returns its outcome.
  CallResult wait(std::future<CallResult>& future);
  CallResult callAsyncAndWait(std::string_view module, std::string_view function, Array args = {});

  // The listener runs on the JS thread for every delivered event.
  ListenerId addListener(std::string_view module, std::string_view event, EventListener listener);
  void removeListener(ListenerId id);
  std::size_t listenerCount(std::string_view module, std::string_view event);

  // Creates a view with its props and waits until the main queue has made it.
  ViewHandle createView(std::string_view module, std::string_view view, Record props = {});
  void setProps(ViewHandle view, Record props);
  void destroyView(ViewHandle view);
  // The view events that reached this use, in order of arrival (flush() first to see the latest).
  std::vector<ViewEvent> viewEvents(ViewHandle view) const;
  // Props that did not convert, as texts.
  std::vector<std::string> viewErrors(ViewHandle view) const;
  std::shared_ptr<NativeView> nativeView(ViewHandle view) const { return runtime_->hostedView(view.tag); }
  template <class V>
  std::shared_ptr<V> nativeView(ViewHandle view) const {
    return std::dynamic_pointer_cast<V>(nativeView(view));
  }

  // Runs a task on the JS thread and waits for it, serving the main queue meanwhile.
  void runOnJsThread(std::function<void()> task);
  // Waits, serving the main queue, until the JS thread and the framework's queues are idle and no
  // main-queue task is due: queued observing handlers, events and settlements have been delivered.
  // Delayed main-queue work waits for the clock (MainQueue::advanceBy under the manual clock).
  void flush();
  // Releases the module context (see Runtime::invalidateContext).
  void invalidateContext();

 private:
  struct ViewRecord {
    std::vector<ViewEvent> events;
    std::vector<std::string> errors;
  };

  std::shared_ptr<Runtime> runtime_;
  mutable std::mutex viewsMutex_;
  std::unordered_map<ViewTag, std::shared_ptr<ViewRecord>> views_;
};

}  // namespace framework
