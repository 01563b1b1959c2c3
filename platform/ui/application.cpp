/*
 * Main-thread-checked accessors of the shared Application: a scene list kept free of nulls and
 * duplicates, and a weak key-window reference that Window sets through its friend setter.
 */
#include "platform/ui/application.h"

#include <algorithm>

#include "platform/base/shared_instances.h"
#include "platform/ui/main_thread.h"
#include "platform/ui/window.h"

namespace ui {

Application& Application::shared() { return platform::SharedInstances::get<Application>(); }

std::vector<std::shared_ptr<Scene>> Application::connectedScenes() const {
  requireMainThread("ui::Application::connectedScenes");
  // Returns a copy, so callers may connect or disconnect scenes while iterating it.
  return scenes_;
}

void Application::connectScene(std::shared_ptr<Scene> scene) {
  requireMainThread("ui::Application::connectScene");
  if (scene && std::find(scenes_.begin(), scenes_.end(), scene) == scenes_.end()) scenes_.push_back(std::move(scene));
}

void Application::disconnectScene(const std::shared_ptr<Scene>& scene) {
  requireMainThread("ui::Application::disconnectScene");
  // Removing a scene that is not connected changes nothing.
  std::erase(scenes_, scene);
}

std::shared_ptr<Window> Application::keyWindow() const {
  requireMainThread("ui::Application::keyWindow");
  return keyWindow_.lock();
}

}  // namespace ui
