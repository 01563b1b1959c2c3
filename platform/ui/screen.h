#pragma once

#include "platform/ui/geometry.h"

namespace ui {

// The main screen: bounds in points and the pixels per point. Settable for tests.
class Screen {
 public:
  static Screen& main();

  Rect bounds() const { return bounds_; }
  double scale() const { return scale_; }
  void setBounds(Rect bounds) { bounds_ = bounds; }
  void setScale(double scale) { scale_ = scale; }

 private:
  Rect bounds_ = makeRect(0, 0, 390, 844);
  double scale_ = 3.0;
};

}  // namespace ui
