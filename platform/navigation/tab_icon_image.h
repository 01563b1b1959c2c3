#pragma once

// The image a tab shows for its icon file. Main thread.

#include <memory>
#include <string>

#include "platform/ui/image.h"

namespace navigation {

// The icon decoded from the file at `path`, shown at the main screen's scale (as the library's
// asset loading delivers icons drawn for the screen: a 75 × 75-pixel file is 25 × 25 points at
// scale 3), in the file's orientation; nullptr when the file does not decode.
std::shared_ptr<const ui::Image> tabIconImage(const std::string& path);

}  // namespace navigation
