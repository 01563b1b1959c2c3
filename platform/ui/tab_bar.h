/*
 * A view type with View's constructors and its own registered platform class name.
 */
#pragma once

#include <string>
#include <string_view>

#include "platform/base/class_name.h"
#include "platform/ui/view.h"

namespace ui {

class TabBar : public View {
 public:
  using View::View;
};
inline const platform::ClassName<TabBar> kTabBarClassName{"UITabBar"};

}  // namespace ui
