#pragma once

#include <string>

#include "platform/ui/view.h"

namespace ui {

class ScrollView : public View {
 public:
  using View::View;
  std::string className() const override { return "UIScrollView"; }
};

}  // namespace ui
