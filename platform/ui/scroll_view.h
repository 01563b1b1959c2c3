#pragma once

#include <string>
#include <string_view>

#include "platform/base/class_name.h"
#include "platform/ui/main_thread.h"
#include "platform/ui/view.h"

namespace ui {

// A scroll view: its content offset, observable like the platform's (every set notifies).
// Main thread only, like every view.
class ScrollView : public View {
 public:
  using View::View;
  Point contentOffset() const { return contentOffset_.ref(); }
  void setContentOffset(Point offset) {
    requireMainThread("ui::ScrollView::setContentOffset");
    contentOffset_.set(offset);
  }
  foundation::Observation observeContentOffset(foundation::ObservingOptions options,
                                               ViewProperty<Point>::Callback callback) {
    requireMainThread("ui::ScrollView::observeContentOffset");
    return contentOffset_.observe(options, std::move(callback));
  }

 private:
  ViewProperty<Point> contentOffset_;
};
inline const platform::ClassName<ScrollView> kScrollViewClassName{"UIScrollView"};

}  // namespace ui
