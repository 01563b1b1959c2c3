/*
 * Decodes the icon file and wraps its bitmap as an image at the main screen's scale, in the file's
 * orientation. It returns nullptr when the file does not decode or yields no bitmap.
 */
#include "platform/navigation/tab_icon_image.h"

#include "platform/graphics/image_decoder.h"
#include "platform/ui/screen.h"

namespace navigation {

std::shared_ptr<const ui::Image> tabIconImage(const std::string& path) {
  auto decoded = graphics::imageFromFile(path);
  if (!decoded) return nullptr;
  auto bitmap = decoded->bitmap();
  if (!bitmap) return nullptr;
  return std::make_shared<const ui::Image>(std::move(bitmap), ui::Screen::main().scale(), decoded->orientation());
}

}  // namespace navigation
