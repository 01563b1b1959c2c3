/*
 * Tests the view tree with probe views that log didMoveToWindow and layoutSubviews. It checks that
 * window changes reach every descendant in order, that layers follow subviews, reparenting and
 * cycle refusal, that size-driven layout waits for the main queue, that image changes are
 * observable, and that class names follow the exact type. Each fixture test gets its own
 * Environment and a fresh 100x100 window.
 */
#include "platform/ui/view.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/environment/environment.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scene.h"
#include "platform/ui/tab_bar.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace ui {
namespace {

// Records the overridable hooks, as a probe view would use them.
class RecordingView : public View {
 public:
  // log_ is a reference, so the log must outlive the view; the fixture's vector does.
  RecordingView(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  std::string_view className() const override { return "RecordingView"; }
  void didMoveToWindow() override { log_.push_back(name_ + (window() ? " in window" : " out of window")); }
  void layoutSubviews() override { log_.push_back(name_ + " layout"); }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

class ViewTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the Environment exists before the window is made
  // and is destroyed after it.
  platform::Environment env;
  std::vector<std::string> log;
  std::shared_ptr<Window> window = std::make_shared<Window>(makeRect(0, 0, 100, 100));
};

TEST_F(ViewTest, EnteringAndLeavingAWindowReachesEveryViewBelow) {
  auto parent = std::make_shared<RecordingView>("parent", log);
  auto child = std::make_shared<RecordingView>("child", log);
  auto grandchild = std::make_shared<RecordingView>("grandchild", log);
  parent->addSubview(child);
  child->addSubview(grandchild);
  // No hook runs while the tree is outside any window, because no view's window changes.
  EXPECT_TRUE(log.empty());

  int windowChanges = 0;
  // The window is set once on entering and once on leaving, which gives the count of 2 checked
  // below.
  auto token = grandchild->observeWindow(foundation::ObservingOptions::None, [&](const auto&) { ++windowChanges; });
  window->addSubview(parent);
  // The order is preorder: setWindowOfTree lists each parent before its children, and the hooks
  // run afterwards over that list.
  EXPECT_EQ(log, (std::vector<std::string>{"parent in window", "child in window", "grandchild in window"}));
  EXPECT_EQ(grandchild->window(), window);
  EXPECT_EQ(window->window(), window);

  log.clear();
  parent->removeFromSuperview();
  EXPECT_EQ(log, (std::vector<std::string>{"parent out of window", "child out of window", "grandchild out of window"}));
  EXPECT_EQ(grandchild->window(), nullptr);
  EXPECT_EQ(windowChanges, 2);
}

TEST_F(ViewTest, SubviewChangesReachTheLayersSublayers) {
  auto bar = std::make_shared<View>();
  auto first = std::make_shared<View>();
  auto second = std::make_shared<View>();
  int notified = 0;
  auto token = bar->layer()->observeSublayers(foundation::ObservingOptions::None, [&](const auto&) { ++notified; });
  bar->addSubview(first);
  bar->addSubview(second);
  EXPECT_EQ(bar->layer()->sublayers(), (Layer::Sublayers{first->layer(), second->layer()}));
  first->removeFromSuperview();
  EXPECT_EQ(bar->layer()->sublayers(), (Layer::Sublayers{second->layer()}));
  // Three sets of the sublayers: one for each add and one for the removal.
  EXPECT_EQ(notified, 3);
  EXPECT_EQ(bar->subviews(), (std::vector<std::shared_ptr<View>>{second}));
  EXPECT_EQ(first->superview(), nullptr);
}

TEST_F(ViewTest, MovingAViewBetweenSuperviewsKeepsOneParent) {
  auto a = std::make_shared<View>();
  auto b = std::make_shared<View>();
  auto child = std::make_shared<View>();
  a->addSubview(child);
  b->addSubview(child);
  EXPECT_TRUE(a->subviews().empty());
  EXPECT_EQ(child->superview(), b);
  // b is child's superview, so child is a descendant of b and the add does nothing.
  child->addSubview(b);  // a cycle is refused
  EXPECT_TRUE(child->subviews().empty());
}

TEST_F(ViewTest, SizeChangeLaysOutOnTheNextPassAndFlexibleSubviewsFollow) {
  auto bar = std::make_shared<View>(makeRect(0, 0, 100, 50));
  auto probe = std::make_shared<RecordingView>("probe", log);
  probe->setFrame(bar->bounds());
  probe->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
  bar->addSubview(probe);
  window->addSubview(bar);
  // Runs the layouts scheduled by entering the window, then clears the log so that only later
  // entries are checked.
  env.mainQueue().runUntilIdle();
  log.clear();

  bar->setFrame(makeRect(0, 0, 120, 60));
  // The flexible probe takes the 20 by 10 delta at once, but its layout waits for the queue.
  EXPECT_EQ(probe->frame(), makeRect(0, 0, 120, 60));
  EXPECT_TRUE(log.empty());
  env.mainQueue().runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"probe layout"}));

  bar->setFrame(makeRect(5, 5, 120, 60));  // a move without a size change lays nothing out
  env.mainQueue().runUntilIdle();
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(ViewTest, ViewOutsideAWindowIsNotLaidOut) {
  auto view = std::make_shared<RecordingView>("loose", log);
  // The size change marks the view, but outside a window nothing is scheduled; entering the window
  // schedules the pending layout, which is logged once.
  view->setFrame(makeRect(0, 0, 10, 10));
  env.mainQueue().runUntilIdle();
  EXPECT_TRUE(log.empty());
  window->addSubview(view);
  env.mainQueue().runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"loose in window", "loose layout"}));
}

