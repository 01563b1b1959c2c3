#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/class_name.h"
#include "platform/ui/view.h"

namespace ui {

class ViewController;
class WindowScene;

// A window: the root of a view tree. Like the platform's, a new window is hidden.
class Window : public View {
 public:
  explicit Window(Rect frame = {});
  std::shared_ptr<Window> window() const override;

  double windowLevel() const { return windowLevel_; }
  void setWindowLevel(double level) { windowLevel_ = level; }

  std::shared_ptr<ViewController> rootViewController() const { return rootViewController_; }
  // Installs the controller's view as the window's content, filling its bounds.
  void setRootViewController(std::shared_ptr<ViewController> controller);

  std::shared_ptr<WindowScene> windowScene() const { return windowScene_.lock(); }
  // Moves the window into a scene's window list (last), out of its previous scene's.
  void setWindowScene(const std::shared_ptr<WindowScene>& scene);

  // Shows the window and makes it the application's key window. A window that belongs to no scene
  // joins the application's first window scene, made and connected when there is none, as the
  // platform does for an application that configures no scenes of its own.
  void makeKeyAndVisible();

 private:
  double windowLevel_ = 0;
  std::shared_ptr<ViewController> rootViewController_;
  std::weak_ptr<WindowScene> windowScene_;
};
inline const platform::ClassName<Window> kWindowClassName{"UIWindow"};

}  // namespace ui
