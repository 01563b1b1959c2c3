/*
 * Plain value types for points, sizes, rectangles and colours with memberwise equality, plus
 * bit-set enums for edges, autoresizing and accessibility traits, and the image content-mode enum.
 */
#pragma once

namespace ui {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  Point origin;
  Size size;
  bool operator==(const Rect&) const = default;
  double width() const { return size.width; }
  double height() const { return size.height; }
};

// For example, makeRect(10, 20, 200, 100) has origin (10, 20), width 200 and height 100.
inline Rect makeRect(double x, double y, double width, double height) { return Rect{{x, y}, {width, height}}; }

// Directional rectangle edges, a bit set.
enum RectEdge : unsigned { kEdgeTop = 1, kEdgeLeading = 2, kEdgeBottom = 4, kEdgeTrailing = 8, kEdgeAll = 15 };

// Autoresizing mask bits used here.
enum AutoresizingMask : unsigned { kFlexibleWidth = 2, kFlexibleHeight = 16 };

// Accessibility traits, a bit set.
enum AccessibilityTrait : unsigned long long { kAccessibilityTraitButton = 1 };

enum class ContentMode { ScaleToFill = 0, ScaleAspectFit = 1, ScaleAspectFill = 2, Center = 4 };

struct Color {
  double red = 0, green = 0, blue = 0, alpha = 0;
  bool operator==(const Color&) const = default;
  // All components are zero, so clear is transparent black and equals a default-constructed Color.
  static Color clear() { return {}; }
  static Color redColor() { return {1, 0, 0, 1}; }
  // Keeps the channels and replaces only alpha, so redColor().withAlpha(0.5) is {1, 0, 0, 0.5}.
  Color withAlpha(double a) const { return {red, green, blue, a}; }
};

}  // namespace ui
