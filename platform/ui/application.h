#pragma once

#include <memory>
#include <vector>

#include "platform/ui/scene.h"

namespace ui {

// The shared application object: its connected scenes. The platform keeps them as a set, so
// callers must not rely on the order, which only stays the same within a run.
class Application {
 public:
  static Application& shared();

  std::vector<std::shared_ptr<Scene>> connectedScenes() const { return scenes_; }
  void connectScene(std::shared_ptr<Scene> scene);
  void disconnectScene(const std::shared_ptr<Scene>& scene);

 private:
  std::vector<std::shared_ptr<Scene>> scenes_;
};

}  // namespace ui
