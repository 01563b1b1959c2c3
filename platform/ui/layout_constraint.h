#pragma once

// Minimal Auto Layout: equality constraints between like edges of a view and its superview,
// activated together. A container's layout places each subview that active constraints tie to it:
// an axis pinned on both edges spans the container, one pinned edge moves the subview and keeps its
// size. Constraints of any other shape are kept but have no effect.
//
// Main thread only, like every view.

#include <memory>
#include <vector>

namespace ui {

class View;
class LayoutConstraint;

enum class LayoutAttribute { Top, Bottom, Leading, Trailing };

class LayoutAnchor {
 public:
  // The view must be owned by a shared_ptr; the anchor refers to it weakly.
  LayoutAnchor(View& view, LayoutAttribute attribute);
  static LayoutAnchor top(View& view) { return {view, LayoutAttribute::Top}; }
  static LayoutAnchor bottom(View& view) { return {view, LayoutAttribute::Bottom}; }
  static LayoutAnchor leading(View& view) { return {view, LayoutAttribute::Leading}; }
  static LayoutAnchor trailing(View& view) { return {view, LayoutAttribute::Trailing}; }

  std::shared_ptr<View> view() const { return view_.lock(); }
  LayoutAttribute attribute() const { return attribute_; }

  std::shared_ptr<LayoutConstraint> constraintEqualToAnchor(const LayoutAnchor& other) const;

 private:
  std::weak_ptr<View> view_;
  LayoutAttribute attribute_;
};

class LayoutConstraint {
 public:
  LayoutConstraint(LayoutAnchor first, LayoutAnchor second) : first_(std::move(first)), second_(std::move(second)) {}

  const LayoutAnchor& firstAnchor() const { return first_; }
  const LayoutAnchor& secondAnchor() const { return second_; }
  bool isActive() const;

  // Activation marks the containers for layout; the frames change on their next layout.
  static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
  static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

  // Called by a view's layout before its own layoutSubviews.
  static void applyConstraints(View& container);

 private:
  LayoutAnchor first_;
  LayoutAnchor second_;
};

}  // namespace ui
