#pragma once

// The native view of "MorvaselPag": one PAG player view pinned to its edges. It loads the file its
// "path" prop names asynchronously, plays while four conditions hold ("playing" true, the
// application not in the background, the view in a window, a file loaded), and reports "onLoad",
// "onError" and "onAnimationEnd".
//
// Threads: props, didMoveToWindow, the application notifications, load results and tearDown run on
// the main thread and alone touch the fields. A load's completion runs on the loader's thread and
// only hands its result to the main queue; the animation-end callback only uses a dispatcher.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/native-modules/native_view.h"
#include "platform/pag/pag_file.h"
#include "platform/pag/player_listener.h"
#include "platform/pag/player_view.h"

namespace pagview {

class MorvaselPagView : public framework::NativeView, public pag::PlayerListener {
 public:
  static constexpr const char* kLoadEvent = "onLoad";
  static constexpr const char* kErrorEvent = "onError";
  static constexpr const char* kAnimationEndEvent = "onAnimationEnd";
  static constexpr const char* kWidthKey = "width";
  static constexpr const char* kHeightKey = "height";
  static constexpr const char* kDurationMsKey = "durationMs";
  static constexpr const char* kFrameRateKey = "frameRate";
  static constexpr const char* kMessageKey = "message";
  static constexpr const char* kEmptyPathMessage = "PAG path is empty";
  static constexpr const char* kLoadFailedMessagePrefix = "Unable to load PAG file at ";
  static constexpr const char* kZoomScaleMode = "zoom";
  static constexpr const char* kStretchScaleMode = "stretch";

  // Made by the framework's view creation only (framework::makeNativeView), which runs didCreate()
  // right after: the creation steps that need the view's shared ownership happen there.
  MorvaselPagView(framework::ViewCreationKey key, framework::ViewContext context);
  void didCreate() override;
  void tearDown() override;

  // Prop handlers.
  void loadPath(const std::string& path);
  void setPlaying(bool playing);
  void setRepeatCount(std::int64_t count);
  void applyScaleMode(const std::string& mode);

  void didMoveToWindow() override;
  void animationDidEnd(pag::PlayerView& view) override;

 private:
  void updatePlayback();
  void finishLoad(std::int64_t generation, std::shared_ptr<pag::File> file, const std::string& path);
  void onAppDidEnterBackground();
  void onAppDidBecomeActive();
  std::weak_ptr<MorvaselPagView> weakSelf();

  const framework::EventDispatcher onLoad{kLoadEvent};
  const framework::EventDispatcher onError{kErrorEvent};
  const framework::EventDispatcher onAnimationEnd{kAnimationEndEvent};
  const std::shared_ptr<pag::PlayerView> pagView = std::make_shared<pag::PlayerView>();
  // Path changes and teardowns so far; a load applies its result only while this is unchanged.
  std::int64_t loadGeneration = 0;
  bool wantsToPlay = true;
  // False from entering the background until the application next becomes active.
  bool isAppActive = true;
  bool hasComposition = false;
};

}  // namespace pagview