TEST_F(ViewTest, ImageViewImageIsObservable) {
  auto imageView = std::make_shared<ImageView>();
  int changes = 0;
  auto token = imageView->observeImage(foundation::ObservingOptions::None, [&](const auto&) { ++changes; });
  // 75x75 pixels at scale 3 give a 25x25 point size; setting the same image again still notifies,
  // so there are 2 changes.
  auto bitmap = std::make_shared<Bitmap>(Bitmap::transparent(75, 75));
  imageView->setImage(std::make_shared<Image>(bitmap, 3.0, ImageOrientation::Up));
  imageView->setImage(imageView->image());
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(imageView->image()->size(), (Size{25, 25}));
}

// A class that gives itself no name reports its own C++ name, never its parent's platform name.
class PlainTabBarSubclass : public TabBar {};
class PlainControllerSubclass : public TabBarController {};
class PlainSceneSubclass : public WindowScene {};

// Registered classes report their platform names, and unregistered subclasses report their C++
// names.
TEST(ClassNames, FollowTheExactTypeWithoutOverrides) {
  platform::Environment environment;
  EXPECT_EQ(std::make_shared<View>()->className(), "UIView");
  EXPECT_EQ(std::make_shared<TabBar>()->className(), "UITabBar");
  EXPECT_EQ(std::make_shared<ImageView>()->className(), "UIImageView");
  EXPECT_EQ(std::make_shared<PlainTabBarSubclass>()->className(), "PlainTabBarSubclass");
  EXPECT_EQ(std::make_shared<TabBarController>()->className(), "UITabBarController");
  EXPECT_EQ(std::make_shared<PlainControllerSubclass>()->className(), "PlainControllerSubclass");
  EXPECT_EQ(WindowScene().className(), "UIWindowScene");
  EXPECT_EQ(PlainSceneSubclass().className(), "PlainSceneSubclass");
  // Seen through a base pointer, the object still names its own class.
  std::shared_ptr<ViewController> controller = std::make_shared<PlainControllerSubclass>();
  EXPECT_EQ(controller->className(), "PlainControllerSubclass");
}

}  // namespace
}  // namespace ui
