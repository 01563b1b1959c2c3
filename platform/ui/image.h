#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/geometry.h"

namespace ui {

// Decoded pixels: premultiplied RGBA, row by row.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

enum class ImageOrientation { Up = 0, Down = 1, Left = 2, Right = 3, UpMirrored = 4, DownMirrored = 5, LeftMirrored = 6, RightMirrored = 7 };

// An image: a bitmap shown at a scale (pixels per point) and an orientation.
class Image {
 public:
  Image(std::shared_ptr<const Bitmap> bitmap, double scale, ImageOrientation orientation)
      : bitmap_(std::move(bitmap)), scale_(scale), orientation_(orientation) {}

  const std::shared_ptr<const Bitmap>& bitmap() const { return bitmap_; }
  double scale() const { return scale_; }
  ImageOrientation orientation() const { return orientation_; }
  // Size in points; a quarter turn swaps the sides.
  Size size() const;

 private:
  std::shared_ptr<const Bitmap> bitmap_;
  double scale_;
  ImageOrientation orientation_;
};

}  // namespace ui
