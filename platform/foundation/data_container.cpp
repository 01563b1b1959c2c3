/*
 * Chooses and holds the folder for the application's data. The shared instance starts at
 * defaultPath, built from the user's data folder settings, and setPath replaces it; both reads and
 * writes go through the mutex.
 */
#include "platform/foundation/data_container.h"

#include <cstdlib>
#include <utility>

#include "platform/base/shared_instances.h"

namespace foundation {
namespace {

std::filesystem::path absoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // Unset and empty variables both count as not set.
  if (value == nullptr || *value == '\0') return {};
  std::filesystem::path path(value);
  // A relative value is treated as not set, so XDG_DATA_HOME=data falls through to HOME.
  return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

DataContainer& foundation::DataContainer::shared() { return platform::SharedInstances::get<DataContainer>(); }

DataContainer::DataContainer() : path_(defaultPath()) {}

std::filesystem::path DataContainer::defaultPath() {
  // The data-home convention ignores relative settings; so do we.
  auto dataHome = absoluteFromEnvironment("XDG_DATA_HOME");
  if (dataHome.empty()) {
    auto home = absoluteFromEnvironment("HOME");
    // With XDG_DATA_HOME unset and HOME=/home/u, the result is /home/u/.local/share followed by
    // the application folder; with neither usable, the system's temporary folder is used.
    dataHome = home.empty() ? std::filesystem::temp_directory_path() : home / ".local" / "share";
  }
  return dataHome / kApplicationFolderName;
}

std::filesystem::path DataContainer::path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

void DataContainer::setPath(std::filesystem::path path) {
  std::lock_guard lock(mutex_);
  path_ = std::move(path);
}

}  // namespace foundation
