#pragma once

// The application's main bundle: the resource folder that the build installs beside the
// executable ("Resources" next to it). Resource lookups may come from any thread.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class Bundle {
 public:
  static constexpr const char* kResourceFolderName = "Resources";

  // The bundle of the running executable.
  static Bundle& main();

  Bundle();
  explicit Bundle(std::filesystem::path resourcePath);

  std::filesystem::path resourcePath() const;
  // Lets a test point the main bundle at a folder of its own.
  void setResourcePath(std::filesystem::path path);

  // The file URL of the regular file "name.extension" in the resource folder, or nothing.
  std::optional<std::string> URLForResource(std::string_view name, std::string_view extension) const;

 private:
  mutable std::mutex mutex_;
  std::filesystem::path resourcePath_;
};

}  // namespace foundation
