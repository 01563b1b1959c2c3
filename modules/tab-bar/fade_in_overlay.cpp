// Tab icon fade-ins: a new icon image laid over every icon of the asked size in the tab bar's
// groups of buttons, faded in, and taken away when the covered icon changes, at its time-out or at
// the next request that reaches the icon search. Main thread only: the body runs there for the JS
// thread, the time-outs are main-queue work items, and image views are set on the main thread.

#include <cmath>

#include "modules/tab-bar/button_elements.h"
#include "modules/tab-bar/morvasel_tab_bar_module.h"
#include "modules/tab-bar/tab_bar_discovery.h"
#include "modules/tab-bar/visibility.h"
#include "platform/foundation/url.h"
#include "platform/graphics/image_decoder.h"
#include "platform/ui/animation.h"
#include "platform/ui/screen.h"

namespace tabbar {

namespace {
// How much longer than the fade an overlay stays at most, in seconds.
constexpr double kFadeInGrace = 1.5;
// An icon matches when each side differs from the asked size by less than this, in points.
constexpr double kSizeTolerance = 0.5;
}  // namespace

// One placed overlay. The module's `fadeIns` is its only owner.
class MorvaselTabBarModule::FadeIn {
 public:
  explicit FadeIn(std::shared_ptr<ui::ImageView> overlay) : overlay(std::move(overlay)) {}

  const std::shared_ptr<ui::ImageView> overlay;
  std::optional<foundation::Observation> observation;
  std::shared_ptr<dispatch::WorkItem> timeout;
};

std::int64_t MorvaselTabBarModule::fadeInOverlay(const std::string& uri, double size, double durationMs) {
  auto controller = findTabBarController();
  if (!controller) return 0;
  auto bar = controller->tabBar();
  if (!bar) return 0;
  if (!bar->window()) return 0;
  if (bar->isHidden()) return 0;
  if (!(bar->alpha() > kVisibleAlphaThreshold)) return 0;
  auto image = loadLocalImage(uri);
  if (!image) return 0;
  return startFadeIns(*bar, image, size, durationMs / 1000);
}

std::shared_ptr<const ui::Image> MorvaselTabBarModule::loadLocalImage(const std::string& uri) {
  auto url = foundation::Url::parse(uri);
  if (!url) return nullptr;
  // The path names a local file whatever the scheme.
  auto decoded = graphics::imageFromFile(url->path());
  if (!decoded) return nullptr;
  auto bitmap = decoded->bitmap();
  if (!bitmap) return nullptr;
  // The file's own scale and orientation are dropped: the screen's scale, upright as stored.
  return std::make_shared<const ui::Image>(std::move(bitmap), ui::Screen::main().scale(), ui::ImageOrientation::Up);
}

std::int64_t MorvaselTabBarModule::startFadeIns(const ui::TabBar& bar, const std::shared_ptr<const ui::Image>& image,
                                                double size, double duration) {
  for (const auto& entry : fadeIns) entry->overlay->removeFromSuperview();
  fadeIns.clear();  // ends their observations; their time-outs stay scheduled and find nothing

  std::int64_t count = 0;
  const auto subviews = bar.subviews();
  for (const auto& group : subviews) {
    if (isProbe(*group) || group->isHidden() || countButtonElements(*group) < 2) continue;
    // Taken before any overlay goes in, so this request's overlays are never candidates.
    for (const auto& icon : collectImageViews(*group)) {
      const auto current = icon->image();
      if (!current) continue;
      const ui::Size iconSize = current->size();
      if (!(std::abs(iconSize.width - size) < kSizeTolerance && std::abs(iconSize.height - size) < kSizeTolerance)) {
        continue;
      }
      placeOverlay(icon, image, duration);
      ++count;
    }
  }
  return count;
}

void MorvaselTabBarModule::placeOverlay(const std::shared_ptr<ui::ImageView>& covered,
                                        const std::shared_ptr<const ui::Image>& image, double duration) {
  auto overlay = std::make_shared<ui::ImageView>(image);
  overlay->setFrame(covered->bounds());
  overlay->setContentMode(covered->contentMode());
  overlay->setAutoresizingMask(ui::kFlexibleWidth | ui::kFlexibleHeight);
  overlay->setUserInteractionEnabled(false);
  overlay->setIsAccessibilityElement(false);
  overlay->setAlpha(0);
  covered->addSubview(overlay);

  auto entry = std::make_shared<FadeIn>(overlay);
  ui::animate(duration, 0, ui::kAnimationCurveEaseOut,
              [weakOverlay = std::weak_ptr<ui::ImageView>(overlay)] {
                if (auto shown = weakOverlay.lock()) shown->setAlpha(1);
              });

  // The image change and the time-out share one capture, which keeps neither module nor entry.
  struct Target {
    std::weak_ptr<MorvaselTabBarModule> module;
    std::weak_ptr<FadeIn> entry;
  };
  auto target = std::make_shared<const Target>(Target{weakSelf(), entry});
  entry->observation = covered->observeImage(foundation::ObservingOptions::None,
                                             [target](const auto&) { finishFadeIn(target->module, target->entry); });
  entry->timeout = dispatch::WorkItem::make([target] { finishFadeIn(target->module, target->entry); });
  dispatch::MainQueue::main().asyncAfter(duration + kFadeInGrace, entry->timeout);
  fadeIns.push_back(std::move(entry));
}

std::vector<std::shared_ptr<ui::ImageView>> MorvaselTabBarModule::collectImageViews(const ui::View& view) {
  std::vector<std::shared_ptr<ui::ImageView>> found;
  for (const auto& child : view.subviews()) {
    if (auto imageView = std::dynamic_pointer_cast<ui::ImageView>(child)) found.push_back(std::move(imageView));
    auto below = collectImageViews(*child);
    found.insert(found.end(), std::make_move_iterator(below.begin()), std::make_move_iterator(below.end()));
  }
  return found;
}

void MorvaselTabBarModule::finishFadeIn(const std::weak_ptr<MorvaselTabBarModule>& weakModule,
                                        const std::weak_ptr<FadeIn>& weakEntry) {
  auto module = weakModule.lock();
  if (!module) return;
  auto entry = weakEntry.lock();
  if (!entry) return;
  entry->observation.reset();
  if (entry->timeout) entry->timeout->cancel();
  entry->overlay->removeFromSuperview();
  std::erase(module->fadeIns, entry);
}

}  // namespace tabbar
