#pragma once

// A JavaScript bundle read from its URL. Only file URLs are read; any thread.

#include <optional>
#include <string>

namespace runtime {

struct LoadedBundle {
  std::string url;
  std::string source;
};

struct BundleLoad {
  std::optional<LoadedBundle> bundle;
  std::string error;  // why there is no bundle
};

BundleLoad loadBundle(const std::string& url);

}  // namespace runtime
