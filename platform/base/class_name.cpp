// The table of class names: registrations before main, lookups from any thread.

#include "platform/base/class_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <typeindex>

namespace platform {
namespace {

struct Table {
  std::mutex mutex;
  // Node-based, so that a name handed out keeps its address.
  std::map<std::type_index, std::string> names;
};

Table& table() {
  static Table instance;
  return instance;
}

}  // namespace

std::string unqualifiedTypeName(const std::type_info& type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : type.name();
  std::free(readable);
  // Drop namespaces and enclosing classes, but not a "::" inside template arguments.
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>') --depth;
    if (depth == 0 && name[i] == ':' && name[i + 1] == ':') start = i + 2;
  }
  return name.substr(start);
}

void registerClassName(const std::type_info& type, std::string_view name) {
  Table& names = table();
  std::lock_guard lock(names.mutex);
  names.names.insert_or_assign(std::type_index(type), std::string(name));
}

const std::string& classNameOf(const std::type_info& type) {
  Table& names = table();
  std::lock_guard lock(names.mutex);
  auto found = names.names.find(std::type_index(type));
  if (found == names.names.end()) found = names.names.emplace(std::type_index(type), unqualifiedTypeName(type)).first;
  return found->second;
}

}  // namespace platform
