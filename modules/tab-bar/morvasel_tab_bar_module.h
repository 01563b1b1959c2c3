#pragma once

// The "MorvaselTabBar" native module: watches the navigation library's tab bar, reports whether it
// is minimized, and adjusts it for the JS side.
//
// Threads: every field, and every view the module touches, is read and written on the main thread
// only. Synchronous functions arrive on the JS thread and run their bodies on the main thread while
// the JS thread waits; observing handlers arrive on the framework's async queue and queue their
// bodies to the main queue. The asynchronous functions touch no field.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "modules/tab-bar/badged_glyph_options.h"
#include "modules/tab-bar/tab_bar_probe_view.h"
#include "platform/dispatch/main_queue.h"
#include "platform/foundation/observation.h"
#include "platform/native-modules/module.h"
#include "platform/native-modules/promise.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/tab_bar.h"
#include "platform/ui/view_controller.h"

namespace tabbar {

inline constexpr const char* kModuleName = "MorvaselTabBar";
inline constexpr const char* kMinimizedChangeEvent = "onMinimizedChange";
inline constexpr const char* kMinimizedKey = "minimized";

class MorvaselTabBarModule : public framework::Module {
 public:
  explicit MorvaselTabBarModule(std::weak_ptr<framework::ModuleContext> context);
  ~MorvaselTabBarModule() override;

  framework::Definition definition() override;

 private:
  class FadeIn;
  friend class MorvaselTabBarModuleTestPeer;

  // Runs the body with the module on the main thread and returns its result: inline when already
  // there, otherwise the calling thread waits for the main queue.
  template <class Body>
  auto runOnMainSync(Body body) -> std::invoke_result_t<Body&, MorvaselTabBarModule&> {
    if (dispatch::MainQueue::isMainThread()) return body(*this);
    return dispatch::MainQueue::main().sync([this, &body] { return body(*this); });
  }
  // Queues the body on the main queue and returns at once.
  static void runOnMainAsync(std::function<void()> body);

  std::weak_ptr<MorvaselTabBarModule> weakSelf();

  // Probe attachment and minimized state (minimized_state.cpp).
  void attachProbe();
  void detachProbe();
  bool isMinimized();
  bool currentMinimizedState(const ui::TabBar& bar) const;
  void reportMinimized(bool value);
  void wireObservations(const std::shared_ptr<ui::TabBar>& bar);
  void refreshMinimized();
  void evaluateSubviewChange(const ui::View& subview);
  void guardAlpha(ui::TabBar& bar);

  // Minimize-on-scroll, concealment and fade-ins.
  bool parkMinimize();
  bool rearmMinimize();
  bool setConcealed(bool hide, double durationMs);
  bool applyConcealment(double durationMs);
  std::int64_t fadeInOverlay(const std::string& uri, double size, double durationMs);

  // Fade-in overlays (fade_in_overlay.cpp).
  static std::shared_ptr<const ui::Image> loadLocalImage(const std::string& uri);
  std::int64_t startFadeIns(const ui::TabBar& bar, const std::shared_ptr<const ui::Image>& image, double size,
                            double duration);
  void placeOverlay(const std::shared_ptr<ui::ImageView>& covered, const std::shared_ptr<const ui::Image>& image,
                    double duration);
  static std::vector<std::shared_ptr<ui::ImageView>> collectImageViews(const ui::View& view);
  static void finishFadeIn(const std::weak_ptr<MorvaselTabBarModule>& module, const std::weak_ptr<FadeIn>& entry);

  // Image rendering; these run on the framework's queue and touch no field.
  static void cutCircleAvatar(const std::string& uri, std::int64_t side, const std::string& outputUrl,
                              framework::Promise promise);
  static void composeBadgedGlyph(const BadgedGlyphOptions& options, framework::Promise promise);

  std::shared_ptr<TabBarProbeView> probe;
  std::weak_ptr<ui::TabBar> observedBar;
  std::vector<foundation::Observation> observations;
  std::int64_t wiredSubviewCount = 0;
  std::optional<bool> lastReported;
  std::optional<bool> edgeState;
  std::int64_t attachAttempts = 0;
  std::weak_ptr<ui::ViewController> parkedOwner;
  std::weak_ptr<ui::ScrollView> parkedScrollView;
  bool concealed = false;
  bool animatingAlpha = false;
  std::int64_t concealRetries = 0;
  std::vector<std::shared_ptr<FadeIn>> fadeIns;
};

}  // namespace tabbar
