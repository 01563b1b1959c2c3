#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/geometry.h"

namespace ui {

// Decoded pixels in the layout the renderer draws without converting: 32-bit words 0xAARRGGBB in
// host byte order (cairo's ARGB32), alpha premultiplied, rows `stride` bytes apart. The pixels are
// as the file stores them; turning them upright is the image's orientation, applied when drawn.
struct Bitmap {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<std::uint8_t> pixels;

  // A transparent bitmap of the given size with tightly packed rows.
  static Bitmap transparent(int width, int height) {
    return {width, height, width * 4, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  }
};

enum class ImageOrientation { Up = 0, Down = 1, Left = 2, Right = 3, UpMirrored = 4, DownMirrored = 5, LeftMirrored = 6, RightMirrored = 7 };

// An image: a bitmap shown at a scale (pixels per point) and an orientation.
class Image {
 public:
  Image(std::shared_ptr<const Bitmap> bitmap, double scale, ImageOrientation orientation)
      : bitmap_(std::move(bitmap)), scale_(scale), orientation_(orientation) {}

  // The full bitmap (the platform's CGImage).
  const std::shared_ptr<const Bitmap>& bitmap() const { return bitmap_; }
  // Pixels good enough to draw the stored bitmap at about this many pixels (as stored, before the
  // orientation turns it): never smaller than asked where the source has that many, possibly
  // smaller than the full bitmap when the source can decode at a reduced size.
  std::shared_ptr<const Bitmap> bitmapForDrawing(int /*pixelWidth*/, int /*pixelHeight*/) const { return bitmap_; }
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
