#pragma once

#include <string>
#include <string_view>

#include "platform/ui/view.h"

namespace ui {

class ScrollView : public View {
 public:
  using View::View;
  std::string_view className() const override { return "UIScrollView"; }
};

}  // namespace ui
