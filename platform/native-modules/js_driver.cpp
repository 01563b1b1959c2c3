// The C++ JS side. Runs on the main thread; every call goes to the JS thread, and waiting serves
// the main queue so that work hopping to it completes. Without a main queue on this thread
// (a benchmark thread, say) it simply blocks.

#include "platform/native-modules/js_driver.h"

#include <atomic>

#include "platform/dispatch/main_queue.h"

namespace framework {

namespace {
// Waits for the flag, serving the main queue when this is the main thread.
void waitFor(const std::shared_ptr<std::atomic<bool>>& done, std::future<void>* blocking) {
  if (dispatch::MainQueue::isMainThread()) {
    dispatch::MainQueue::main().runUntil([&] { return done->load(std::memory_order_acquire); });
    // Given up serving (something is stuck): still never return before the task has run, as it
    // may refer to the caller's frame.
    if (!done->load(std::memory_order_acquire) && blocking) blocking->wait();
  } else if (blocking) {
    blocking->wait();
  }
}
}  // namespace

JsDriver::JsDriver(std::vector<ModuleEntry> entries, RuntimeOptions options)
    : runtime_(Runtime::create(std::move(entries), std::move(options))) {}

JsDriver::~JsDriver() {
  if (dispatch::MainQueue::isMainThread()) flush();
  runtime_.reset();
}

void JsDriver::runOnJsThread(std::function<void()> task) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto finished = std::make_shared<std::promise<void>>();
  std::future<void> blocking = finished->get_future();
  const bool onMain = dispatch::MainQueue::isMainThread();
  runtime_->jsThread().async([task = std::move(task), done, finished, onMain] {
    task();
    done->store(true, std::memory_order_release);
    finished->set_value();
    if (onMain) dispatch::MainQueue::main().wake();
  });
  waitFor(done, &blocking);
}

CallResult JsDriver::callSync(std::string_view module, std::string_view function, Array args) {
  auto result = std::make_shared<CallResult>(CallResult::failure(kErrorRuntimeGone, "the call did not complete"));
  runOnJsThread([runtime = runtime_.get(), result, module = std::string(module), function = std::string(function),
                 args = std::move(args)] { *result = runtime->callSync(module, function, args); });
  return std::move(*result);
}

std::future<CallResult> JsDriver::callAsync(std::string_view module, std::string_view function, Array args) {
  auto promise = std::make_shared<std::promise<CallResult>>();
  std::future<CallResult> future = promise->get_future();
  runOnJsThread([runtime = runtime_.get(), promise, module = std::string(module), function = std::string(function),
                 args = std::move(args)] {
    runtime->callAsync(module, function, args, [promise](CallResult result) {
      promise->set_value(std::move(result));
      if (dispatch::MainQueue::isMainThread()) return;
      try {
        dispatch::MainQueue::main().wake();
      } catch (const std::logic_error&) {
        // no main queue: the waiter blocks on the future instead
      }
    });
  });
  return future;
}

CallResult JsDriver::wait(std::future<CallResult>& future) {
  if (dispatch::MainQueue::isMainThread()) {
    dispatch::MainQueue::main().runUntil(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    if (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      return CallResult::failure(kErrorRuntimeGone, "the promise was not settled in time");
    }
  }
  return future.get();
}

CallResult JsDriver::callAsyncAndWait(std::string_view module, std::string_view function, Array args) {
  auto future = callAsync(module, function, std::move(args));
  return wait(future);
}

ListenerId JsDriver::addListener(std::string_view module, std::string_view event, EventListener listener) {
  ListenerId id = 0;
  runOnJsThread([&, module = std::string(module), event = std::string(event)]() mutable {
    id = runtime_->addListener(module, event, std::move(listener));
  });
  return id;
}

void JsDriver::removeListener(ListenerId id) {
  runOnJsThread([&] { runtime_->removeListener(id); });
}

std::size_t JsDriver::listenerCount(std::string_view module, std::string_view event) {
  std::size_t count = 0;
  runOnJsThread([&] { count = runtime_->listenerCount(module, event); });
  return count;
}

ViewHandle JsDriver::createView(std::string_view module, std::string_view view, Record props) {
  ViewTag tag = 0;
  // Each use records into its own cell: the main queue may make the view, and the view send
  // events, before createView has returned the tag on the JS thread.
  auto record = std::make_shared<ViewRecord>();
  runOnJsThread([&] {
    ViewCallbacks callbacks;
    callbacks.onEvent = [this, record](const std::string& event, const Record& payload) {
      std::lock_guard lock(viewsMutex_);
      record->events.push_back(ViewEvent{event, payload});
    };
    callbacks.onError = [this, record](const std::string& message) {
      std::lock_guard lock(viewsMutex_);
      record->errors.push_back(message);
    };
    tag = runtime_->createView(module, view, std::move(props), std::move(callbacks));
  });
  if (tag) {
    std::lock_guard lock(viewsMutex_);
    views_[tag] = record;
  }
  flush();
  return ViewHandle{tag};
}

void JsDriver::setProps(ViewHandle view, Record props) {
  runOnJsThread([&] { runtime_->updateView(view.tag, std::move(props)); });
  flush();
}

void JsDriver::destroyView(ViewHandle view) {
  runOnJsThread([&] { runtime_->destroyView(view.tag); });
  flush();
}

std::vector<ViewEvent> JsDriver::viewEvents(ViewHandle view) const {
  std::lock_guard lock(viewsMutex_);
  auto found = views_.find(view.tag);
  return found == views_.end() ? std::vector<ViewEvent>{} : found->second->events;
}

std::vector<std::string> JsDriver::viewErrors(ViewHandle view) const {
  std::lock_guard lock(viewsMutex_);
  auto found = views_.find(view.tag);
  return found == views_.end() ? std::vector<std::string>{} : found->second->errors;
}

void JsDriver::flush() {
  if (!dispatch::MainQueue::isMainThread()) {
    while (!runtime_->isIdle()) std::this_thread::yield();
    return;
  }
  auto& main = dispatch::MainQueue::main();
  for (;;) {
    if (!main.runUntil([&] { return runtime_->isIdle(); })) return;  // gave up: something never finishes
    if (runtime_->isIdle() && main.runUntilIdle() == 0 && runtime_->isIdle()) return;
  }
}

void JsDriver::invalidateContext() { runtime_->invalidateContext(); }

}  // namespace framework
