// Drawing on cairo. Runs on the thread that renders.

#include "platform/graphics/drawing_context.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace graphics {
namespace {

bool isFinite(ui::Rect rect) {
  return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
         std::isfinite(rect.size.height);
}

bool quarterTurn(ui::ImageOrientation orientation) {
  switch (orientation) {
    case ui::ImageOrientation::Left:
    case ui::ImageOrientation::Right:
    case ui::ImageOrientation::LeftMirrored:
    case ui::ImageOrientation::RightMirrored:
      return true;
    default:
      return false;
  }
}

// Where a point of the upright image, (u, v) in 0..1 across and down, lies in the stored
// bitmap, as s = su·u + sv·v + s0 and t = tu·u + tv·v + t0, also in 0..1.
struct StoredFromUpright {
  double su, sv, s0, tu, tv, t0;
};

StoredFromUpright storedFromUpright(ui::ImageOrientation orientation) {
  switch (orientation) {
    case ui::ImageOrientation::Up: return {1, 0, 0, 0, 1, 0};
    case ui::ImageOrientation::UpMirrored: return {-1, 0, 1, 0, 1, 0};
    case ui::ImageOrientation::Down: return {-1, 0, 1, 0, -1, 1};
    case ui::ImageOrientation::DownMirrored: return {1, 0, 0, 0, -1, 1};
    // Stored rotated a quarter turn counter-clockwise from upright: turned clockwise to show.
    case ui::ImageOrientation::Right: return {0, 1, 0, -1, 0, 1};
    case ui::ImageOrientation::Left: return {0, -1, 1, 1, 0, 0};
    case ui::ImageOrientation::LeftMirrored: return {0, 1, 0, 1, 0, 0};
    case ui::ImageOrientation::RightMirrored: return {0, -1, 1, -1, 0, 1};
  }
  return {1, 0, 0, 0, 1, 0};
}

int pixelRequest(double pixels) {
  if (!(pixels >= 1)) return 1;
  return pixels >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(std::ceil(pixels));
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct PatternDeleter {
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};

// A quarter of an ellipse as one cubic curve from the current point, which lies on an axis of the
// ellipse centred on (cx, cy). Curves rather than cairo's arcs: an arc's segment count grows with
// its radius without bound, a curve is flattened after its points are held to the canvas's range.
void quarterArc(cairo_t* cairo, double cx, double cy, double rx, double ry, int quadrant) {
  // Control-point distance of a cubic that matches a quarter circle at its ends and middle.
  constexpr double kKappa = 0.5522847498307936;
  // Quadrants clockwise on the screen from the top (y downwards): top to right, right to bottom,
  // bottom to left, left to top.
  static constexpr double kFrom[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  static constexpr double kTo[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  const double* from = kFrom[quadrant];
  const double* to = kTo[quadrant];
  cairo_curve_to(cairo, cx + rx * (from[0] + kKappa * to[0]), cy + ry * (from[1] + kKappa * to[1]),
                 cx + rx * (to[0] + kKappa * from[0]), cy + ry * (to[1] + kKappa * from[1]), cx + rx * to[0],
                 cy + ry * to[1]);
}

}  // namespace

BezierPath BezierPath::ovalInRect(ui::Rect rect) { return {Kind::Oval, rect, 0}; }

BezierPath BezierPath::roundedRect(ui::Rect rect, double cornerRadius) {
  return {Kind::RoundedRect, rect, cornerRadius};
}

void BezierPath::append(cairo_t* cairo) const {
  const double x = rect_.origin.x, y = rect_.origin.y, w = rect_.size.width, h = rect_.size.height;
  if (!isFinite(rect_) || !(w > 0) || !(h > 0)) return;  // an empty path
  const double r = kind_ == Kind::Oval ? 0 : (std::isfinite(radius_) ? std::clamp(radius_, 0.0, std::min(w, h) / 2) : 0.0);
  const double rx = kind_ == Kind::Oval ? w / 2 : r, ry = kind_ == Kind::Oval ? h / 2 : r;
  // Corner centres (an oval's four coincide at its centre), clockwise from the top right.
  const double left = x + rx, right = x + w - rx, top = y + ry, bottom = y + h - ry;
  cairo_new_sub_path(cairo);
  cairo_move_to(cairo, left, y);
  cairo_line_to(cairo, right, y);
  if (r > 0 || kind_ == Kind::Oval) quarterArc(cairo, right, top, rx, ry, 0);
  cairo_line_to(cairo, x + w, bottom);
  if (r > 0 || kind_ == Kind::Oval) quarterArc(cairo, right, bottom, rx, ry, 1);
  cairo_line_to(cairo, left, y + h);
  if (r > 0 || kind_ == Kind::Oval) quarterArc(cairo, left, bottom, rx, ry, 2);
  cairo_line_to(cairo, x, top);
  if (r > 0 || kind_ == Kind::Oval) quarterArc(cairo, left, top, rx, ry, 3);
  cairo_close_path(cairo);
}

DrawingContext::DrawingContext(cairo_t* cairo) : cairo_(cairo) {}

void DrawingContext::scaleBy(double sx, double sy) {
  // A degenerate matrix would put cairo into an error state for good; such a scale draws nothing.
  if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0 || sy == 0) {
    cairo_rectangle(cairo_, 0, 0, 0, 0);
    cairo_clip(cairo_);
    return;
  }
  cairo_scale(cairo_, sx, sy);
}

void DrawingContext::setFillColor(const ui::Color& color) { fillColor_ = color; }

void DrawingContext::addClip(const BezierPath& path) {
  cairo_new_path(cairo_);
  path.append(cairo_);
  cairo_clip(cairo_);
}

void DrawingContext::fill(const BezierPath& path) {
  auto channel = [](double value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); };
  cairo_set_source_rgba(cairo_, channel(fillColor_.red), channel(fillColor_.green), channel(fillColor_.blue),
                        channel(fillColor_.alpha));
  cairo_new_path(cairo_);
  path.append(cairo_);
  cairo_fill(cairo_);
}

bool DrawingContext::drawImage(const ui::Image& image, ui::Rect rect) {
  const double rx = rect.origin.x, ry = rect.origin.y, rw = rect.size.width, rh = rect.size.height;
  if (!isFinite(rect) || !(rw > 0) || !(rh > 0)) return true;

  // The device pixels the rectangle covers decide how much of the source is worth decoding.
  double deviceWidth = rw, deviceHeight = 0, crossX = 0, crossY = rh;
  cairo_user_to_device_distance(cairo_, &deviceWidth, &deviceHeight);
  cairo_user_to_device_distance(cairo_, &crossX, &crossY);
  const double across = std::hypot(deviceWidth, deviceHeight), down = std::hypot(crossX, crossY);
  const bool turned = quarterTurn(image.orientation());
  std::shared_ptr<const ui::Bitmap> bitmap =
      image.bitmapForDrawing(pixelRequest(turned ? down : across), pixelRequest(turned ? across : down));
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0 || bitmap->stride < bitmap->width * 4 ||
      bitmap->pixels.size() < static_cast<std::size_t>(bitmap->stride) * static_cast<std::size_t>(bitmap->height)) {
    return false;
  }

