#pragma once

// Native views that modules declare. The framework creates one view per use on the JS side and
// never reuses it; it builds, updates and tears views down on the main thread. An event
// dispatcher may be called from any thread; its event reaches the view's use on the JS thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/native-modules/value.h"
#include "platform/ui/view.h"

namespace framework {

// Where a view's events go: called from any thread with the event name and its payload.
using ViewEventSink = std::function<void(const std::string& event, Record payload)>;

// What the framework hands a view when it creates it.
class ViewContext {
 public:
  // A detached context: the view's dispatchers stay unbound and its events are dropped.
  ViewContext() = default;
  ViewContext(std::string moduleName, std::uint64_t tag, ViewEventSink sink)
      : moduleName_(std::move(moduleName)), tag_(tag), sink_(std::make_shared<const ViewEventSink>(std::move(sink))) {}

  // For tests that build a view by hand with makeNativeView: events go straight to `sink`.
  static ViewContext withEventSink(ViewEventSink sink) { return ViewContext("", 0, std::move(sink)); }

  const std::string& moduleName() const { return moduleName_; }
  // The framework's number for this use of the view (0 for a hand-made context).
  std::uint64_t tag() const { return tag_; }
  const std::shared_ptr<const ViewEventSink>& sink() const { return sink_; }

 private:
  std::string moduleName_;
  std::uint64_t tag_ = 0;
  std::shared_ptr<const ViewEventSink> sink_;
};

// The base of every module view: a ui::View that the framework creates with its context.
class NativeView : public ui::View {
 public:
  explicit NativeView(ViewContext context) : viewContext_(std::move(context)) {}
  ~NativeView() override = default;

  const ViewContext& viewContext() const { return viewContext_; }

  // Called once by makeNativeView right after construction, on the main thread, once the view is
  // owned: the rest of its building that needs shared_from_this (adding subviews, anchoring
  // constraints, weak references for handlers) goes here.
  virtual void didCreate() {}

  // Called once by the framework, on the main thread, when the view's use goes away and before
  // the framework releases the view, so a subclass ends its work while it is still whole.
  virtual void tearDown() {}

 private:
  ViewContext viewContext_;
};

// A view event sender, declared as a member with its own name:
//   framework::EventDispatcher onLoad{"onLoad"};
// When the framework creates the view it binds every dispatcher whose name is one of the view's
// declared events; an undeclared name stays unbound and sends nothing. The binding is fixed at
// construction, so calling the dispatcher from any thread is safe.
class EventDispatcher {
 public:
  explicit EventDispatcher(std::string name);
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  const std::string& name() const { return name_; }
  bool isBound() const { return sink_ != nullptr; }
  // Sends the view event with its payload to the view's use; from any thread.
  void operator()(Record payload = {}) const;

 private:
  const std::string name_;
  std::shared_ptr<const ViewEventSink> sink_;
};

namespace detail {
// The binding of dispatchers constructed on this thread while a view is being made.
struct DispatcherBinding {
  std::shared_ptr<const ViewEventSink> sink;
  std::optional<std::vector<std::string>> declaredEvents;  // nothing: bind every dispatcher
  DispatcherBinding* previous = nullptr;
};
DispatcherBinding*& currentDispatcherBinding();

class DispatcherBindingScope {
 public:
  DispatcherBindingScope(std::shared_ptr<const ViewEventSink> sink, std::optional<std::vector<std::string>> events)
      : binding_{std::move(sink), std::move(events), currentDispatcherBinding()} {
    currentDispatcherBinding() = &binding_;
  }
  ~DispatcherBindingScope() { currentDispatcherBinding() = binding_.previous; }
  DispatcherBindingScope(const DispatcherBindingScope&) = delete;
  DispatcherBindingScope& operator=(const DispatcherBindingScope&) = delete;

 private:
  DispatcherBinding binding_;
};
}  // namespace detail

template <class V>
std::shared_ptr<V> makeNativeView(ViewContext context,
                                  std::optional<std::vector<std::string>> declaredEvents = std::nullopt);

// What only the framework's view creation can make: a view whose constructor asks for it can come
// into being through makeNativeView alone, which finishes it with didCreate() at once, so no
// half-built view of it exists.
class ViewCreationKey {
 private:
  ViewCreationKey() = default;
  template <class V>
  friend std::shared_ptr<V> makeNativeView(ViewContext context, std::optional<std::vector<std::string>> declaredEvents);
};

// Makes a view the way the framework does: constructed with the context (and the creation key,
// where the view asks for it), its dispatchers bound to the context's sink, for the declared view
// events (every dispatcher when none are given), then finished with didCreate().
template <class V>
std::shared_ptr<V> makeNativeView(ViewContext context, std::optional<std::vector<std::string>> declaredEvents) {
  static_assert(std::is_base_of_v<NativeView, V>, "a module view derives from framework::NativeView");
  detail::DispatcherBindingScope scope(context.sink(), std::move(declaredEvents));
  std::shared_ptr<V> view;
  if constexpr (std::is_constructible_v<V, ViewCreationKey, ViewContext>) {
    view = std::make_shared<V>(ViewCreationKey(), std::move(context));
  } else {
    view = std::make_shared<V>(std::move(context));
  }
  view->didCreate();
  return view;
}

}  // namespace framework
