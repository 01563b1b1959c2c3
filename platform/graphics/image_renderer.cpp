// The image renderer on a cairo image surface. Runs on the thread that calls pngData.

#include "platform/graphics/image_renderer.h"

#include <cmath>
#include <memory>

#include "platform/graphics/png_encoder.h"

namespace graphics {
namespace {

int pixelSide(double points, double scale) {
  const double pixels = std::ceil(points * scale);
  if (!std::isfinite(pixels) || pixels < 1 || pixels > ImageRenderer::kMaxPixelSide) return 0;
  return static_cast<int>(pixels);
}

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
  // A new image surface is cleared: transparent, or black where there is no alpha.
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create(
      format_.opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, pixelWidth_, pixelHeight_));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  {
    std::unique_ptr<cairo_t, CairoDeleter> cairo(cairo_create(surface.get()));
    if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    cairo_scale(cairo.get(), format_.scale, format_.scale);
    DrawingContext context(cairo.get());
    if (actions) actions(context);
  }
  cairo_surface_flush(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  if (!data) return std::nullopt;
  return encodePng({pixelWidth_, pixelHeight_, stride,
                    std::span<const std::uint8_t>(data, static_cast<std::size_t>(stride) * pixelHeight_),
                    format_.opaque});
}

}  // namespace graphics
