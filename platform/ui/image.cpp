// Any thread: the first call that needs pixels decodes them once; later calls share the result.

#include "platform/ui/image.h"

namespace ui {

// call_once makes concurrent first callers wait for one decode and all get the same pointer. A
// decode that returns nullptr leaves the bitmap empty and is not retried.
const std::shared_ptr<const Bitmap>& Image::bitmap() const {
  if (source_) {
    std::call_once(decoded_, [this] { bitmap_ = source_->decode(); });
  }
  return bitmap_;
}

std::shared_ptr<const Bitmap> Image::bitmapForDrawing(int pixelWidth, int pixelHeight) const {
  if (!source_) return bitmap_;
  // A reduced decode is tried only for positive sizes below the stored size on some side. For
  // example, 20x20 of a 40x40 source asks for one, while 40x40 does not.
  if (pixelWidth > 0 && pixelHeight > 0 &&
      (pixelWidth < source_->pixelWidth() || pixelHeight < source_->pixelHeight())) {
    if (auto smaller = source_->decodeForDrawing(pixelWidth, pixelHeight)) return smaller;
  }
  return bitmap();
}

Size Image::size() const {
  // A non-positive scale yields an empty size instead of dividing by it.
  if (scale_ <= 0) return {};
  double width = 0;
  double height = 0;
  if (source_) {
    width = source_->pixelWidth();
    height = source_->pixelHeight();
  } else if (bitmap_) {
    width = bitmap_->width;
    height = bitmap_->height;
  } else {
    return {};
  }
  // Pixels are divided by the scale, so 30x60 at scale 3 is 10x20 points before any quarter turn
  // swaps the sides.
  Size size{width / scale_, height / scale_};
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
