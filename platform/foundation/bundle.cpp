#include "platform/foundation/bundle.h"

#include <system_error>
#include <utility>

#include "platform/base/shared_instances.h"

namespace foundation {
namespace {

constexpr std::string_view kFileScheme = "file://";
constexpr std::string_view kLocalhost = "localhost";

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

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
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

std::optional<std::filesystem::path> pathForFileUrl(std::string_view url) {
  if (!url.starts_with(kFileScheme)) return std::nullopt;
  auto rest = url.substr(kFileScheme.size());
  if (rest.starts_with(kLocalhost)) rest.remove_prefix(kLocalhost.size());
  if (!rest.starts_with('/')) return std::nullopt;
  if (auto end = rest.find_first_of("?#"); end != std::string_view::npos) rest = rest.substr(0, end);
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path.push_back(rest[i]);
      continue;
    }
    if (i + 2 >= rest.size()) return std::nullopt;
    int high = hexValue(rest[i + 1]);
    int low = hexValue(rest[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    char decoded = static_cast<char>(high * 16 + low);
    if (decoded == '\0') return std::nullopt;
    path.push_back(decoded);
    i += 2;
  }
  return std::filesystem::path(path);
}

}  // namespace foundation
