/*
 * Keeps the active constraints in one shared list per environment. When a container is laid out,
 * constraints that tie a direct subview's edge to the same edge of that container become frame
 * changes. resolve decides whether a constraint has that shape and which view is the container.
 * applyConstraints drops constraints whose views are gone, gathers each subview's pinned edges,
 * and place sets the frame from them. activate only appends and marks the container for layout, so
 * frames change at the next layout.
 */
#include "platform/ui/layout_constraint.h"

#include <algorithm>

#include "platform/base/shared_instances.h"
#include "platform/ui/view.h"

namespace ui {
namespace {

// The active constraints of the current environment.
struct ActiveConstraints {
  std::vector<std::shared_ptr<LayoutConstraint>> constraints;
};

std::vector<std::shared_ptr<LayoutConstraint>>& active() {
  return platform::SharedInstances::get<ActiveConstraints>().constraints;
}

// The subview that the constraint pins to its superview, with the superview; or none.
struct Pin {
  std::shared_ptr<View> subview;
  std::shared_ptr<View> container;
  LayoutAttribute attribute;
};

// Either anchor order works: top(child)=top(parent) and bottom(parent)=bottom(child) both pin the
// child. A missing view, mixed attributes or a pair that is not superview and subview gives false.
bool resolve(const LayoutConstraint& constraint, Pin& pin) {
  auto first = constraint.firstAnchor().view();
  auto second = constraint.secondAnchor().view();
  if (!first || !second || constraint.firstAnchor().attribute() != constraint.secondAnchor().attribute()) return false;
  if (first->superview() == second) {
    pin = {first, second, constraint.firstAnchor().attribute()};
  } else if (second->superview() == first) {
    pin = {second, first, constraint.firstAnchor().attribute()};
  } else {
    return false;
  }
  return true;
}

struct Edges {
  bool top = false, bottom = false, leading = false, trailing = false;
};

// Example: a 30x40 subview of a 200x100 container with trailing and bottom pinned moves to (170,
// 60) and keeps its size. Both edges pinned on an axis replace the size with the container's.
void place(View& subview, const Edges& edges, Size container) {
  Rect frame = subview.frame();
  if (edges.leading && edges.trailing) {
    frame.origin.x = 0;
    frame.size.width = container.width;
  } else if (edges.leading) {
    frame.origin.x = 0;
  } else if (edges.trailing) {
    frame.origin.x = container.width - frame.size.width;
  }
  if (edges.top && edges.bottom) {
    frame.origin.y = 0;
    frame.size.height = container.height;
  } else if (edges.top) {
    frame.origin.y = 0;
  } else if (edges.bottom) {
    frame.origin.y = container.height - frame.size.height;
  }
  subview.setFrame(frame);
}

}  // namespace

LayoutAnchor::LayoutAnchor(View& view, LayoutAttribute attribute) : view_(view.weak_from_this()), attribute_(attribute) {}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualToAnchor(const LayoutAnchor& other) const {
  return std::make_shared<LayoutConstraint>(*this, other);
}

bool LayoutConstraint::isActive() const {
  const auto& list = active();
  return std::any_of(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; });
}

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
  auto& list = active();
  for (const auto& constraint : constraints) {
    // Null entries and constraints already active are skipped, so none is listed twice.
    if (!constraint || constraint->isActive()) continue;
    list.push_back(constraint);
    Pin pin;
    // A constraint that does not resolve still stays active; it just marks no container.
    if (resolve(*constraint, pin)) pin.container->setNeedsLayout();
  }
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
  auto& list = active();
  for (const auto& constraint : constraints) std::erase(list, constraint);
}

void LayoutConstraint::applyConstraints(View& container) {
  auto& list = active();
  // Constraints whose views are gone can never apply again.
  std::erase_if(list, [](const auto& c) { return !c->firstAnchor().view() || !c->secondAnchor().view(); });
  std::vector<std::pair<std::shared_ptr<View>, Edges>> pinned;
  for (const auto& constraint : list) {
    Pin pin;
    if (!resolve(*constraint, pin) || pin.container.get() != &container) continue;
    // Several constraints on one subview merge into a single Edges entry, kept in first-seen
    // order.
    auto entry = std::find_if(pinned.begin(), pinned.end(), [&](const auto& p) { return p.first == pin.subview; });
    if (entry == pinned.end()) entry = pinned.insert(pinned.end(), {pin.subview, Edges{}});
    Edges& edges = entry->second;
    switch (pin.attribute) {
      case LayoutAttribute::Top: edges.top = true; break;
      case LayoutAttribute::Bottom: edges.bottom = true; break;
      case LayoutAttribute::Leading: edges.leading = true; break;
      case LayoutAttribute::Trailing: edges.trailing = true; break;
    }
  }
  for (const auto& [subview, edges] : pinned) place(*subview, edges, container.bounds().size);
}

}  // namespace ui