  // cairo only reads a source surface.
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create_for_data(
      const_cast<unsigned char*>(bitmap->pixels.data()), CAIRO_FORMAT_ARGB32, bitmap->width, bitmap->height,
      bitmap->stride));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  std::unique_ptr<cairo_pattern_t, PatternDeleter> pattern(cairo_pattern_create_for_surface(surface.get()));

  // User space to the bitmap's pixels: the rectangle to the upright unit square, that to the
  // stored one, that to pixels.
  const StoredFromUpright f = storedFromUpright(image.orientation());
  const double w = bitmap->width, h = bitmap->height;
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, w * f.su / rw, h * f.tu / rw, w * f.sv / rh, h * f.tv / rh,
                    w * (f.s0 - f.su * rx / rw - f.sv * ry / rh), h * (f.t0 - f.tu * rx / rw - f.tv * ry / rh));
  cairo_pattern_set_matrix(pattern.get(), &matrix);
  // Padding keeps the rectangle's edges as solid as its inside; the fill below bounds it.
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_GOOD);

  cairo_save(cairo_);
  cairo_set_source(cairo_, pattern.get());
  cairo_new_path(cairo_);
  cairo_rectangle(cairo_, rx, ry, rw, rh);
  cairo_fill(cairo_);
  cairo_restore(cairo_);
  return true;
}

}  // namespace graphics
