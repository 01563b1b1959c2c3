#pragma once

// What the tab bar code counts as visible. Main thread only: it reads views and windows.

#include "platform/ui/view.h"

namespace tabbar {

// Alpha at or below this counts as faded out; NaN fails the comparison and counts as faded out too.
inline constexpr double kVisibleAlphaThreshold = 0.01;

// Not hidden and alpha strictly above the threshold; alpha is read only for views that are not hidden.
inline bool isVisible(const ui::View& view) { return !view.isHidden() && view.alpha() > kVisibleAlphaThreshold; }

}  // namespace tabbar
