#pragma once

// A platform with one visible window holding the navigation library's tab bar controller, and the
// JS side played by the framework's driver. Tests run on the main thread with the manual clock.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "modules/tab-bar/morvasel_tab_bar_module.h"
#include "platform/environment/environment.h"
#include "platform/native-modules/js_driver.h"
#include "platform/navigation/navigation_tab_bar_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/scene.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace tabbar {

// Reaches the state that no entry point shows.
class MorvaselTabBarModuleTestPeer {
 public:
  static void setAnimatingAlpha(MorvaselTabBarModule& module, bool value) { module.animatingAlpha = value; }
  static bool concealed(const MorvaselTabBarModule& module) { return module.concealed; }
  static std::size_t fadeInCount(const MorvaselTabBarModule& module) { return module.fadeIns.size(); }
  static std::shared_ptr<const ui::Image> loadLocalImage(const std::string& uri) {
    return MorvaselTabBarModule::loadLocalImage(uri);
  }
};

// The "minimized" values delivered on the JS thread, read on the main thread.
class MinimizedEvents {
 public:
  framework::EventListener listener() {
    return [this](const framework::Record& payload) {
      std::lock_guard lock(mutex_);
      const framework::Value* minimized = payload.find(kMinimizedKey);
      values_.push_back(minimized && minimized->isBool() && payload.size() == 1 ? (minimized->asBool() ? 1 : 0) : -1);
    };
  }
  // 1 for true, 0 for false, -1 for a malformed payload.
  std::vector<int> values() const {
    std::lock_guard lock(mutex_);
    return values_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<int> values_;
};

class TabBarModuleTest : public ::testing::Test {
 protected:
  using Views = std::vector<std::shared_ptr<ui::View>>;

  // A tab bar controller in a visible window of a connected scene.
  void showTabBar() {
    scene = std::make_shared<ui::WindowScene>();
    ui::Application::shared().connectScene(scene);
    window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->setWindowScene(scene);
    controller = std::make_shared<navigation::NavigationTabBarController>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    bar = controller->tabBar();
  }

  static std::shared_ptr<ui::View> button() {
    auto view = std::make_shared<ui::View>();
    view->setIsAccessibilityElement(true);
    view->setAccessibilityTraits(ui::kAccessibilityTraitButton);
    return view;
  }
  // A direct subview of the bar holding `buttons` button elements.
  std::shared_ptr<ui::View> addGroup(int buttons, bool hidden = false) {
    auto group = std::make_shared<ui::View>();
    for (int i = 0; i < buttons; ++i) group->addSubview(button());
    group->setHidden(hidden);
    bar->addSubview(group);
    return group;
  }

  bool barHasProbe() const {
    for (const auto& subview : bar->subviews()) {
      if (isProbe(*subview)) return true;
    }
    return false;
  }

  void listen() {
    listenerId = driver.addListener(kModuleName, kMinimizedChangeEvent, events.listener());
    driver.flush();
  }
  void stopListening() {
    driver.removeListener(listenerId);
    driver.flush();
  }
  std::vector<int> delivered() {
    driver.flush();
    return events.values();
  }
  framework::CallResult call(const char* function, framework::Array args = {}) {
    return driver.callSync(kModuleName, function, std::move(args));
  }
  std::shared_ptr<MorvaselTabBarModule> module() { return driver.module<MorvaselTabBarModule>(kModuleName); }
  void advanceBy(double seconds) { env.mainQueue().advanceBy(seconds); }

  platform::Environment env;
  std::shared_ptr<ui::WindowScene> scene;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<navigation::NavigationTabBarController> controller;
  std::shared_ptr<ui::TabBar> bar;
  MinimizedEvents events;
  framework::JsDriver driver{{framework::moduleEntry<MorvaselTabBarModule>()}};
  framework::ListenerId listenerId = 0;
};

}  // namespace tabbar
