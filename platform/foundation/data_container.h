#pragma once

// The application's data container: the folder in which the application and the platform
// services it runs with (the update client, the metric manager) keep their files. The application loop chooses it
// before launch; it is read from any thread.

#include <filesystem>
#include <mutex>

namespace foundation {

class DataContainer {
 public:
  static constexpr const char* kApplicationFolderName = "morvasel";

  static DataContainer& shared();

  // The default: a folder of the application's in the user's data folder ($XDG_DATA_HOME, else
  // ~/.local/share).
  DataContainer();

  std::filesystem::path path() const;
  void setPath(std::filesystem::path path);

  static std::filesystem::path defaultPath();

 private:
  mutable std::mutex mutex_;
  std::filesystem::path path_;
};

}  // namespace foundation
