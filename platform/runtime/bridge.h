#pragma once

// The runtime's bridge object, as far as its delegate sees it: the bundle URL it was made with,
// if any. Read only; any thread.

#include <optional>
#include <string>
#include <utility>

namespace runtime {

class Bridge {
 public:
  explicit Bridge(std::optional<std::string> bundleURL = std::nullopt) : bundleURL_(std::move(bundleURL)) {}
  const std::optional<std::string>& bundleURL() const { return bundleURL_; }

 private:
  std::optional<std::string> bundleURL_;
};

}  // namespace runtime
