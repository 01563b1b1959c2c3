#pragma once

// The JS side's listeners for incoming URLs. Listeners are added and removed from any thread;
// each delivery calls the listeners present when it began, on the delivering thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/observation.h"

namespace runtime {

class UrlListeners {
 public:
  using Listener = std::function<void(const std::string& url)>;

  static UrlListeners& shared();

  // The listener stays until the token is released.
  [[nodiscard]] foundation::Observation addListener(Listener listener);
  void deliver(const std::string& url);

 private:
  struct State {
    std::mutex mutex;
    std::map<std::uint64_t, std::shared_ptr<Listener>> listeners;
    std::uint64_t next = 1;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace runtime
