/*
 * Queues each load request under a mutex and runs nothing until the test calls complete. Requests
 * are never removed, so an index keeps naming the same request. complete hands the file to that
 * request's completion on a new thread and waits for it to finish.
 */
#include "platform/pag/testing/manual_file_loader.h"

#include <stdexcept>
#include <thread>

namespace pag::testing {

// The returned pointer lets the test inspect requests and complete them.
std::shared_ptr<ManualFileLoader> ManualFileLoader::install() {
  auto loader = std::make_shared<ManualFileLoader>();
  setFileLoader(loader);
  return loader;
}

void ManualFileLoader::loadAsync(std::string path, Completion completion) {
  std::lock_guard lock(mutex_);
  requests_.push_back({std::move(path), std::move(completion)});
}

std::size_t ManualFileLoader::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

std::string ManualFileLoader::path(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return requests_.at(index).path;
}

// Bad indices throw std::out_of_range from at(). Completing the same request twice throws
// logic_error.
void ManualFileLoader::complete(std::size_t index, std::shared_ptr<File> file) {
  Completion completion;
  {
    std::lock_guard lock(mutex_);
    if (!requests_.at(index).completion) throw std::logic_error("request already completed");
    completion = std::move(requests_.at(index).completion);
    // A moved-from std::function is in a valid but unspecified state, so it is set to null
    // explicitly to make the repeat check reliable.
    requests_.at(index).completion = nullptr;
  }
  // The completion runs outside the lock, so it may call loadAsync again; the join keeps the
  // by-reference capture valid and makes complete return only once the completion is done.
  std::thread([&] { completion(std::move(file)); }).join();
}

}  // namespace pag::testing
