#include "platform/ui/application.h"

#include <algorithm>

#include "platform/base/shared_instances.h"

namespace ui {

Application& Application::shared() { return platform::SharedInstances::get<Application>(); }

void Application::connectScene(std::shared_ptr<Scene> scene) {
  if (scene && std::find(scenes_.begin(), scenes_.end(), scene) == scenes_.end()) scenes_.push_back(std::move(scene));
}

void Application::disconnectScene(const std::shared_ptr<Scene>& scene) { std::erase(scenes_, scene); }

}  // namespace ui
