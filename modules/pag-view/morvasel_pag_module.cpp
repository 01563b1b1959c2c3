/*
 * Declares the MorvaselPag module: its name and one view, MorvaselPagView, with three events and
 * four props in a fixed order that the tests check.
 */
#include "modules/pag-view/morvasel_pag_module.h"

#include <cstdint>
#include <string>

#include "modules/pag-view/morvasel_pag_view.h"
#include "platform/native-modules/definition.h"

namespace pagview {

framework::Definition MorvaselPagModule::definition() {
  return framework::DefinitionBuilder()
      .name(kModuleName)
      .view<MorvaselPagView>([](framework::ViewBuilder<MorvaselPagView>& view) {
        view.events({MorvaselPagView::kLoadEvent, MorvaselPagView::kErrorEvent, MorvaselPagView::kAnimationEndEvent});
        // Each prop lambda only forwards the typed value; resolving, clamping and mode matching
        // happen in the view.
        view.prop(kPathProp, [](MorvaselPagView& v, std::string path) { v.loadPath(path); });
        view.prop(kPlayingProp, [](MorvaselPagView& v, bool playing) { v.setPlaying(playing); });
        view.prop(kRepeatCountProp, [](MorvaselPagView& v, std::int64_t count) { v.setRepeatCount(count); });
        view.prop(kScaleModeProp, [](MorvaselPagView& v, std::string mode) { v.applyScaleMode(mode); });
      })
      .build();
}

}  // namespace pagview
