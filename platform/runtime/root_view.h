#pragma once

// The runtime's root view: the surface in which the entry component runs. Main thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/class_name.h"
#include "platform/ui/view.h"

namespace runtime {

class RootView : public ui::View {
 public:
  RootView(std::string moduleName, std::optional<std::string> bundleURL, std::optional<std::size_t> bundleSize)
      : moduleName_(std::move(moduleName)), bundleURL_(std::move(bundleURL)), bundleSize_(bundleSize) {}

  const std::string& moduleName() const { return moduleName_; }
  // The URL the bundle was asked from; nothing when no one gave one.
  const std::optional<std::string>& bundleURL() const { return bundleURL_; }
  // The bundle's size in bytes once it was read; nothing when it could not be.
  std::optional<std::size_t> bundleSize() const { return bundleSize_; }

 private:
  std::string moduleName_;
  std::optional<std::string> bundleURL_;
  std::optional<std::size_t> bundleSize_;
};
inline const platform::ClassName<RootView> kRootViewClassName{"RuntimeRootView"};

// The application's launch screen, shown while the first root view is held back.
class LaunchScreenView : public ui::View {
 public:
};
inline const platform::ClassName<LaunchScreenView> kLaunchScreenViewClassName{"LaunchScreen"};

}  // namespace runtime
