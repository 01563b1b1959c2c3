/*
 * Maintains the view tree. Each view owns its subviews, points weakly to its superview and window,
 * and mirrors its subviews' layers into its layer's sublayers. Adding or removing a subview
 * recomputes the window for the whole moved subtree, calls didMoveToWindow on each moved view, and
 * schedules pending layouts once the subtree is in a window. A size change grows flexible subviews
 * by the same delta and marks the view for layout, which runs later through layoutIfNeeded.
 * Property observers are made lazily, so setters on unobserved views skip notification.
 */
#include "platform/ui/view.h"

#include <algorithm>

#include "platform/ui/layout_constraint.h"
#include "platform/ui/layout_pass.h"
#include "platform/ui/main_thread.h"
#include "platform/ui/window.h"

namespace ui {

View::~View() = default;

View::Observers& View::observers() {
  // Made on the first observation; setters test observers_ directly and never allocate.
  if (!observers_) observers_ = std::make_unique<Observers>();
  return *observers_;
}

// Every set notifies, also of an unchanged value.
void View::setHidden(bool hidden) {
  requireMainThread("ui::View::setHidden");
  hidden_ = hidden;
  if (observers_) observers_->hidden.notify(hidden);
}

void View::setAlpha(double alpha) {
  requireMainThread("ui::View::setAlpha");
  alpha_ = alpha;
  if (observers_) observers_->alpha.notify(alpha);
}

void View::setWindow(const std::shared_ptr<Window>& window) {
  window_ = window;
  if (observers_) observers_->window.notify(window);
}

foundation::Observation View::observeHidden(foundation::ObservingOptions options,
                                            ViewObservers<bool>::Callback callback) {
  requireMainThread("ui::View::observeHidden");
  return observers().hidden.add(options, std::move(callback), hidden_);
}

foundation::Observation View::observeAlpha(foundation::ObservingOptions options,
                                           ViewObservers<double>::Callback callback) {
  requireMainThread("ui::View::observeAlpha");
  return observers().alpha.add(options, std::move(callback), alpha_);
}

foundation::Observation View::observeWindow(foundation::ObservingOptions options,
                                            ViewObservers<std::weak_ptr<Window>>::Callback callback) {
  requireMainThread("ui::View::observeWindow");
  return observers().window.add(options, std::move(callback), window_);
}

void View::setFrame(Rect frame) {
  requireMainThread("ui::View::setFrame");
  const Size oldSize = frame_.size;
  frame_ = frame;
  // Only a size change resizes subviews and asks for layout; a pure move leaves both alone.
  if (oldSize != frame.size) {
    resizeSubviews(oldSize);
    setNeedsLayout();
  }
}

void View::resizeSubviews(Size oldSize) {
  // For example, going from 100x50 to 120x60 gives dw 20 and dh 10, so a fully flexible 100x50
  // subview becomes 120x60, and its own setFrame recurses further down.
  const double dw = frame_.size.width - oldSize.width;
  const double dh = frame_.size.height - oldSize.height;
  for (const auto& subview : subviews_) {
    const unsigned mask = subview->autoresizingMask_;
    if (!(mask & (kFlexibleWidth | kFlexibleHeight))) continue;
    Rect f = subview->frame_;
    if (mask & kFlexibleWidth) f.size.width += dw;
    if (mask & kFlexibleHeight) f.size.height += dh;
    subview->setFrame(f);
  }
}

bool View::isDescendantOf(const View& ancestor) const {
  for (auto view = superview(); view; view = view->superview()) {
    if (view.get() == &ancestor) return true;
  }
  return false;
}

void View::detachFromSuperview() {
  auto parent = superview_.lock();
  if (!parent) return;
  // Keeps the view alive while it is erased from the parent, whose vector may hold the last owning
  // reference.
  auto self = shared_from_this();
  std::erase(parent->subviews_, self);
  superview_.reset();
  Layer::Sublayers layers;
  // The parent's sublayers are rebuilt from its remaining subviews in order, with a single set and
  // so a single notification.
  for (const auto& subview : parent->subviews_) layers.push_back(subview->layer_);
  parent->layer_->sublayers_.set(std::move(layers));
}

void View::addSubview(const std::shared_ptr<View>& view) {
  requireMainThread("ui::View::addSubview");
  // Null, self and any ancestor are refused, since any of them would make a cycle.
  if (!view || view.get() == this || isDescendantOf(*view)) return;
  // Read before detaching, so a move between superviews in the same window causes no window
  // change.
  auto previousWindow = view->window();
  view->detachFromSuperview();
  subviews_.push_back(view);
  view->superview_ = weak_from_this();
  Layer::Sublayers layers = layer_->sublayers_.ref();
  layers.push_back(view->layer_);
  layer_->sublayers_.set(std::move(layers));
  auto newWindow = window();
  if (newWindow != previousWindow) view->moveToWindow(newWindow);
  view->setNeedsLayout();
}

void View::removeFromSuperview() {
  requireMainThread("ui::View::removeFromSuperview");
  if (superview_.expired()) return;
  auto self = shared_from_this();  // the superview may have been the last owner
  const bool hadWindow = static_cast<bool>(window());
  detachFromSuperview();
  if (hadWindow) moveToWindow(nullptr);
}

void View::moveToWindow(const std::shared_ptr<Window>& window) {
  std::vector<std::shared_ptr<View>> moved;
  setWindowOfTree(window, moved);
  for (const auto& view : moved) {
    view->didMoveToWindow();
    if (window && view->needsLayout_) LayoutPass::shared().schedule(view);
  }
}

void View::setWindowOfTree(const std::shared_ptr<Window>& window, std::vector<std::shared_ptr<View>>& moved) {
  // A Window answers window() with itself, so it stores no window of its own.
  if (this != window.get()) setWindow(window);
  moved.push_back(shared_from_this());
  // Iterates a copy, so a window observer that changes subviews does not disturb the loop.
  const auto children = subviews_;
  for (const auto& subview : children) subview->setWindowOfTree(window, moved);
}

void View::setNeedsLayout() {
  requireMainThread("ui::View::setNeedsLayout");
  needsLayout_ = true;
  if (window()) {
    // weak_from_this is empty when no shared_ptr owns the view, and then nothing is scheduled.
    if (auto self = weak_from_this().lock()) LayoutPass::shared().schedule(self);
  }
}

void View::layoutIfNeeded() {
  requireMainThread("ui::View::layoutIfNeeded");
  // The flag is cleared before layout runs, so a setNeedsLayout from layoutSubviews marks the view
  // again; constraints are applied before layoutSubviews.
  if (!needsLayout_) return;
  needsLayout_ = false;
  LayoutConstraint::applyConstraints(*this);
  layoutSubviews();
}

}  // namespace ui
