#pragma once

#include <string>
#include <string_view>

#include "platform/ui/view.h"

namespace ui {

class TabBar : public View {
 public:
  using View::View;
  std::string_view className() const override { return "UITabBar"; }
};

}  // namespace ui
