// Colour texts read with the platform's hexadecimal scanner. Any thread.

#include "modules/tab-bar/color_from_hex.h"

#include <cstdint>

#include "platform/foundation/scanner.h"

namespace tabbar {
namespace {

constexpr std::size_t kHexColorLength = 6;

}  // namespace

ui::Color colorFromHex(std::string_view text, double alpha) {
  if (text.starts_with('#')) text.remove_prefix(1);
  if (foundation::userPerceivedCharacterCount(text) == kHexColorLength) {
    foundation::Scanner scanner(text);
    std::uint64_t value = 0;
    // Only the start has to be a number: what follows the digits is not looked at.
    if (scanner.scanHexLongLong(&value)) {
      return {static_cast<double>((value >> 16) & 0xff) / 255, static_cast<double>((value >> 8) & 0xff) / 255,
              static_cast<double>(value & 0xff) / 255, alpha};
    }
  }
  return ui::Color::redColor().withAlpha(alpha);
}

}  // namespace tabbar
