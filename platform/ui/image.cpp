#include "platform/ui/image.h"

namespace ui {

Size Image::size() const {
  if (!bitmap_ || scale_ <= 0) return {};
  Size size{bitmap_->width / scale_, bitmap_->height / scale_};
  switch (orientation_) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
      return {size.height, size.width};
    default:
      return size;
  }
}

}  // namespace ui
