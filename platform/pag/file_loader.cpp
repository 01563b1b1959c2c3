#include "platform/pag/file_loader.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/base/shared_instances.h"
#include "platform/dispatch/main_queue.h"
#include "platform/dispatch/serial_queue.h"

namespace pag {
namespace {

// Far above any animation file, but keeps a stray path to a huge file from being read into memory.
constexpr std::uintmax_t kMaximumFileSize = 256u << 20;

class ThreadFileLoader : public FileLoader {
 public:
  // The main queue expects the load's result until the completion has run (and queued its hop
  // there), so that a headless application does not end while a file is being read.
  void loadAsync(std::string path, Completion completion) override {
    auto expected = dispatch::MainQueue::exists() ? dispatch::MainQueue::main().expectWork() : nullptr;
    queue_.async([path = std::move(path), completion = std::move(completion), expected]() mutable {
      completion(readFileAtPath(path));
      expected.reset();
    });
  }

 private:
  dispatch::SerialQueue queue_{"pag.file-loader", dispatch::Priority::Utility};
};

// The environment's loader, made on first use.
class LoaderSlot {
 public:
  std::shared_ptr<FileLoader> get() {
    std::lock_guard lock(mutex_);
    if (!loader_) loader_ = std::make_shared<ThreadFileLoader>();
    return loader_;
  }
  void set(std::shared_ptr<FileLoader> loader) {
    std::lock_guard lock(mutex_);
    loader_ = std::move(loader);
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<FileLoader> loader_;
};

}  // namespace

void loadFileAsync(std::string path, FileLoader::Completion completion) {
  platform::SharedInstances::get<LoaderSlot>().get()->loadAsync(std::move(path), std::move(completion));
}

void setFileLoader(std::shared_ptr<FileLoader> loader) {
  platform::SharedInstances::get<LoaderSlot>().set(std::move(loader));
}

std::shared_ptr<File> readFileAtPath(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return nullptr;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kMaximumFileSize) return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that changed size meanwhile reads short; the reader then refuses the mismatched length.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return readFile(bytes).file;
}

}  // namespace pag
