#include "modules/tab-bar/button_elements.h"

#include "modules/tab-bar/tab_bar_probe_view.h"
#include "modules/tab-bar/visibility.h"

namespace tabbar {

bool isButtonElement(const ui::View& view) {
  constexpr std::uint64_t kButton = ui::kAccessibilityTraitButton;
  return view.isAccessibilityElement() && (view.accessibilityTraits() & kButton) == kButton;
}

std::size_t countButtonElements(const ui::View& view) {
  std::size_t count = 0;
  for (const auto& subview : view.subviews()) {
    if (!isVisible(*subview)) continue;
    const bool button = isButtonElement(*subview);
    // A leaf that is no button adds nothing, probe or not: most views are leaves, and the type
    // test is the dearest step of the walk.
    if (!button && subview->subviews().empty()) continue;
    if (isProbe(*subview)) continue;
    if (button) ++count;
    count += countButtonElements(*subview);
  }
  return count;
}

bool guessMinimizedFromLayout(const ui::TabBar& bar) {
  bool sawSingle = false;
  bool sawSeveral = false;
  for (const auto& subview : bar.subviews()) {
    if (!isVisible(*subview) || isProbe(*subview)) continue;
    const std::size_t n = countButtonElements(*subview);
    if (n == 1) sawSingle = true;
    if (n >= 2) sawSeveral = true;
  }
  return sawSingle && !sawSeveral;
}

}  // namespace tabbar
