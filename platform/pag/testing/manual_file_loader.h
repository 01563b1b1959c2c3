#pragma once

// Test support: a PAG file loader whose completions the test releases, in the order it chooses.
// Each completion runs on a thread of its own, as a real loader's would.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/pag/file_loader.h"

namespace pag::testing {

class ManualFileLoader : public FileLoader {
 public:
  // Makes a loader and installs it for the current environment.
  static std::shared_ptr<ManualFileLoader> install();

  void loadAsync(std::string path, Completion completion) override;

  std::size_t requestCount() const;
  std::string path(std::size_t index) const;
  // Runs the completion of request `index` with the file (or none) on another thread and waits for it.
  void complete(std::size_t index, std::shared_ptr<File> file);

 private:
  struct Request {
    std::string path;
    Completion completion;
  };
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
};

}  // namespace pag::testing
