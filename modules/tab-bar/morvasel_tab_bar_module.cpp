// The module's creation, its definition and the hand-over of every entry point to the main
// thread. Definition closures hold the module strongly; work the module schedules for itself holds
// it weakly (see the other files of the module).

#include "modules/tab-bar/morvasel_tab_bar_module.h"

#include "platform/native-modules/definition.h"

namespace tabbar {

MorvaselTabBarModule::MorvaselTabBarModule(std::weak_ptr<framework::ModuleContext> context)
    : Module(std::move(context)) {}

// Releases what the module holds and removes nothing: a probe stays in its tab bar, inert.
MorvaselTabBarModule::~MorvaselTabBarModule() = default;

void MorvaselTabBarModule::runOnMainAsync(std::function<void()> body) {
  dispatch::MainQueue::main().async(std::move(body));
}

std::weak_ptr<MorvaselTabBarModule> MorvaselTabBarModule::weakSelf() {
  return std::static_pointer_cast<MorvaselTabBarModule>(shared_from_this());
}

framework::Definition MorvaselTabBarModule::definition() {
  auto self = std::static_pointer_cast<MorvaselTabBarModule>(shared_from_this());
  using Self = MorvaselTabBarModule;
  return framework::DefinitionBuilder()
      .name(kModuleName)
      .events({kMinimizedChangeEvent})
      .onStartObserving([self] { runOnMainAsync([self] { self->attachProbe(); }); })
      .onStopObserving([self] { runOnMainAsync([self] { self->detachProbe(); }); })
      .function("isMinimized", [self] { return self->runOnMainSync([](Self& module) { return module.isMinimized(); }); })
      .function("fadeInOverlay",
                [self](std::string uri, double size, double durationMs) {
                  return self->runOnMainSync(
                      [&](Self& module) { return module.fadeInOverlay(uri, size, durationMs); });
                })
      .function("rearmMinimize",
                [self] { return self->runOnMainSync([](Self& module) { return module.rearmMinimize(); }); })
      .function("parkMinimize",
                [self] { return self->runOnMainSync([](Self& module) { return module.parkMinimize(); }); })
      .function("setConcealed",
                [self](bool hide, double durationMs) {
                  return self->runOnMainSync([&](Self& module) { return module.setConcealed(hide, durationMs); });
                })
      .asyncFunction("cutCircleAvatar",
                     [](std::string uri, std::int64_t side, std::string outputUrl, framework::Promise promise) {
                       cutCircleAvatar(uri, side, outputUrl, std::move(promise));
                     })
      .asyncFunction("composeBadgedGlyph",
                     [](BadgedGlyphOptions options, framework::Promise promise) {
                       composeBadgedGlyph(options, std::move(promise));
                     })
      .build();
}

}  // namespace tabbar
