#include "platform/foundation/notification_center.h"

#include <atomic>

#include "platform/base/shared_instances.h"
#include "platform/dispatch/main_queue.h"

namespace foundation {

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

NotificationCenter::ObserverToken NotificationCenter::addObserver(std::string name, const void* object,
                                                                  dispatch::Executor* queue, Handler block) {
  auto registration = std::make_shared<Registration>();
  registration->name = std::move(name);
  registration->object = object;
  registration->queue = queue;
  registration->handler = std::move(block);
  std::lock_guard lock(mutex_);
  registrations_.push_back(registration);
  return registration;
}

void NotificationCenter::removeObserver(const ObserverToken& token) {
  if (!token) return;
  std::lock_guard lock(mutex_);
  std::erase_if(registrations_, [&](const std::shared_ptr<Registration>& r) {
    if (r.get() != token.get()) return false;
    r->active = false;
    return true;
  });
}

void NotificationCenter::addObserverTarget(const void* target, std::string name, const void* object, Handler handler) {
  auto registration = std::make_shared<Registration>();
  registration->name = std::move(name);
  registration->object = object;
  registration->target = target;
  registration->handler = std::move(handler);
  std::lock_guard lock(mutex_);
  registrations_.push_back(std::move(registration));
}

void NotificationCenter::removeObserverTarget(const void* target) {
  std::lock_guard lock(mutex_);
  std::erase_if(registrations_, [&](const std::shared_ptr<Registration>& r) {
    if (r->target != target) return false;
    r->active = false;
    return true;
  });
}

void NotificationCenter::post(const std::string& name, const void* object) {
  std::vector<std::shared_ptr<Registration>> matching;
  {
    std::lock_guard lock(mutex_);
    for (const auto& r : registrations_) {
      if (r->name == name && (!r->object || r->object == object)) matching.push_back(r);
    }
  }
  const Notification notification{name, object};
  for (const auto& r : matching) {
    auto deliver = [r, notification] {
      if (r->active) r->handler(notification);
    };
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
