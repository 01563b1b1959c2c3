#pragma once

// The image renderer: a bitmap canvas of a size in points at a scale, drawn by actions given a
// drawing context, and handed back as PNG data. The canvas starts transparent (opaque formats:
// black).
//
// A renderer is a value; pngData runs the actions on the calling thread, any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/graphics/drawing_context.h"
#include "platform/ui/geometry.h"

namespace graphics {

struct ImageRendererFormat {
  // Pixels per point. The stand-in's plain format starts at 1 (it draws for no display).
  double scale = 1;
  // An opaque canvas has no alpha: every pixel is written at full opacity.
  bool opaque = false;
};

class ImageRenderer {
 public:
  // Canvases larger than this on either side are refused (cairo's own limit).
  static constexpr int kMaxPixelSide = 32767;

  ImageRenderer(ui::Size size, ImageRendererFormat format);

  // The canvas in pixels: each side in points times the scale, rounded up.
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }

  // Runs the actions on a fresh canvas and encodes it. Nothing when the canvas is empty, too
  // large, or its memory cannot be had; the actions then do not run.
  std::optional<std::vector<std::uint8_t>> pngData(const std::function<void(DrawingContext&)>& actions) const;

 private:
  ImageRendererFormat format_;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
};

}  // namespace graphics
