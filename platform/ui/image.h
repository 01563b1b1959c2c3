#pragma once

// Images as the UI toolkit keeps them: a bitmap (or encoded data that decodes into one when first
// asked), the scale it is shown at and its orientation. Images are immutable once made and may be
// shared between threads: an image decoded on one thread may be drawn on another.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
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

// Encoded pixels that decode on demand (the image decoders implement it). Its pixel size is known
// without decoding. Called from any thread, possibly from several at once.
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  virtual int pixelWidth() const = 0;
  virtual int pixelHeight() const = 0;
  // The whole bitmap as stored, or nullptr when the data turns out not to decode.
  virtual std::shared_ptr<const Bitmap> decode() const = 0;
  // A bitmap of at least about this many pixels (as stored), smaller than the whole one when the
  // format can decode at a reduced size; nullptr when it cannot do better than decode().
  virtual std::shared_ptr<const Bitmap> decodeForDrawing(int pixelWidth, int pixelHeight) const = 0;
};

// An image: a bitmap shown at a scale (pixels per point) and an orientation.
class Image {
 public:
  Image(std::shared_ptr<const Bitmap> bitmap, double scale, ImageOrientation orientation)
      : bitmap_(std::move(bitmap)), scale_(scale), orientation_(orientation) {}
  // An image that decodes its source when its pixels are first asked for.
  Image(std::shared_ptr<const ImageSource> source, double scale, ImageOrientation orientation)
      : source_(std::move(source)), scale_(scale), orientation_(orientation) {}
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // The full bitmap (the platform's CGImage), decoded on the first call; nullptr when the image
  // has none, or its encoded data failed to decode.
  const std::shared_ptr<const Bitmap>& bitmap() const;
  // Pixels good enough to draw the stored bitmap at about this many pixels (as stored, before the
  // orientation turns it): never smaller than asked where the source has that many, possibly
  // smaller than the full bitmap when the source can decode at a reduced size.
  std::shared_ptr<const Bitmap> bitmapForDrawing(int pixelWidth, int pixelHeight) const;
  double scale() const { return scale_; }
  ImageOrientation orientation() const { return orientation_; }
  // Size in points; a quarter turn swaps the sides. Known without decoding.
  Size size() const;

 private:
  mutable std::once_flag decoded_;
  mutable std::shared_ptr<const Bitmap> bitmap_;
  const std::shared_ptr<const ImageSource> source_;
  double scale_;
  ImageOrientation orientation_;
};

}  // namespace ui
