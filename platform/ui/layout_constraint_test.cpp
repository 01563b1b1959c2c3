/*
 * Tests the constraint layout on a fixture with a 400x800 window, a parent at (10, 20) sized
 * 200x100, and a child with an empty frame. Frames are checked only after running the main queue
 * or calling layoutIfNeeded, because activation alone moves nothing.
 */
#include "platform/ui/layout_constraint.h"

#include <gtest/gtest.h>

#include "platform/environment/environment.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui {
namespace {

class LayoutConstraintTest : public ::testing::Test {
 protected:
  // Pins all four edges of child to parent, with the child's anchor first each time.
  std::vector<std::shared_ptr<LayoutConstraint>> pinToEdges(View& child, View& parent) {
    return {LayoutAnchor::top(child).constraintEqualToAnchor(LayoutAnchor::top(parent)),
            LayoutAnchor::bottom(child).constraintEqualToAnchor(LayoutAnchor::bottom(parent)),
            LayoutAnchor::leading(child).constraintEqualToAnchor(LayoutAnchor::leading(parent)),
            LayoutAnchor::trailing(child).constraintEqualToAnchor(LayoutAnchor::trailing(parent))};
  }

  platform::Environment env;
  std::shared_ptr<Window> window = std::make_shared<Window>(makeRect(0, 0, 400, 800));
  std::shared_ptr<View> parent = std::make_shared<View>(makeRect(10, 20, 200, 100));
  std::shared_ptr<View> child = std::make_shared<View>();
};

TEST_F(LayoutConstraintTest, FourEdgesKeepTheChildOnTheParentsBoundsAtEveryLayout) {
  parent->addSubview(child);
  child->setTranslatesAutoresizingMaskIntoConstraints(false);
  const auto constraints = pinToEdges(*child, *parent);
  LayoutConstraint::activate(constraints);
  for (const auto& c : constraints) EXPECT_TRUE(c->isActive());
  EXPECT_EQ(child->frame(), Rect{}) << "frames change at layout, not at activation";

  // The layout pass skips views without a window, so the child takes the parent's 200x100 bounds
  // only after the parent joins one.
  window->addSubview(parent);
  env.mainQueue().runUntilIdle();
  EXPECT_EQ(child->frame(), makeRect(0, 0, 200, 100));

  // Resizing the parent triggers another layout, and the child follows the new 320x48 bounds.
  parent->setFrame(makeRect(0, 0, 320, 48));
  env.mainQueue().runUntilIdle();
  EXPECT_EQ(child->frame(), makeRect(0, 0, 320, 48));

  // After deactivation, a resize leaves the child at its last constrained frame.
  LayoutConstraint::deactivate(constraints);
  parent->setFrame(makeRect(0, 0, 50, 50));
  env.mainQueue().runUntilIdle();
  EXPECT_EQ(child->frame(), makeRect(0, 0, 320, 48));
}

TEST_F(LayoutConstraintTest, OneEdgeOnAnAxisMovesTheChildAndKeepsItsSize) {
  parent->addSubview(child);
  child->setFrame(makeRect(5, 5, 30, 40));
  LayoutConstraint::activate({LayoutAnchor::trailing(*child).constraintEqualToAnchor(LayoutAnchor::trailing(*parent)),
                              LayoutAnchor::bottom(*parent).constraintEqualToAnchor(LayoutAnchor::bottom(*child))});
  parent->layoutIfNeeded();
  // Trailing gives x = 200 - 30 = 170. Bottom, though written parent-first, still pins the child:
  // y = 100 - 40 = 60, and the size stays 30x40.
  EXPECT_EQ(child->frame(), makeRect(170, 60, 30, 40));
}

TEST_F(LayoutConstraintTest, ConstraintsOutsideASuperviewRelationOrOfMixedEdgesHaveNoEffect) {
  auto sibling = std::make_shared<View>(makeRect(1, 2, 3, 4));
  parent->addSubview(child);
  parent->addSubview(sibling);
  child->setFrame(makeRect(5, 5, 30, 40));
  // The sibling is not the superview, and top-to-bottom mixes attributes, so neither constraint
  // resolves.
  LayoutConstraint::activate({LayoutAnchor::top(*child).constraintEqualToAnchor(LayoutAnchor::top(*sibling)),
                              LayoutAnchor::top(*child).constraintEqualToAnchor(LayoutAnchor::bottom(*parent))});
  parent->setNeedsLayout();
  parent->layoutIfNeeded();
  EXPECT_EQ(child->frame(), makeRect(5, 5, 30, 40));
}

}  // namespace
}  // namespace ui
