// The image renderer on a cairo image surface. Runs on the thread that calls pngData.

#include "platform/graphics/image_renderer.h"

#include <cmath>
#include <memory>
#include <new>
#include <optional>

#include "platform/graphics/png_encoder.h"

namespace graphics {
namespace {

int pixelSide(double points, double scale) {
  const double pixels = std::ceil(points * scale);
  if (!std::isfinite(pixels) || pixels < 1 || pixels > ImageRenderer::kMaxPixelSide) return 0;
  return static_cast<int>(pixels);
}

// The canvas memory one thread keeps between renders of up to kKeptCanvasBytes: fresh memory costs
// a page fault a page, more than clearing memory already at hand. A render inside another one's
// actions gets memory of its own.
constexpr std::size_t kKeptCanvasBytes = std::size_t{4} << 20;

struct ThreadCanvas {
  std::vector<unsigned char> pixels;
  bool inUse = false;
};

ThreadCanvas& threadCanvas() {
  thread_local ThreadCanvas canvas;
  return canvas;
}

class CanvasMemory {
 public:
  explicit CanvasMemory(std::size_t bytes) {
    ThreadCanvas& kept = threadCanvas();
    if (bytes <= kKeptCanvasBytes && !kept.inUse) {
      kept_ = &kept;
      kept.inUse = true;
      kept.pixels.assign(bytes, 0);
      data_ = kept.pixels.data();
    } else {
      own_.assign(bytes, 0);
      data_ = own_.data();
    }
  }
  ~CanvasMemory() {
    if (kept_) kept_->inUse = false;
  }
  CanvasMemory(const CanvasMemory&) = delete;
  CanvasMemory& operator=(const CanvasMemory&) = delete;
  unsigned char* data() const { return data_; }

 private:
  ThreadCanvas* kept_ = nullptr;
  std::vector<unsigned char> own_;
  unsigned char* data_ = nullptr;
};

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDeleter {
  void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

}  // namespace

ImageRenderer::ImageRenderer(ui::Size size, ImageRendererFormat format)
    : format_(format), pixelWidth_(pixelSide(size.width, format.scale)), pixelHeight_(pixelSide(size.height, format.scale)) {}

std::optional<std::vector<std::uint8_t>> ImageRenderer::pngData(
    const std::function<void(DrawingContext&)>& actions) const {
  if (pixelWidth_ == 0 || pixelHeight_ == 0) return std::nullopt;
  const cairo_format_t format = format_.opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
  const int stride = cairo_format_stride_for_width(format, pixelWidth_);
  if (stride <= 0) return std::nullopt;
  std::optional<CanvasMemory> memory;
  try {
    // Cleared: transparent, or black where there is no alpha.
    memory.emplace(static_cast<std::size_t>(stride) * static_cast<std::size_t>(pixelHeight_));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo_image_surface_create_for_data(memory->data(), format, pixelWidth_, pixelHeight_, stride));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  {
    std::unique_ptr<cairo_t, CairoDeleter> cairo(cairo_create(surface.get()));
    if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    cairo_scale(cairo.get(), format_.scale, format_.scale);
    DrawingContext context(cairo.get());
    if (actions) actions(context);
  }
  cairo_surface_flush(surface.get());
  return encodePng({pixelWidth_, pixelHeight_, stride,
                    std::span<const std::uint8_t>(memory->data(), static_cast<std::size_t>(stride) * pixelHeight_),
                    format_.opaque});
}

}  // namespace graphics
