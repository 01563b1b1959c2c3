// JPEG through libturbojpeg. The header is read at once (size against the cap, the markers for
// orientation, ICC profile and completeness); the pixels are decoded when first asked for, at the
// drawn size where the library's scaled decoding gets there (1/8 steps), and converted to sRGB
// when the file carries a profile. Any thread: each thread has its own decompressor.

#include <turbojpeg.h>

#include <memory>
#include <mutex>

#include "platform/graphics/color_profile.h"
#include "platform/graphics/decoders.h"
#include "platform/graphics/exif_orientation.h"
#include "platform/graphics/image_limits.h"
#include "platform/graphics/jpeg_markers.h"
#include "platform/graphics/pixel_layout.h"

namespace graphics {
namespace {

struct HandleDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};

tjhandle decompressor() {
  thread_local std::unique_ptr<void, HandleDeleter> handle(tjInitDecompress());
  return handle.get();
}

// Inks to light: C, M, Y, K bytes to B, G, R, A in place. Files with an Adobe segment store the
// inks inverted, as nearly all CMYK JPEGs do.
void cmykToBgra(ui::Bitmap& bitmap, bool inverted) {
  for (int y = 0; y < bitmap.height; ++y) {
    std::uint8_t* p = bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.stride;
    for (int x = 0; x < bitmap.width; ++x, p += 4) {
      unsigned c = p[0], m = p[1], ye = p[2], k = p[3];
      if (!inverted) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
      p[0] = premultiplyChannel(ye, k);
      p[1] = premultiplyChannel(m, k);
      p[2] = premultiplyChannel(c, k);
      p[3] = 255;
    }
  }
}

class JpegSource final : public ui::ImageSource {
 public:
  JpegSource(std::shared_ptr<const std::vector<std::uint8_t>> data, int width, int height, int colorspace,
             std::vector<std::uint8_t> iccProfile, bool adobeTransform)
      : data_(std::move(data)),
        width_(width),
        height_(height),
        cmyk_(colorspace == TJCS_CMYK || colorspace == TJCS_YCCK),
        iccProfile_(std::move(iccProfile)),
        adobeTransform_(adobeTransform) {}

  int pixelWidth() const override { return width_; }
  int pixelHeight() const override { return height_; }

  std::shared_ptr<const ui::Bitmap> decode() const override { return decodeAt(width_, height_); }

  std::shared_ptr<const ui::Bitmap> decodeForDrawing(int pixelWidth, int pixelHeight) const override {
    // The smallest of the library's scales that still gives at least the drawn size.
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    int bestWidth = width_;
    int bestHeight = height_;
    for (int i = 0; factors && i < count; ++i) {
      const int w = TJSCALED(width_, factors[i]);
      const int h = TJSCALED(height_, factors[i]);
      if (w >= pixelWidth && h >= pixelHeight && w > 0 && h > 0 && w < bestWidth) {
        bestWidth = w;
        bestHeight = h;
      }
    }
    if (bestWidth == width_) return nullptr;
    {
      std::lock_guard lock(mutex_);
      if (scaled_ && scaled_->width == bestWidth && scaled_->height == bestHeight) return scaled_;
    }
    auto bitmap = decodeAt(bestWidth, bestHeight);
    if (!bitmap) return nullptr;
    std::lock_guard lock(mutex_);
    scaled_ = bitmap;
    return bitmap;
  }

 private:
  std::shared_ptr<const ui::Bitmap> decodeAt(int width, int height) const {
    tjhandle handle = decompressor();
    if (!handle) return nullptr;
    auto bitmap = makeBitmap(width, height);
    const int format = cmyk_ ? TJPF_CMYK : TJPF_BGRA;
    if (tjDecompress2(handle, data_->data(), static_cast<unsigned long>(data_->size()), bitmap->pixels.data(),
                      width, bitmap->stride, height, format, TJFLAG_STOPONWARNING) != 0) {
      return nullptr;
    }
    if (cmyk_) {
      cmykToBgra(*bitmap, adobeTransform_);
    } else if (!iccProfile_.empty()) {
      convertBgraToSrgb(*bitmap, iccProfile_);
    }
    return bitmap;
  }

  const std::shared_ptr<const std::vector<std::uint8_t>> data_;
  const int width_;
  const int height_;
  const bool cmyk_;
  const std::vector<std::uint8_t> iccProfile_;
  const bool adobeTransform_;
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const ui::Bitmap> scaled_;  // the last reduced decode, for repeated drawing
};

}  // namespace

std::shared_ptr<ui::Image> decodeJpeg(std::shared_ptr<const std::vector<std::uint8_t>> data) {
  if (!data || data->empty()) return nullptr;
  auto markers = readJpegMarkers(*data);
  if (!markers) return nullptr;
  tjhandle handle = decompressor();
  if (!handle) return nullptr;
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle, data->data(), static_cast<unsigned long>(data->size()), &width, &height,
                          &subsampling, &colorspace) != 0 ||
      !withinPixelCap(width, height) || !plausibleForData(width, height, data->size(), kJpegMaxPixelsPerByte)) {
    return nullptr;
  }
  const ui::ImageOrientation orientation = orientationFromExif(markers->exif);
  auto source = std::make_shared<const JpegSource>(std::move(data), width, height, colorspace,
                                                   std::move(markers->iccProfile), markers->adobeTransform);
  return std::make_shared<ui::Image>(std::shared_ptr<const ui::ImageSource>(std::move(source)), 1.0, orientation);
}

}  // namespace graphics
