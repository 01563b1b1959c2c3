#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/class_name.h"
#include "platform/ui/geometry.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/tab_bar.h"
#include "platform/ui/view.h"

namespace ui {

class TabBarController;

class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  ViewController() = default;
  virtual ~ViewController() = default;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The most derived class name, as the platform reports it (platform/base/class_name.h): a
  // class need not, and should not, answer this itself.
  virtual std::string_view className() const { return className_.get(*this); }
  // The controller as a tab bar controller when it is one (that class or a subclass): the kind
  // test of tree walks, cheaper than a dynamic_cast.
  virtual TabBarController* asTabBarController() { return nullptr; }

  // The controller's root view, made on first use.
  std::shared_ptr<View> view();
  bool isViewLoaded() const { return static_cast<bool>(view_); }

  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  void removeFromParentViewController();
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }

  std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
  void presentViewController(std::shared_ptr<ViewController> controller) { presented_ = std::move(controller); }
  void dismissViewController() { presented_.reset(); }

  // The scroll view registered for an edge (one bit of RectEdge), held weakly.
  virtual std::shared_ptr<ScrollView> contentScrollView(unsigned edge) const;
  // Registers a scroll view (or none) for every edge in the set.
  virtual void setContentScrollView(const std::shared_ptr<ScrollView>& scrollView, unsigned edges);

 protected:
  virtual std::shared_ptr<View> loadView() { return std::make_shared<View>(); }

 private:
  std::shared_ptr<View> view_;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::weak_ptr<ViewController> parent_;
  std::shared_ptr<ViewController> presented_;
  std::map<unsigned, std::weak_ptr<ScrollView>> contentScrollViews_;
  platform::CachedClassName className_;
};
inline const platform::ClassName<ViewController> kViewControllerClassName{"UIViewController"};

// A controller with a tab bar along the bottom of its view and one selected child.
class TabBarController : public ViewController {
 public:
  TabBarController();
  TabBarController* asTabBarController() final { return this; }

  std::shared_ptr<TabBar> tabBar() const { return tabBar_; }
  // The children are the tabs; the first becomes selected.
  void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers);
  std::shared_ptr<ViewController> selectedViewController() const;
  void setSelectedIndex(std::size_t index);

 protected:
  std::shared_ptr<View> loadView() override;

 private:
  std::shared_ptr<TabBar> tabBar_;
  std::size_t selectedIndex_ = 0;
};
inline const platform::ClassName<TabBarController> kTabBarControllerClassName{"UITabBarController"};

}  // namespace ui
