#include "platform/foundation/bundle.h"

#include <system_error>
#include <utility>

#include "platform/base/shared_instances.h"

namespace foundation {
namespace {

constexpr std::string_view kFileScheme = "file://";

std::filesystem::path executableFolder() {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path(error);
  return executable.parent_path();
}

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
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
  if (!extension.empty()) fileName.append(".").append(extension);
  std::error_code error;
  auto path = std::filesystem::absolute(resourcePath() / fileName, error);
  if (error || !std::filesystem::is_regular_file(path, error)) return std::nullopt;
  return fileUrlForPath(path.lexically_normal());
}

std::string fileUrlForPath(const std::filesystem::path& absolutePath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url(kFileScheme);
  for (unsigned char c : absolutePath.string()) {
    if (isUnreserved(c) || c == '/') {
      url.push_back(static_cast<char>(c));
    } else {
      url.push_back('%');
      url.push_back(kHex[c >> 4]);
      url.push_back(kHex[c & 0xF]);
    }
  }
  return url;
}

}  // namespace foundation
