#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Window;

class Scene {
 public:
  virtual ~Scene() = default;
  virtual std::string_view className() const { return "UIScene"; }
};

class WindowScene : public Scene {
 public:
  std::string_view className() const override { return "UIWindowScene"; }
  const std::vector<std::shared_ptr<Window>>& windows() const { return windows_; }

 private:
  friend class Window;
  void addWindow(std::shared_ptr<Window> window) { windows_.push_back(std::move(window)); }
  void removeWindow(const std::shared_ptr<Window>& window) { std::erase(windows_, window); }
  std::vector<std::shared_ptr<Window>> windows_;
};

}  // namespace ui
