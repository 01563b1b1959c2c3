#pragma once

// Reading the tab bar's shape from what it shows: a visible subview holding exactly one button
// element is the minimized form, one holding two or more the full form. Main thread only;
// reads views and changes nothing.

#include <cstddef>

#include "platform/ui/tab_bar.h"
#include "platform/ui/view.h"

namespace tabbar {

// An accessibility element whose traits include the button trait.
bool isButtonElement(const ui::View& view);

// The button elements below the view (not the view itself), skipping probes and views that are
// not visible together with everything below them. Elements below a counted element count too.
std::size_t countButtonElements(const ui::View& view);

// True when some visible subview of the bar holds exactly one button element and none holds two
// or more.
bool guessMinimizedFromLayout(const ui::TabBar& bar);

}  // namespace tabbar
