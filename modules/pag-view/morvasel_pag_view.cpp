/*
 * Implements the PAG view. The constructor sets its looks, and didCreate adds what needs shared
 * ownership: the player listener, the pinning constraints and two application observers. loadPath
 * clears the player, starts an asynchronous load and tags it with a generation number; finishLoad
 * drops any result whose generation is no longer current. updatePlayback alone chooses play or
 * pause from the four flags, and each prop, window or application change calls it. tearDown undoes
 * didCreate and bumps the generation so that pending loads are ignored.
 */
#include "modules/pag-view/morvasel_pag_view.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "platform/dispatch/main_queue.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/url.h"
#include "platform/pag/file_loader.h"
#include "platform/ui/application_notifications.h"
#include "platform/ui/layout_constraint.h"

namespace pagview {
namespace {

// PAG durations are in microseconds: 1,500,000 gives 1500 ms, and 1,234 gives 1.234 ms.
constexpr double kMicrosecondsPerMillisecond = 1000.0;

// A file URL gives its decoded path; any other text (no URL, another scheme, a plain path) stays as it is.
std::string resolvePath(const std::string& text) {
  const std::optional<foundation::Url> url = foundation::Url::parse(text);
  if (url && url->isFileURL()) return url->path();
  return text;
}

}  // namespace

// Creation steps that need no shared ownership; didCreate does the rest, in order.
MorvaselPagView::MorvaselPagView(framework::ViewCreationKey, framework::ViewContext context)
    : framework::NativeView(std::move(context)) {
  setBackgroundColor(ui::Color::clear());
  setOpaque(false);
  setClipsToBounds(true);

  // Turned off so that the edge constraints added in didCreate alone decide the player's size.
  pagView->setTranslatesAutoresizingMaskIntoConstraints(false);
  pagView->setBackgroundColor(ui::Color::clear());
  pagView->setOpaque(false);
}

std::weak_ptr<MorvaselPagView> MorvaselPagView::weakSelf() {
  return std::static_pointer_cast<MorvaselPagView>(shared_from_this());
}

void MorvaselPagView::didCreate() {
  pagView->addListener(std::static_pointer_cast<MorvaselPagView>(shared_from_this()));

  addSubview(pagView);
  ui::LayoutConstraint::activate({
      ui::LayoutAnchor::top(*pagView).constraintEqualToAnchor(ui::LayoutAnchor::top(*this)),
      ui::LayoutAnchor::bottom(*pagView).constraintEqualToAnchor(ui::LayoutAnchor::bottom(*this)),
      ui::LayoutAnchor::leading(*pagView).constraintEqualToAnchor(ui::LayoutAnchor::leading(*this)),
      ui::LayoutAnchor::trailing(*pagView).constraintEqualToAnchor(ui::LayoutAnchor::trailing(*this)),
  });

  auto& center = foundation::NotificationCenter::defaultCenter();
  // Both observers use this view as their target, so the single removeObserverTarget call in
  // tearDown drops both. The weak capture means a notification that arrives after the view is gone
  // does nothing.
  center.addObserverTarget(this, ui::kApplicationDidEnterBackgroundNotification, nullptr,
                           [weak = weakSelf()](const foundation::Notification&) {
                             if (auto self = weak.lock()) self->onAppDidEnterBackground();
                           });
  center.addObserverTarget(this, ui::kApplicationDidBecomeActiveNotification, nullptr,
                           [weak = weakSelf()](const foundation::Notification&) {
                             if (auto self = weak.lock()) self->onAppDidBecomeActive();
                           });
}

void MorvaselPagView::tearDown() {
  // Any load still in flight now fails the generation check in finishLoad.
  ++loadGeneration;
  foundation::NotificationCenter::defaultCenter().removeObserverTarget(this);
  // Stop, listener removal, clearing and cache release happen in this order, which the teardown
  // test checks.
  pagView->stop();
  pagView->removeListener(this);
  pagView->setComposition(nullptr);
  pagView->freeCache();
  hasComposition = false;
}

void MorvaselPagView::loadPath(const std::string& path) {
  // Path A gets generation 1, and path B, set before A finishes, gets 2. A's result then compares
  // 1 with 2 and is dropped.
  const std::int64_t generation = ++loadGeneration;
  const std::string resolved = resolvePath(path);

  // Whatever was shown goes now, not when the next file arrives.
  pagView->stop();
  pagView->setComposition(nullptr);
  hasComposition = false;

  if (resolved.empty()) {
    onError(framework::Record{{kMessageKey, kEmptyPathMessage}});
    return;
  }
  // The callback runs on the loader's thread and only forwards its result to the main queue. It
  // carries the prop's original text, so error messages quote that text rather than the resolved
  // path.
  pag::loadFileAsync(resolved, [weak = weakSelf(), generation, path](std::shared_ptr<pag::File> file) {
    dispatch::MainQueue::main().async([weak, generation, file = std::move(file), path]() mutable {
      if (auto self = weak.lock()) self->finishLoad(generation, std::move(file), path);
    });
  });
}

void MorvaselPagView::finishLoad(std::int64_t generation, std::shared_ptr<pag::File> file, const std::string& path) {
  if (generation != loadGeneration) return;
  // A failed load leaves the player cleared and skips updatePlayback, so no play or pause is sent.
  if (!file) {
    onError(framework::Record{{kMessageKey, std::string(kLoadFailedMessagePrefix) + path}});
    return;
  }
  // Built before the file is moved into the player, because the pointer is empty after the move.
  const framework::Record payload{
      {kWidthKey, file->width()},
      {kHeightKey, file->height()},
      {kDurationMsKey, static_cast<double>(file->duration()) / kMicrosecondsPerMillisecond},
      {kFrameRateKey, file->frameRate()},
  };
  pagView->setComposition(std::move(file));
  hasComposition = true;
  onLoad(payload);
  // Runs after onLoad, so a loaded file that cannot play yet still gets an explicit pause.
  updatePlayback();
}

void MorvaselPagView::setPlaying(bool playing) {
  wantsToPlay = playing;
  updatePlayback();
}

// Counts above the player's int32 range play as many times as it can count.
void MorvaselPagView::setRepeatCount(std::int64_t count) {
  constexpr std::int64_t kMaximum = std::numeric_limits<std::int32_t>::max();
  // -5 becomes 0, and 2147483648 becomes 2147483647; the clamp happens before the narrowing cast.
  pagView->setRepeatCount(static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, kMaximum)));
}

void MorvaselPagView::applyScaleMode(const std::string& mode) {
  // Only the exact, case-sensitive words match; "Zoom", " zoom", "fit" or empty text all fall back
  // to letterbox.
  int value = pag::kScaleModeLetterBox;
  if (mode == kZoomScaleMode) {
    value = pag::kScaleModeZoom;
  } else if (mode == kStretchScaleMode) {
    value = pag::kScaleModeStretch;
  }
  pagView->setScaleMode(value);
}

// Sends play or pause on every evaluation, whatever the player is doing already.
void MorvaselPagView::updatePlayback() {
  // A null window() means the view is not in a window.
  if (wantsToPlay && isAppActive && window() && hasComposition) {
    pagView->play();
  } else {
    pagView->pause();
  }
}

void MorvaselPagView::onAppDidEnterBackground() {
  isAppActive = false;
  updatePlayback();
}

void MorvaselPagView::onAppDidBecomeActive() {
  isAppActive = true;
  updatePlayback();
}

void MorvaselPagView::didMoveToWindow() {
  framework::NativeView::didMoveToWindow();
  updatePlayback();
}

void MorvaselPagView::animationDidEnd(pag::PlayerView&) { onAnimationEnd(framework::Record{}); }

}  // namespace pagview
