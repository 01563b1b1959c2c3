/*
 * Each override runs the base class first, then calls onLayout when one is set.
 */
#include "modules/tab-bar/tab_bar_probe_view.h"

namespace tabbar {

void TabBarProbeView::layoutSubviews() {
  View::layoutSubviews();
  if (onLayout) onLayout();
}

void TabBarProbeView::didMoveToWindow() {
  View::didMoveToWindow();
  if (onLayout) onLayout();
}

}  // namespace tabbar
