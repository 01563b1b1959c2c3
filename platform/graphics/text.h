#pragma once

// Text for the renderer: the system font (Inter, found through the application's own font
// configuration, not the machine's), attributed strings with a font and a colour, the inked
// bounds of a laid-out line, and drawing a string at a point.
//
// Any thread. Each thread lays text out with a font map of its own (they are not shared between
// threads); the font configuration is made once and shared.

#include <memory>
#include <string>

#include "platform/graphics/drawing_context.h"
#include "platform/ui/geometry.h"

typedef struct _PangoFontDescription PangoFontDescription;

namespace graphics {

enum class FontWeight { Regular = 400, Semibold = 600 };

class Font {
 public:
  // The system font: Inter at `size` points in the given weight (semibold: Inter SemiBold).
  static Font systemFont(double size, FontWeight weight);

  double pointSize() const { return size_; }
  // Distance from the top of a line to its baseline, in points.
  double ascender() const;
  // The full name of the face the font resolves to ("Inter Semi Bold"); empty when none.
  std::string faceName() const;

  const PangoFontDescription* description() const { return description_.get(); }

 private:
  Font(double size, std::shared_ptr<PangoFontDescription> description)
      : size_(size), description_(std::move(description)) {}

  double size_;
  std::shared_ptr<PangoFontDescription> description_;
};

// A string with one font and one foreground colour.
class AttributedString {
 public:
  AttributedString(std::string text, Font font, ui::Color foregroundColor)
      : text_(std::move(text)), font_(std::move(font)), color_(foregroundColor) {}

  const std::string& text() const { return text_; }
  const Font& font() const { return font_; }
  const ui::Color& foregroundColor() const { return color_; }

  // Draws the string's first line with its top at `point`: the baseline lies the font's ascender
  // below it. Glyphs are filled outlines, so they land exactly where the points say. Glyphs of
  // more than 16384 pixels an em in the context are not drawn.
  void drawAt(DrawingContext& context, ui::Point point) const;

 private:
  std::string text_;
  Font font_;
  ui::Color color_;
};

// One line of text laid out for a drawing context.
class TextLine {
 public:
  explicit TextLine(const AttributedString& string) : string_(string) {}

  // The box of the inked glyphs relative to the line's origin on the baseline, y upwards, in
  // points of the context's user space; all zero when nothing is inked (or the glyphs would be
  // too large to draw).
  ui::Rect imageBounds(DrawingContext& context) const;

 private:
  AttributedString string_;
};

}  // namespace graphics
