/*
 * Windows are views that start hidden, answer window() with themselves, host a root controller's
 * view sized to their bounds, and join one window scene at a time. makeKeyAndVisible finds or
 * connects a scene when none is set, shows the window, and makes it the application's key window.
 */
#include "platform/ui/window.h"

#include "platform/ui/application.h"
#include "platform/ui/main_thread.h"
#include "platform/ui/scene.h"
#include "platform/ui/view_controller.h"

namespace ui {

Window::Window(Rect frame) : View(frame) { setHidden(true); }

std::shared_ptr<Window> Window::window() const {
  // shared_from_this on a const view gives a const pointer, and the casts rely on this object
  // being a Window.
  return std::static_pointer_cast<Window>(std::const_pointer_cast<View>(shared_from_this()));
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  requireMainThread("ui::Window::setRootViewController");
  // Only a loaded view is removed, so the old controller's view is never built just to be removed.
  if (rootViewController_ && rootViewController_->isViewLoaded()) rootViewController_->view()->removeFromSuperview();
  rootViewController_ = std::move(controller);
  if (!rootViewController_) return;
  auto content = rootViewController_->view();
  content->setFrame(bounds());
  // Flexible, so later changes to the window's size resize the content view.
  content->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
  addSubview(content);
}

void Window::setWindowScene(const std::shared_ptr<WindowScene>& scene) {
  requireMainThread("ui::Window::setWindowScene");
  auto self = std::static_pointer_cast<Window>(shared_from_this());
  if (auto old = windowScene_.lock()) old->removeWindow(self);
  windowScene_ = scene;
  if (scene) scene->addWindow(self);
}

void Window::makeKeyAndVisible() {
  requireMainThread("ui::Window::makeKeyAndVisible");
  auto& application = Application::shared();
  if (!windowScene()) {
    std::shared_ptr<WindowScene> scene;
    for (const auto& connected : application.connectedScenes()) {
      // Takes the first connected scene that is a WindowScene.
      if ((scene = std::dynamic_pointer_cast<WindowScene>(connected))) break;
    }
    if (!scene) {
      scene = std::make_shared<WindowScene>();
      application.connectScene(scene);
    }
    setWindowScene(scene);
  }
  setHidden(false);
  application.setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
}

}  // namespace ui
