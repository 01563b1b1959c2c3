// View event dispatchers; bound on the thread that makes the view, called from any thread.

#include "platform/native-modules/native_view.h"

#include <algorithm>

namespace framework {

namespace detail {
DispatcherBinding*& currentDispatcherBinding() {
  thread_local DispatcherBinding* binding = nullptr;
  return binding;
}
}  // namespace detail

namespace {
std::shared_ptr<const ViewEventSink> bindingFor(const std::string& name) {
  const detail::DispatcherBinding* binding = detail::currentDispatcherBinding();
  if (!binding || !binding->sink) return nullptr;
  if (binding->declaredEvents) {
    const auto& events = *binding->declaredEvents;
    if (std::find(events.begin(), events.end(), name) == events.end()) return nullptr;
  }
  return binding->sink;
}
}  // namespace

EventDispatcher::EventDispatcher(std::string name) : name_(std::move(name)), sink_(bindingFor(name_)) {}

void EventDispatcher::operator()(Record payload) const {
  if (sink_ && *sink_) (*sink_)(name_, std::move(payload));
}

}  // namespace framework
