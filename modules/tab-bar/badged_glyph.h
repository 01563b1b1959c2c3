#pragma once

// The badged glyph: an optional glyph image centred in an icon box and, over the box's top-right
// corner, a rounded badge carrying a short text, drawn on a square canvas and written atomically
// as a PNG file.
//
// Threads: without a glyph the whole request runs on the framework's queue for asynchronous
// functions; with one, renderBadgedGlyph runs on the main queue after the load.

#include <memory>

#include "modules/tab-bar/badged_glyph_options.h"
#include "platform/graphics/drawing_context.h"
#include "platform/native-modules/promise.h"
#include "platform/ui/image.h"

namespace tabbar {

// Resolves the promise once: true when the file has been written, false at any failure (a glyph
// asked for but not had, an output text that does not parse, a side that is not finite, outside
// the signed 64-bit range, below 1 or above kMaxRenderSide, a failed write).
void renderBadgedGlyph(const std::shared_ptr<ui::Image>& image, const BadgedGlyphOptions& options,
                       framework::Promise promise);

// Draws one canvas; the context's user space is the canvas's pixels when it starts. False when the
// glyph image turns out to have no pixels.
bool drawBadgedGlyph(graphics::DrawingContext& context, const BadgedGlyphOptions& options, const ui::Image* image);

}  // namespace tabbar
