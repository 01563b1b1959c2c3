/*
 * Scenes report their most derived class name through a cached lookup, with platform names
 * registered for Scene and WindowScene. A WindowScene keeps strong references to its windows in a
 * list that only Window, as a friend, can add to or remove from, so scene membership changes
 * through Window alone.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/class_name.h"

namespace ui {

class Window;

class Scene {
 public:
  virtual ~Scene() = default;
  // The most derived class name, as the platform reports it (platform/base/class_name.h).
  virtual std::string_view className() const { return className_.get(*this); }

 private:
  platform::CachedClassName className_;
};
inline const platform::ClassName<Scene> kSceneClassName{"UIScene"};

class WindowScene : public Scene {
 public:
  const std::vector<std::shared_ptr<Window>>& windows() const { return windows_; }

 private:
  friend class Window;
  void addWindow(std::shared_ptr<Window> window) { windows_.push_back(std::move(window)); }
  void removeWindow(const std::shared_ptr<Window>& window) { std::erase(windows_, window); }
  std::vector<std::shared_ptr<Window>> windows_;
};
inline const platform::ClassName<WindowScene> kWindowSceneClassName{"UIWindowScene"};

}  // namespace ui
