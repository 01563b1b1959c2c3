// Text layout and drawing on Pango. Any thread: the font configuration is made once (a
// thread-safe static) and each thread keeps its own Pango font map on it.

#include "platform/graphics/text.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>

namespace graphics {
namespace {

// The system font's files (fonts-inter); the configuration holds these and nothing of the machine's.
constexpr const char* kSystemFontFiles[] = {
    "/usr/share/fonts/opentype/inter/Inter-Regular.otf",
    "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf",
};
constexpr const char* kSystemFontFamily = "Inter";
// Beyond this the font engine's fixed-point metrics overflow; larger sizes are drawn at it.
constexpr double kMaxFontSize = 4096;

FcConfig* applicationFontConfig() {
  static FcConfig* const config = [] {
    FcConfig* made = FcConfigCreate();
    for (const char* file : kSystemFontFiles) FcConfigAppFontAddFile(made, reinterpret_cast<const FcChar8*>(file));
    return made;
  }();
  return config;
}

class ThreadFontMap {
 public:
  ThreadFontMap() : map_(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT)) {
    if (map_ && PANGO_IS_FC_FONT_MAP(map_)) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map_), applicationFontConfig());
  }
  ~ThreadFontMap() {
    if (map_) g_object_unref(map_);
  }
  ThreadFontMap(const ThreadFontMap&) = delete;
  ThreadFontMap& operator=(const ThreadFontMap&) = delete;
  PangoFontMap* get() const { return map_; }

 private:
  PangoFontMap* map_;
};

PangoFontMap* threadFontMap() {
  thread_local ThreadFontMap map;
  return map.get();
}

template <class T>
struct GObjectDeleter {
  void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// Outlines unhinted and metrics unrounded, so that positions are exact in points; the context
// follows the drawing context's transformation when there is one.
GObjectPtr<PangoContext> makeContext(cairo_t* cairo) {
  GObjectPtr<PangoContext> context(pango_font_map_create_context(threadFontMap()));
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context.get(), options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context.get(), FALSE);
  if (cairo) pango_cairo_update_context(cairo, context.get());
  return context;
}

GObjectPtr<PangoFont> loadFont(const Font& font) {
  auto context = makeContext(nullptr);
  return GObjectPtr<PangoFont>(pango_font_map_load_font(threadFontMap(), context.get(), font.description()));
}

// The string laid out for the context; its first line is what a line of it shows.
GObjectPtr<PangoLayout> layOut(const AttributedString& string, cairo_t* cairo) {
  auto context = makeContext(cairo);
  GObjectPtr<PangoLayout> layout(pango_layout_new(context.get()));
  pango_layout_set_font_description(layout.get(), string.font().description());
  gchar* valid = g_utf8_make_valid(string.text().data(), static_cast<gssize>(string.text().size()));
  pango_layout_set_text(layout.get(), valid, -1);
  g_free(valid);
  return layout;
}

bool drawsNothing(const Font& font) { return !(font.pointSize() > 0); }

// Glyphs larger than the font engine's largest size (in pixels per em) are neither laid out nor
// drawn in this context.
constexpr double kMaxPixelsPerEm = 16384;

bool drawsNothing(const Font& font, cairo_t* cairo) {
  if (drawsNothing(font)) return true;
  double ax = font.pointSize(), ay = 0, bx = 0, by = font.pointSize();
  cairo_user_to_device_distance(cairo, &ax, &ay);
  cairo_user_to_device_distance(cairo, &bx, &by);
  const double pixels = std::max(std::hypot(ax, ay), std::hypot(bx, by));
  return !(pixels <= kMaxPixelsPerEm) || !(pixels > 0);
}

}  // namespace

Font Font::systemFont(double size, FontWeight weight) {
  const double usable = std::isnan(size) ? 0 : std::min(size, kMaxFontSize);
  std::shared_ptr<PangoFontDescription> description(pango_font_description_new(), pango_font_description_free);
  pango_font_description_set_family(description.get(), kSystemFontFamily);
  pango_font_description_set_weight(description.get(), static_cast<PangoWeight>(weight));
  pango_font_description_set_absolute_size(description.get(), std::max(usable, 0.0) * PANGO_SCALE);
  return Font(usable, std::move(description));
}

double Font::ascender() const {
  if (drawsNothing(*this)) return 0;
  auto font = loadFont(*this);
  if (!font) return 0;
  PangoFontMetrics* metrics = pango_font_get_metrics(font.get(), nullptr);
  const double ascent = static_cast<double>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
  pango_font_metrics_unref(metrics);
  return ascent;
}

std::string Font::faceName() const {
  if (drawsNothing(*this)) return {};
  auto font = loadFont(*this);
  if (!font) return {};
  if (!PANGO_IS_FC_FONT(font.get())) return {};
  FcChar8* name = nullptr;
  if (FcPatternGetString(pango_fc_font_get_pattern(PANGO_FC_FONT(font.get())), FC_FULLNAME, 0, &name) != FcResultMatch) {
    return {};
  }
  return reinterpret_cast<const char*>(name);
}

void AttributedString::drawAt(DrawingContext& context, ui::Point point) const {
  cairo_t* cairo = context.cairo();
  if (text_.empty() || drawsNothing(font_, cairo)) return;
  auto layout = layOut(*this, cairo);
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), 0);
  if (!line) return;
  auto channel = [](double value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); };
  cairo_save(cairo);
  cairo_new_path(cairo);
  cairo_move_to(cairo, point.x, point.y + font_.ascender());
  pango_cairo_layout_line_path(cairo, line);
  cairo_set_source_rgba(cairo, channel(color_.red), channel(color_.green), channel(color_.blue), channel(color_.alpha));
  cairo_fill(cairo);
  cairo_restore(cairo);
}

ui::Rect TextLine::imageBounds(DrawingContext& context) const {
  if (string_.text().empty() || drawsNothing(string_.font(), context.cairo())) return {};
  auto layout = layOut(string_, context.cairo());
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), 0);
  if (!line) return {};
  PangoRectangle ink;
  pango_layout_line_get_extents(line, &ink, nullptr);
  if (ink.width <= 0 || ink.height <= 0) return {};
  const double scale = PANGO_SCALE;
  return ui::makeRect(ink.x / scale, -(ink.y + ink.height) / scale, ink.width / scale, ink.height / scale);
}

}  // namespace graphics
