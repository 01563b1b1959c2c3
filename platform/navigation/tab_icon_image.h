#pragma once

// The image a tab shows for its icon file. Main thread.

#include <memory>
#include <string>

#include "platform/ui/image.h"

namespace navigation {

// The icon at `path`. There is no image decoder in this platform yet, so every icon is a blank
// image of 25 x 25 points at the main screen's scale, the size of a standard tab icon.
std::shared_ptr<const ui::Image> tabIconImage(const std::string& path);

}  // namespace navigation
