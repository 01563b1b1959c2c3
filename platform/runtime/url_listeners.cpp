/*
 * Keeps URL listeners in a shared State behind a mutex, keyed by increasing ids, and returns an
 * Observation whose release erases that listener's entry. Delivery copies the listener pointers
 * under the lock and calls them after unlocking. A listener may therefore add or remove listeners
 * during delivery without deadlocking, and a listener removed mid-delivery still receives that
 * URL.
 */
#include "platform/runtime/url_listeners.h"

#include <vector>

#include "platform/base/shared_instances.h"

namespace runtime {

UrlListeners& UrlListeners::shared() { return platform::SharedInstances::get<UrlListeners>(); }

foundation::Observation UrlListeners::addListener(Listener listener) {
  std::uint64_t id;
  {
    std::lock_guard lock(state_->mutex);
    id = state_->next++;
    state_->listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
  }
  // A token that outlives the listeners' owner does nothing.
  std::weak_ptr<State> weakState = state_;
  return foundation::Observation([weakState, id] {
    if (auto state = weakState.lock()) {
      std::lock_guard lock(state->mutex);
      state->listeners.erase(id);
    }
  });
}

void UrlListeners::deliver(const std::string& url) {
  std::vector<std::shared_ptr<Listener>> listeners;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& [id, listener] : state_->listeners) listeners.push_back(listener);
  }
  for (const auto& listener : listeners) (*listener)(url);
}

}  // namespace runtime
