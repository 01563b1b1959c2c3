// Main thread only.

#include "platform/navigation/navigation_tab_bar_controller.h"

#include "platform/navigation/tab_icon_image.h"

namespace navigation {
namespace {

// Buttons sit side by side at x = i × kButtonWidth, so three tabs span 192 points. Each button
// covers the bar's usual height from y = 0.
constexpr double kButtonWidth = 64;
constexpr double kButtonHeight = 49;

// Only the accessibility flag with the button trait marks a view as a button. The tests count
// buttons by exactly these two properties.
std::shared_ptr<ui::View> makeButton(double x) {
  auto button = std::make_shared<ui::View>(ui::makeRect(x, 0, kButtonWidth, kButtonHeight));
  button->setIsAccessibilityElement(true);
  button->setAccessibilityTraits(ui::kAccessibilityTraitButton);
  return button;
}

std::shared_ptr<ui::ImageView> makeIcon(const std::string& path) {
  auto image = tabIconImage(path);
  auto icon = std::make_shared<ui::ImageView>(image);
  // An icon file that does not decode gives a null image and a zero size, so the image view is an
  // empty 0 × 0 frame centred at x = 32. A 25-point icon goes at x = (64 − 25) / 2 = 19.5, 4
  // points below the top.
  const ui::Size size = image ? image->size() : ui::Size{};
  icon->setFrame(ui::makeRect((kButtonWidth - size.width) / 2, 4, size.width, size.height));
  return icon;
}

}  // namespace

void NavigationTabBarController::setTabs(const std::vector<TabItem>& tabs) {
  tabs_ = tabs;
  // Clearing the old screens first ends their offset observations before any new scroll view is
  // observed, so a callback never reaches an index from the previous tab list.
  screens_.clear();
  std::vector<std::shared_ptr<ui::ViewController>> controllers;
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    auto controller = std::make_shared<ui::ViewController>();
    auto root = controller->view();
    // The scroll view takes the root view's bounds as they are at this moment; nothing here
    // resizes it later.
    auto scrollView = std::make_shared<ui::ScrollView>(root->bounds());
    root->addSubview(scrollView);
    controller->setContentScrollView(scrollView, ui::kEdgeBottom);
    // lastOffsetY starts at 0, so the first scroll of a tab is compared with the top.
    TabScreen screen{controller, scrollView, 0, {}};
    // The controller outlives its screens' observations: they are ended when the tabs are replaced.
    screen.offsetObservation = scrollView->observeContentOffset(
        foundation::ObservingOptions::None, [this, i](const auto&) { scrolled(i); });
    screens_.push_back(std::move(screen));
    controllers.push_back(std::move(controller));
  }
  setViewControllers(controllers);
  // The forms are built after the child controllers are installed, and buildForms resets the bar
  // to its full form.
  buildForms();
}

void NavigationTabBarController::buildForms() {
  // The old forms are taken out of the bar first, so after any number of setTabs calls the bar
  // holds just these two subviews, full form first.
  if (fullForm_) fullForm_->removeFromSuperview();
  if (minimizedForm_) minimizedForm_->removeFromSuperview();
  iconViews_.clear();
  auto bar = tabBar();
  const ui::Rect bounds = bar->bounds();

  fullForm_ = std::make_shared<ui::View>(bounds);
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    auto button = makeButton(static_cast<double>(i) * kButtonWidth);
    auto icon = makeIcon(tabs_[i].icon);
    button->addSubview(icon);
    // iconViews_ is in tab order, one entry per tab, even where the image view is empty.
    iconViews_.push_back(icon);
    fullForm_->addSubview(button);
  }
  minimizedForm_ = std::make_shared<ui::View>(bounds);
  minimizedForm_->addSubview(makeButton(0));
  minimizedForm_->setHidden(true);
  minimized_ = false;
  bar->addSubview(fullForm_);
  bar->addSubview(minimizedForm_);
}

std::shared_ptr<ui::ScrollView> NavigationTabBarController::scrollViewOfTab(std::size_t index) const {
  // An index past the last tab gives nullptr instead of reading out of range.
  return index < screens_.size() ? screens_[index].scrollView : nullptr;
}

std::shared_ptr<ui::ScrollView> NavigationTabBarController::selectedScrollView() const {
  // The selected child is matched against the screens by pointer. The result is nullptr when
  // nothing is selected or the selection is not one of this controller's screens.
  auto selected = selectedViewController();
  for (const auto& screen : screens_) {
    if (screen.controller == selected) return screen.scrollView;
  }
  return nullptr;
}

void NavigationTabBarController::scrolled(std::size_t index) {
  TabScreen& screen = screens_[index];
  const double previous = screen.lastOffsetY;
  const double offset = screen.scrollView->contentOffset().y;
  // The offset is recorded before the behaviour check. This keeps lastOffsetY current while
  // minimizing is off or the scroll view is unregistered, so a later scroll compares against the
  // true previous offset.
  screen.lastOffsetY = offset;
  if (minimizeBehavior_ != MinimizeBehavior::OnScrollDown) return;
  // Only the selected tab's scroll view, and only while it is registered for the bottom edge.
  auto selected = selectedViewController();
  if (!selected || selected != screen.controller || selected->contentScrollView(ui::kEdgeBottom) != screen.scrollView) {
    return;
  }
  // Trace: 0 → 300 minimizes; 300 → 100 is neither at the top nor moving down, so the bar stays
  // minimized; 100 → 0 or → −20 expands.
  if (offset <= 0) {
    setMinimized(false);
  } else if (offset > previous) {
    setMinimized(true);
  }
}

// Hides the form that goes before showing the one that comes, so that the bar never shows both.
void NavigationTabBarController::setMinimized(bool minimized) {
  // Nothing happens when the state would not change, or before any tabs exist, since both forms
  // are still null then.
  if (minimized == minimized_ || !fullForm_) return;
  minimized_ = minimized;
  if (minimized) {
    fullForm_->setHidden(true);
    minimizedForm_->setHidden(false);
  } else {
    minimizedForm_->setHidden(true);
    fullForm_->setHidden(false);
  }
}

}  // namespace navigation
