#pragma once

// The invisible view that the tab bar module inserts into the tab bar as a hook: it calls back
// after every layout pass and every move into or out of a window. Main thread only.

#include <functional>
#include <typeinfo>
#include <string>
#include <string_view>

#include "platform/ui/view.h"

namespace tabbar {

// Final, so that telling a probe apart in the tree walks is one type comparison.
class TabBarProbeView final : public ui::View {
 public:
  TabBarProbeView() = default;
  explicit TabBarProbeView(ui::Rect frame) : View(frame) {}

  void layoutSubviews() override;
  void didMoveToWindow() override;

  std::function<void()> onLayout;
};

inline bool isProbe(const ui::View& view) { return typeid(view) == typeid(TabBarProbeView); }

}  // namespace tabbar
