#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dispatch/executor.h"

namespace foundation {

struct Notification {
  std::string name;
  const void* object = nullptr;  // the sender, or none
};

// Broadcasts named notifications within the process. Posting is allowed from any thread.
class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;
  // The opaque token of a block observer. Dropping it does not end the registration:
  // only removeObserver(token) does.
  using ObserverToken = std::shared_ptr<const void>;

  static NotificationCenter& defaultCenter();

  // A block observer for one name from one sender (none: any sender). The block runs on the given
  // queue, or on the posting thread when the queue is null; the main queue runs it inline when the
  // post comes on the main thread.
  [[nodiscard]] ObserverToken addObserver(std::string name, const void* object, dispatch::Executor* queue,
                                          Handler block);
  void removeObserver(const ObserverToken& token);

  // A target observer: runs on the posting thread; removeObserverTarget ends all of a target's.
  void addObserverTarget(const void* target, std::string name, const void* object, Handler handler);
  void removeObserverTarget(const void* target);

  void post(const std::string& name, const void* object = nullptr);

  std::size_t registrationCount() const;

  // For whoever posts a name only while somebody listens (a poller): the handler hears true at once
  // when the name already has observers, then true and false as it goes from none to some and
  // back. It runs on the thread that adds or removes the registration, after the change, one call
  // at a time; it must not add or remove observers itself. One handler per name; null removes it.
  void setObservationHandler(const std::string& name, std::function<void(bool observed)> handler);

 private:
  struct Registration;
  void add(std::shared_ptr<Registration> registration);
  template <class Predicate>
  void removeWhere(Predicate predicate);
  std::size_t countLocked(const std::string& name) const;

  std::mutex handlerMutex_;  // taken before mutex_; serialises the observation handlers' calls
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Registration>> registrations_;
  std::vector<std::pair<std::string, std::function<void(bool)>>> observationHandlers_;
};

// The main operation queue, on which block observers run on the main thread.
dispatch::Executor* mainOperationQueue();

}  // namespace foundation
