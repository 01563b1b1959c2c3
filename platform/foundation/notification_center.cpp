/*
 * Keeps a mutex-guarded list of shared registrations. Posting copies the matching ones out under
 * the lock and calls them outside it, either inline or through the registration's queue. Removal
 * marks a registration inactive before dropping it, so deliveries already queued skip it. Adding
 * and removing also track each name's observer count and call that name's observation handler when
 * the count goes from 0 to 1 or back to 0. handlerMutex_ is held across both the change and the
 * call, so those calls never overlap and arrive in order.
 */
#include "platform/foundation/notification_center.h"

#include <algorithm>
#include <atomic>

#include "platform/base/shared_instances.h"
#include "platform/dispatch/main_queue.h"

namespace foundation {

// active is atomic because queued deliveries read it on other threads while removeWhere clears it
// under mutex_.
struct NotificationCenter::Registration {
  std::string name;
  const void* object = nullptr;
  const void* target = nullptr;
  dispatch::Executor* queue = nullptr;
  Handler handler;
  std::atomic<bool> active{true};
};

NotificationCenter& NotificationCenter::defaultCenter() { return platform::SharedInstances::get<NotificationCenter>(); }

dispatch::Executor* mainOperationQueue() { return &dispatch::MainQueue::main(); }

// The token is the registration's own shared_ptr, so removeObserver finds it by address. The list
// holds a second reference, so dropping the token leaves the registration in place.
NotificationCenter::ObserverToken NotificationCenter::addObserver(std::string name, const void* object,
                                                                  dispatch::Executor* queue, Handler block) {
  auto registration = std::make_shared<Registration>();
  registration->name = std::move(name);
  registration->object = object;
  registration->queue = queue;
  registration->handler = std::move(block);
  add(registration);
  return registration;
}

void NotificationCenter::removeObserver(const ObserverToken& token) {
  if (!token) return;
  // Matches by identity, so a token that was already removed matches nothing.
  removeWhere([&](const Registration& r) { return &r == token.get(); });
}

// Takes handlerMutex_ before mutex_, as every path that calls observation handlers does.
void NotificationCenter::add(std::shared_ptr<Registration> registration) {
  std::lock_guard calls(handlerMutex_);
  std::function<void(bool)> handler;
  {
    std::lock_guard lock(mutex_);
    registrations_.push_back(registration);
    // A count of 1 right after the push means this registration made the name go from unobserved
    // to observed.
    if (countLocked(registration->name) == 1) {
      for (const auto& [name, h] : observationHandlers_) {
        if (name == registration->name) handler = h;
      }
    }
  }
  // Calls the handler after mutex_ is released, so it can post without deadlocking.
  if (handler) handler(true);
}

template <class Predicate>
void NotificationCenter::removeWhere(Predicate predicate) {
  std::lock_guard calls(handlerMutex_);
  std::vector<std::function<void(bool)>> handlers;
  {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    std::erase_if(registrations_, [&](const std::shared_ptr<Registration>& r) {
      if (!predicate(*r)) return false;
      // Cleared before erasing, so a delivery already queued with its own reference to the
      // registration skips its handler.
      r->active = false;
      names.push_back(r->name);
      return true;
    });
    for (const auto& [name, handler] : observationHandlers_) {
      // A name is reported only if this call removed one of its registrations and none remain;
      // removing one of two observers reports nothing.
      if (std::find(names.begin(), names.end(), name) != names.end() && countLocked(name) == 0) handlers.push_back(handler);
    }
  }
  for (const auto& handler : handlers) handler(false);
}

// The caller must hold mutex_.
std::size_t NotificationCenter::countLocked(const std::string& name) const {
  return static_cast<std::size_t>(
      std::count_if(registrations_.begin(), registrations_.end(), [&](const auto& r) { return r->name == name; }));
}

void NotificationCenter::setObservationHandler(const std::string& name, std::function<void(bool)> handler) {
  std::lock_guard calls(handlerMutex_);
  bool observed = false;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(observationHandlers_, [&](const auto& entry) { return entry.first == name; });
    // Returning here releases both locks; a null handler just leaves the name without one.
    if (!handler) return;
    observationHandlers_.emplace_back(name, handler);
    observed = countLocked(name) > 0;
  }
  // Reports an already-observed name at once; an unobserved name gets nothing until its first
  // observer arrives.
  if (observed) handler(true);
}

// A target registration has no queue, so post always runs it on the posting thread.
void NotificationCenter::addObserverTarget(const void* target, std::string name, const void* object, Handler handler) {
  auto registration = std::make_shared<Registration>();
  registration->name = std::move(name);
  registration->object = object;
  registration->target = target;
  registration->handler = std::move(handler);
  add(std::move(registration));
}

void NotificationCenter::removeObserverTarget(const void* target) {
  if (!target) return;  // block observers have no target
  removeWhere([&](const Registration& r) { return r.target == target; });
}

void NotificationCenter::post(const std::string& name, const void* object) {
  std::vector<std::shared_ptr<Registration>> matching;
  {
    std::lock_guard lock(mutex_);
    for (const auto& r : registrations_) {
      // A registration with no sender filter matches every sender.
      if (r->name == name && (!r->object || r->object == object)) matching.push_back(r);
    }
  }
  const Notification notification{name, object};
  for (const auto& r : matching) {
    // The lambda holds its own reference to the registration, which keeps it alive until a queued
    // delivery runs. active is checked at that time, not at post time.
    auto deliver = [r, notification] {
      if (r->active) r->handler(notification);
    };
    // Runs inline when there is no queue, or when the queue is the main queue and the post is
    // already on the main thread; every other case goes through async.
    const bool inline_ = !r->queue || (r->queue == mainOperationQueue() && dispatch::MainQueue::isMainThread());
    if (inline_) {
      deliver();
    } else {
      r->queue->async(std::move(deliver));
    }
  }
}

std::size_t NotificationCenter::registrationCount() const {
  std::lock_guard lock(mutex_);
  return registrations_.size();
}

}  // namespace foundation
