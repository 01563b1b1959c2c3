/*
 * Tests for countButtonElements and guessMinimizedFromLayout, run on small view trees built in
 * memory. Helpers make plain views, button elements, hidden or faded views and probes, and each
 * parameterised case builds its tree in a lambda when the test body runs. The counting cases cover
 * the visibility, probe and trait rules. The layout cases cover which mixes of single-button and
 * multi-button subviews read as minimized.
 */
#include "modules/tab-bar/button_elements.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modules/tab-bar/tab_bar_probe_view.h"
#include "platform/environment/environment.h"

namespace tabbar {
namespace {

using ViewPtr = std::shared_ptr<ui::View>;

ViewPtr makeView(std::vector<ViewPtr> children = {}) {
  auto view = std::make_shared<ui::View>();
  for (auto& child : children) view->addSubview(child);
  return view;
}

// Both the element flag and the button trait are set, the two conditions isButtonElement checks.
// Children are added first, so a button can hold buttons.
ViewPtr makeButton(std::vector<ViewPtr> children = {}) {
  auto view = makeView(std::move(children));
  view->setIsAccessibilityElement(true);
  view->setAccessibilityTraits(ui::kAccessibilityTraitButton);
  return view;
}

ViewPtr hidden(ViewPtr view) {
  view->setHidden(true);
  return view;
}

// The cases below expect a container at 0.01 to hide what it holds and one at 0.011 not to.
ViewPtr withAlpha(double alpha, ViewPtr view) {
  view->setAlpha(alpha);
  return view;
}

// A TabBarProbeView, which the counting skips together with everything below it.
ViewPtr makeProbe(std::vector<ViewPtr> children = {}) {
  ViewPtr probe = std::make_shared<TabBarProbeView>();
  for (auto& child : children) probe->addSubview(child);
  return probe;
}

struct CountCase {
  const char* name;
  // The tree is built only when the test body calls build, after the fixture's environment exists,
  // and each run gets fresh views.
  std::function<ViewPtr()> build;
  std::size_t expected;
};

class CountButtonElements : public ::testing::TestWithParam<CountCase> {
 protected:
  // Each test gets its own platform environment, constructed before any view is built.
  platform::Environment env;
};

TEST_P(CountButtonElements, CountsVisibleButtonElementsBelowTheView) {
  EXPECT_EQ(countButtonElements(*GetParam().build()), GetParam().expected);
}

// Traced: in DirectAndDeepButtons the first child is a button leaf (1), and the second is a
// container the walk descends two levels to reach a button (1), giving 2. In
// ProbeAndEverythingBelowIt the container holding the probe is not a leaf, so the walk reaches the
// probe and skips its two buttons; only the sibling button counts, giving 1.
INSTANTIATE_TEST_SUITE_P(
    Trees, CountButtonElements,
    ::testing::Values(
        CountCase{"Empty", [] { return makeView(); }, 0},
        CountCase{"ViewItselfIsNotExamined", [] { return makeButton(); }, 0},
        CountCase{"DirectAndDeepButtons", [] { return makeView({makeButton(), makeView({makeView({makeButton()})})}); },
                  2},
        CountCase{"ButtonInsideButtonCountsTwo", [] { return makeView({makeButton({makeButton()})}); }, 2},
        CountCase{"InsideHiddenContainer", [] { return makeView({hidden(makeView({makeButton()}))}); }, 0},
        CountCase{"InsideContainerAtAlphaThreshold", [] { return makeView({withAlpha(0.01, makeView({makeButton()}))}); },
                  0},
        CountCase{"InsideContainerJustAboveThreshold",
                  [] { return makeView({withAlpha(0.011, makeView({makeButton()}))}); }, 1},
        CountCase{"HiddenButtonHidesItsInnerButton", [] { return makeView({hidden(makeButton({makeButton()}))}); }, 0},
        CountCase{"ProbeAndEverythingBelowIt",
                  [] { return makeView({makeView({makeProbe({makeButton(), makeButton()})}), makeButton()}); }, 1},
        CountCase{"ElementWithoutButtonTrait",
                  [] {
                    auto element = makeView();
                    element->setIsAccessibilityElement(true);
                    element->setAccessibilityTraits(2);
                    return makeView({element});
                  },
                  0},
        CountCase{"ButtonTraitWithoutElement",
                  [] {
                    auto view = makeButton();
                    // The button trait stays set while the element flag is cleared, which shows
                    // that the trait alone does not count.
                    view->setIsAccessibilityElement(false);
                    return makeView({view});
                  },
                  0},
        CountCase{"ButtonTraitAmongOthers",
                  [] {
                    auto view = makeButton();
                    // Other trait bits beside the button bit still count, because only the button
                    // bit is masked and compared.
                    view->setAccessibilityTraits(ui::kAccessibilityTraitButton | 0x8 | 0x200);
                    return makeView({view});
                  },
                  1}),
    [](const auto& info) { return std::string(info.param.name); });

struct LayoutGuessCase {
  const char* name;
  // Built per run, so each test adds new views to a new bar.
  std::function<std::vector<ViewPtr>()> subviews;
  bool minimized;
};

class GuessMinimizedFromLayout : public ::testing::TestWithParam<LayoutGuessCase> {
 protected:
  platform::Environment env;
};

// A plain container holding n button leaves, which counts as n: holding(0) is empty, holding(1) is
// a single group, and 2 or more is a full group.
ViewPtr holding(int buttons) {
  std::vector<ViewPtr> children;
  for (int i = 0; i < buttons; ++i) children.push_back(makeButton());
  return makeView(std::move(children));
}

// The subviews are added in the case's order, but the result does not depend on it: SingleAndFull
// and FullThenSingle both give false.
TEST_P(GuessMinimizedFromLayout, OneSingleButtonSubviewAndNoFullOne) {
  auto bar = std::make_shared<ui::TabBar>();
  for (auto& subview : GetParam().subviews()) bar->addSubview(subview);
  EXPECT_EQ(guessMinimizedFromLayout(*bar), GetParam().minimized);
}

// Traced: SingleAndEmpty counts 0 then 1, so only sawSingle is set and the result is true.
// DirectButtonSubviewCountsItsOwnChildrenOnly counts below the button subview, finds 0, sets
// neither flag and gives false. In ProbeHoldingButtonsIgnored the probe subview is skipped before
// counting.
INSTANTIATE_TEST_SUITE_P(
    Bars, GuessMinimizedFromLayout,
    ::testing::Values(
        LayoutGuessCase{"NoSubviews", [] { return std::vector<ViewPtr>{}; }, false},
        LayoutGuessCase{"OneSingle", [] { return std::vector{holding(1)}; }, true},
        LayoutGuessCase{"SingleAndFull", [] { return std::vector{holding(1), holding(2)}; }, false},
        LayoutGuessCase{"FullThenSingle", [] { return std::vector{holding(3), holding(1)}; }, false},
        LayoutGuessCase{"SingleAndEmpty", [] { return std::vector{holding(0), holding(1)}; }, true},
        LayoutGuessCase{"TwoSingles", [] { return std::vector{holding(1), holding(1)}; }, true},
        LayoutGuessCase{"OnlyEmpty", [] { return std::vector{holding(0), holding(0)}; }, false},
        LayoutGuessCase{"HiddenFullIgnored", [] { return std::vector{hidden(holding(2)), holding(1)}; }, true},
        LayoutGuessCase{"FadedFullIgnored", [] { return std::vector{withAlpha(0.01, holding(2)), holding(1)}; }, true},
        LayoutGuessCase{"OnlyHiddenSingle", [] { return std::vector{hidden(holding(1))}; }, false},
        LayoutGuessCase{"ProbeHoldingButtonsIgnored", [] { return std::vector{holding(1), makeProbe({holding(2)})}; },
                        true},
        LayoutGuessCase{"DirectButtonSubviewCountsItsOwnChildrenOnly", [] { return std::vector{makeButton()}; },
                        false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tabbar
