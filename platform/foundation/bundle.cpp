/*
 * Finds resource files for a bundle. The main bundle is a shared instance whose default resource
 * folder sits beside the running executable, and its path can be repointed. Each lookup copies the
 * path under the mutex and answers a normalised file URL only for a regular file.
 */
#include "platform/foundation/bundle.h"

#include <system_error>
#include <utility>

#include "platform/base/shared_instances.h"
#include "platform/foundation/url.h"

namespace foundation {
namespace {

std::filesystem::path executableFolder() {
  std::error_code error;
  // Reads the executable's path from Linux's /proc; if that fails, the current folder is used, and
  // an empty path if that fails too.
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path(error);
  return executable.parent_path();
}

}  // namespace

Bundle& Bundle::main() { return platform::SharedInstances::get<Bundle>(); }

Bundle::Bundle() : resourcePath_(executableFolder() / kResourceFolderName) {}

Bundle::Bundle(std::filesystem::path resourcePath) : resourcePath_(std::move(resourcePath)) {}

std::filesystem::path Bundle::resourcePath() const {
  std::lock_guard lock(mutex_);
  return resourcePath_;
}

void Bundle::setResourcePath(std::filesystem::path path) {
  std::lock_guard lock(mutex_);
  resourcePath_ = std::move(path);
}

std::optional<std::string> Bundle::URLForResource(std::string_view name, std::string_view extension) const {
  std::string fileName(name);
  // With an empty extension no dot is added, so ("README", "") looks for "README".
  if (!extension.empty()) fileName.append(".").append(extension);
  std::error_code error;
  auto path = std::filesystem::absolute(resourcePath() / fileName, error);
  // is_regular_file rules out both a missing file and a folder of that name.
  if (error || !std::filesystem::is_regular_file(path, error)) return std::nullopt;
  return fileUrlForPath(path.lexically_normal());
}

}  // namespace foundation
