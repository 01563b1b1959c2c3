#include "platform/navigation/tab_icon_image.h"

#include <cmath>

#include "platform/ui/screen.h"

namespace navigation {
namespace {
constexpr double kStandardIconPoints = 25;
}

std::shared_ptr<const ui::Image> tabIconImage(const std::string& /*path*/) {
  const double scale = ui::Screen::main().scale();
  const int pixels = static_cast<int>(std::lround(kStandardIconPoints * scale));
  return std::make_shared<const ui::Image>(std::make_shared<const ui::Bitmap>(ui::Bitmap::transparent(pixels, pixels)),
                                           scale, ui::ImageOrientation::Up);
}

}  // namespace navigation
