/*
 * Implements the shared update client. Its flags and queued completions live in a State block
 * behind a mutex, held by shared_ptr so that queued main-queue work can reference it weakly.
 * Before the client has started, start queues the completion, and only the first caller posts
 * finishStarting. Once the client has started, start runs the completion directly. launchBundleURL
 * reports a URL only when a regular file sits at the expected path in the data container.
 */
#include "platform/runtime/update_client.h"

#include <system_error>
#include <utility>

#include "platform/base/shared_instances.h"
#include "platform/dispatch/main_queue.h"
#include "platform/foundation/url.h"
#include "platform/foundation/data_container.h"

namespace runtime {

UpdateClient& UpdateClient::shared() { return platform::SharedInstances::get<UpdateClient>(); }

std::filesystem::path UpdateClient::folder() const { return foundation::DataContainer::shared().path() / kFolderName; }

std::optional<std::string> UpdateClient::launchBundleURL() const {
  std::error_code error;
  auto path = std::filesystem::absolute(folder() / kLaunchBundleFileName, error);
  // An error resolving the path, or a path that is missing or not a regular file, gives nothing.
  if (error || !std::filesystem::is_regular_file(path, error)) return std::nullopt;
  return foundation::fileUrlForPath(path.lexically_normal());
}

bool UpdateClient::isActive() const {
  std::lock_guard lock(state_->mutex);
  return state_->active;
}

void UpdateClient::setActive(bool active) {
  std::lock_guard lock(state_->mutex);
  state_->active = active;
}

bool UpdateClient::isStarted() const {
  std::lock_guard lock(state_->mutex);
  return state_->started;
}

void UpdateClient::start(std::function<void()> completion) {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->started) {
      // Queued before the starting check, so a second caller's completion joins the batch the
      // first caller's post will run.
      if (completion) state_->completions.push_back(std::move(completion));
      // Only the caller that flips starting from false posts the work; every later caller returns
      // here. The completion is cleared because it is already queued and must not also run below.
      if (std::exchange(state_->starting, true)) return;
      completion = nullptr;
    }
  }
  // Reached by a caller that found the client started, which still holds its completion and runs
  // it now, and by the first caller, which goes on to post.
  if (isStarted()) {
    if (completion) completion();
    return;
  }
  std::weak_ptr<State> weakState = state_;
  dispatch::MainQueue::main().async([weakState] {
    // If the state has been destroyed, the queued start does nothing.
    if (auto state = weakState.lock()) finishStarting(*state);
  });
}

void UpdateClient::finishStarting(State& state) {
  std::vector<std::function<void()>> completions;
  {
    std::lock_guard lock(state.mutex);
    state.started = true;
    state.starting = false;
    // The completions are taken out under the lock and run outside it, so a completion that calls
    // start again does not wait on the mutex. Such a call sees started and runs its completion at
    // once.
    completions.swap(state.completions);
  }
  for (auto& completion : completions) completion();
}

}  // namespace runtime
