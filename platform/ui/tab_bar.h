#pragma once

#include <string>

#include "platform/ui/view.h"

namespace ui {

class TabBar : public View {
 public:
  using View::View;
  std::string className() const override { return "UITabBar"; }
};

}  // namespace ui
