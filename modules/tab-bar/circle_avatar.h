#pragma once

// The circular avatar: an image drawn into a square of a side in pixels, cut to its inscribed
// circle and written atomically as a PNG file.
//
// Threads: runs on the main queue after the image load (rendering, encoding and the write), or
// on the framework's queue when the source text does not parse.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/native-modules/promise.h"
#include "platform/ui/image.h"

namespace tabbar {

// Resolves the promise once: true when the file has been written, false at any failure (no
// image, a side below 1 or above kMaxRenderSide, an output text that does not parse, a failed
// write), which leaves any file at the output as it was.
void renderCircleAvatar(const std::shared_ptr<ui::Image>& image, std::int64_t size, const std::string& outputPath,
                        framework::Promise promise);

}  // namespace tabbar
