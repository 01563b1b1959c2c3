/*
 * Test modules and a view, each built to exercise one part of the runtime: untied and tied
 * observing handlers, every kind of function, event fan-out, unnamed registration and view props.
 * They report what happened by appending to one process-wide Recorder, and tests compare its
 * ordered entries. threadLabel names the calling thread as main, JS or other, and EchoModule needs
 * its js pointer set from outside before its where* functions can report "js".
 */
#pragma once

// Small modules and a recorder for the framework's own tests.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/main_queue.h"
#include "platform/native-modules/framework.h"

namespace framework::testing {

// A thread-safe log of what happened, in order.
class Recorder {
 public:
  // Each operation takes the lock, so modules on different threads can log at once.
  void add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  // Returns a copy, so callers can read it while other threads keep adding.
  std::vector<std::string> entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

// The recorder that the test modules write to; each test resets it.
inline Recorder& recorder() {
  // A function-local static is built once, even when first reached from several threads.
  static Recorder shared;
  return shared;
}

// Main is checked first. With a null js pointer the answer can only be "main" or "other".
inline const char* threadLabel(const JsThread* js) {
  if (dispatch::MainQueue::isMainThread()) return "main";
  if (js && js->isCurrent()) return "js";
  return "other";
}

struct GlyphOptions {
  std::string glyphUri;
  double canvasPt = 24;
  std::int64_t badgeCount = 0;
  // Maps record keys to members so GlyphOptions can convert from and back to a Record, as the
  // glyph test shows.
  static auto fields() {
    return framework::fields(field("glyphUri", &GlyphOptions::glyphUri), field("canvasPt", &GlyphOptions::canvasPt),
                             field("badgeCount", &GlyphOptions::badgeCount));
  }
};

// Untied observing handlers, functions of every kind.
class EchoModule : public Module {
 public:
  using Module::Module;
  Definition definition() override {
    // The shared pointer captured by emit and the where* bodies keeps the module alive for as long
    // as those lambdas exist.
    auto self = std::static_pointer_cast<EchoModule>(shared_from_this());
    return DefinitionBuilder()
        .name("Echo")
        .events({"onEcho", "onOther"})
        .onStartObserving([] { recorder().add("start"); })
        .onStopObserving([] { recorder().add("stop"); })
        .function("add", [](double a, double b) { return a + b; })
        .function("fadeInOverlay", [](std::string uri, double size, double durationMs) -> std::int64_t {
          // Sums the uri's length with the two numbers and truncates the result to an integer.
          return static_cast<std::int64_t>(uri.size() + size + durationMs);
        })
        .argumentNames({"uri", "size", "durationMs"})
        .function("twice", [](std::int64_t n) { return n * 2; })
        .function("volume", [] { return 0.9f; })
        .function("nothing", [] {})
        .function("maybe", [](std::optional<std::string> text) { return text.value_or("none"); })
        .function("glyph", [](GlyphOptions options) { return options; })
        .function("emit", [self](std::string name) { self->sendEvent(name, Record{{"from", "emit"}}); })
        .function("throws", []() -> bool { throw std::runtime_error("boom"); })
        .asyncFunction("settle", [](std::string text, Promise promise) { promise.resolve(text + "!"); })
        .asyncFunction("refuse", [](Promise promise) { promise.reject("E_NOPE", "refused"); })
        .asyncFunction("record", [] { return Record{{"level", 0.5}, {"state", "full"}}; })
        .asyncFunction("list", [] { return std::vector<Record>{Record{{"i", 1}}, Record{{"i", 2}}}; })
        .asyncFunction("forget", [](Promise) {})
        .asyncFunction("whereAsync", [self] { return std::string(threadLabel(self->js)); })
        .asyncFunction("whereMain", [self] { return std::string(threadLabel(self->js)); })
        .runOnMainQueue()
        .asyncFunction("hopToMain", [](Promise promise) {
          // Settles from the main thread, as the tab bar's drawing does.
          dispatch::MainQueue::main().async([promise = std::make_shared<Promise>(std::move(promise))] {
            // The Promise is moved into a shared_ptr so the main-queue task can own it and settle
            // it from main.
            promise->resolve(true);
          });
        })
        .function("syncOnMain", [] {
          // sync blocks the calling thread until main has run the lambda, then returns its label.
          return dispatch::MainQueue::main().sync([] { return std::string(threadLabel(nullptr)); });
        })
        .build();
  }
  // Null until set from outside. While it is null, threadLabel never reports "js".
  const JsThread* js = nullptr;
};

// One pair of handlers tied to each of its events, plus an untied pair.
class TiedModule : public Module {
 public:
  using Module::Module;
  Definition definition() override {
    return DefinitionBuilder()
        .name("Tied")
        .events({"onA", "onB"})
        .onStartObserving("onA", [] { recorder().add("start onA"); })
        .onStopObserving("onA", [] { recorder().add("stop onA"); })
        .onStartObserving("onB", [] { recorder().add("start onB"); })
        .onStopObserving("onB", [] { recorder().add("stop onB"); })
        .onStartObserving([] { recorder().add("start any"); })
        .onStopObserving([] { recorder().add("stop any"); })
        .build();
  }
};

// Declares "onEcho" too, to see events reach every module that declares the name.
class SecondEchoModule : public Module {
 public:
  using Module::Module;
  // Declares onEcho and nothing else, so it only receives events sent by other modules.
  Definition definition() override { return DefinitionBuilder().name("SecondEcho").events({"onEcho"}).build(); }
};

// A module whose definition names nothing; reached by its entry's name or its class name.
class UnnamedModule : public Module {
 public:
  using Module::Module;
  Definition definition() override {
    // No name is given, so the module is found under its class name or under the name set in its
    // entry.
    return DefinitionBuilder().function("ping", [] { return std::string("pong"); }).build();
  }
};

class ProbeView : public NativeView {
 public:
  // Logs construction and destruction so tests can see when the runtime drops its last reference.
  explicit ProbeView(ViewContext context) : NativeView(std::move(context)) { recorder().add("view made"); }
  ~ProbeView() override { recorder().add("view destroyed"); }

  // Logs the current path so tests can tell which view was torn down.
  void tearDown() override { recorder().add("tearDown " + path); }

  EventDispatcher onLoad{"onLoad"};
  EventDispatcher onError{"onError"};
  // Never declared by ViewModule, so it stays unbound and calls to it are dropped.
  EventDispatcher onUndeclared{"onUndeclared"};

  std::string path;
  // -1 shows that the setter never ran, for example when 1.5 was refused.
  std::int64_t repeatCount = -1;
  bool playing = true;
  // Records the thread of each path setter call.
  std::vector<std::string> propThreads;
};

class ViewModule : public Module {
 public:
  using Module::Module;
  Definition definition() override {
    return DefinitionBuilder()
        .name("Viewer")
        .view<ProbeView>([](ViewBuilder<ProbeView>& view) {
          view.events({"onLoad", "onError"});
          view.prop("path", [](ProbeView& v, std::string path) {
            v.propThreads.push_back(threadLabel(nullptr));
            v.path = path;
            // An empty path fires onError and any other path fires onLoad. The undeclared event is
            // then tried either way.
            if (path.empty()) {
              v.onError(Record{{"message", "empty"}});
            } else {
              v.onLoad(Record{{"width", 10}});
            }
            v.onUndeclared(Record{});
          });
          view.prop("playing", [](ProbeView& v, bool playing) { v.playing = playing; });
          view.prop("repeatCount", [](ProbeView& v, std::int64_t count) { v.repeatCount = count; });
        })
        .build();
  }
};

}  // namespace framework::testing
