#pragma once

// The application delegate: at launch it builds the runtime factory around a RuntimeDelegate,
// opens one window the size of the main screen and starts the entry component in it; it passes the
// launch, opened URLs and continued user activities to the registered subscribers and the latter
// two to the runtime's linking service. Every other application event is the base's. Main thread.

#include <memory>
#include <optional>
#include <string>

#include "host/runtime_delegate.h"
#include "platform/native-modules/app_delegate.h"
#include "platform/runtime/runtime_factory.h"
#include "platform/ui/window.h"

namespace host {

inline constexpr const char* kEntryComponentName = "main";

class AppDelegate : public framework::AppDelegateBase {
 public:
  AppDelegate();

  std::shared_ptr<ui::Window> window() const { return window_; }
  void setWindow(std::shared_ptr<ui::Window> window) { window_ = std::move(window); }
  const std::shared_ptr<RuntimeDelegate>& runtimeDelegate() const { return runtimeDelegate_; }
  const std::shared_ptr<runtime::RuntimeFactory>& runtimeFactory() const { return runtimeFactory_; }

  bool didFinishLaunching(ui::Application& application,
                          const std::optional<framework::LaunchOptions>& launchOptions) override;
  bool openURL(ui::Application& application, const std::string& url,
               const framework::OpenUrlOptions& options) override;
  bool continueUserActivity(ui::Application& application, const framework::UserActivity& userActivity,
                            framework::RestorationHandler restorationHandler) override;

 private:
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<RuntimeDelegate> runtimeDelegate_;
  std::shared_ptr<runtime::RuntimeFactory> runtimeFactory_;
};

}  // namespace host
