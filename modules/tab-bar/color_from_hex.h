#pragma once

// Colours from the JS side's colour texts: six hexadecimal digits with an optional leading "#";
// any other text is pure red. The alpha is always the caller's. Pure; any thread.

#include <string_view>

#include "platform/ui/geometry.h"

namespace tabbar {

ui::Color colorFromHex(std::string_view text, double alpha);

}  // namespace tabbar
