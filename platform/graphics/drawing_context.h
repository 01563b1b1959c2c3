#pragma once

// The drawing context that an image renderer hands its drawing actions (the platform's graphics
// context): a transformation that starts at the renderer's scale, a clip, a current fill colour,
// filled paths and images drawn into rectangles. Coordinates are the renderer's points, origin at
// the top-left corner, y downwards.
//
// A context lives only while the actions run, on the thread that runs them.

#include <cairo.h>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

namespace graphics {

// A closed path in user space: the oval inscribed in a rectangle, or a rounded rectangle.
class BezierPath {
 public:
  static BezierPath ovalInRect(ui::Rect rect);
  // The radius is held to half the shorter side, where the corners meet.
  static BezierPath roundedRect(ui::Rect rect, double cornerRadius);

 private:
  friend class DrawingContext;
  enum class Kind { Oval, RoundedRect };
  BezierPath(Kind kind, ui::Rect rect, double radius) : kind_(kind), rect_(rect), radius_(radius) {}
  void append(cairo_t* cairo) const;

  Kind kind_;
  ui::Rect rect_;
  double radius_;
};

class DrawingContext {
 public:
  explicit DrawingContext(cairo_t* cairo);
  DrawingContext(const DrawingContext&) = delete;
  DrawingContext& operator=(const DrawingContext&) = delete;

  // Scales the user space on each axis; what is drawn afterwards is scaled with it.
  void scaleBy(double sx, double sy);
  // The colour later fills use; an alpha outside 0 to 1 is held to it.
  void setFillColor(const ui::Color& color);
  // Intersects the clip with the path.
  void addClip(const BezierPath& path);
  void fill(const BezierPath& path);
  // Draws the whole image, turned upright by its orientation, into the rectangle: each axis is
  // scaled by itself to fill it exactly. Shrinking filters the pixels; nothing is drawn outside the
  // rectangle. An empty rectangle draws nothing. False when the image turns out to have no pixels
  // (its data failed to decode when they were first asked for).
  bool drawImage(const ui::Image& image, ui::Rect rect);

  cairo_t* cairo() const { return cairo_; }
  const ui::Color& fillColor() const { return fillColor_; }

 private:
  cairo_t* cairo_;
  ui::Color fillColor_{0, 0, 0, 1};
};

}  // namespace graphics
