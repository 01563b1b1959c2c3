#include "modules/tab-bar/tab_bar_probe_view.h"

namespace tabbar {
namespace {
constexpr const char* kClassName = "TabBarProbeView";
}

std::string_view TabBarProbeView::className() const { return kClassName; }

void TabBarProbeView::layoutSubviews() {
  View::layoutSubviews();
  if (onLayout) onLayout();
}

void TabBarProbeView::didMoveToWindow() {
  View::didMoveToWindow();
  if (onLayout) onLayout();
}

}  // namespace tabbar
