// cutCircleAvatar and its render step. The request lives in the load's completion until its
// promise is resolved; nothing else is kept.

#include "modules/tab-bar/circle_avatar.h"

#include "modules/tab-bar/image_loading.h"
#include "modules/tab-bar/morvasel_tab_bar_module.h"
#include "modules/tab-bar/render_limits.h"
#include "platform/foundation/data_write.h"
#include "platform/foundation/url.h"
#include "platform/graphics/image_renderer.h"

namespace tabbar {

void MorvaselTabBarModule::cutCircleAvatar(const std::string& uri, std::int64_t side, const std::string& outputUrl,
                                           framework::Promise promise) {
  // The image is loaded before the side and the output are looked at.
  auto held = std::make_shared<framework::Promise>(std::move(promise));
  loadImage(uri, [side, outputUrl, held](std::shared_ptr<ui::Image> image) {
    renderCircleAvatar(image, side, outputUrl, std::move(*held));
  });
}

void renderCircleAvatar(const std::shared_ptr<ui::Image>& image, std::int64_t size, const std::string& outputPath,
                        framework::Promise promise) {
  if (!image || size < 1 || size > kMaxRenderSide) {
    promise.resolve(false);
    return;
  }
  const std::optional<foundation::Url> output = foundation::Url::parse(outputPath);
  if (!output) {
    promise.resolve(false);
    return;
  }
  const double side = static_cast<double>(size);
  const graphics::ImageRenderer renderer({side, side}, {.scale = 1, .opaque = false});
  const ui::Rect square = ui::makeRect(0, 0, side, side);
  bool drawn = false;
  const auto png = renderer.pngData([&](graphics::DrawingContext& context) {
    context.addClip(graphics::BezierPath::ovalInRect(square));
    // Each axis is scaled by itself: the aspect ratio is not kept and nothing is cropped first.
    drawn = context.drawImage(*image, square);
  });
  // An image whose data fails to decode only when drawn is no image either.
  if (!png || !drawn) {
    promise.resolve(false);
    return;
  }
  promise.resolve(!foundation::writeData(*png, *output, foundation::WritingOptions::Atomic).has_value());
}

}  // namespace tabbar
