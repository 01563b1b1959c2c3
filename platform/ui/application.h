#pragma once

#include <memory>
#include <vector>

#include "platform/ui/scene.h"

namespace ui {

class Window;

// The shared application object: its connected scenes and its key window. The platform keeps the
// scenes as a set, so callers must not rely on the order, which only stays the same within a run.
// Main thread only.
class Application {
 public:
  static Application& shared();

  std::vector<std::shared_ptr<Scene>> connectedScenes() const;
  void connectScene(std::shared_ptr<Scene> scene);
  void disconnectScene(const std::shared_ptr<Scene>& scene);

  // The window that last became key and visible, held weakly; nothing once it is gone.
  std::shared_ptr<Window> keyWindow() const;

 private:
  friend class Window;
  void setKeyWindow(const std::shared_ptr<Window>& window) { keyWindow_ = window; }

  std::vector<std::shared_ptr<Scene>> scenes_;
  std::weak_ptr<Window> keyWindow_;
};

}  // namespace ui
