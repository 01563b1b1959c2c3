/*
 * Builds the definition of the module named "NavigationTabs": one view type, NavigationTabsView,
 * with its one event and four props. Each prop's value arrives converted to the C++ parameter type
 * shown (a TabProp list, an integer, a string, a double) and is passed straight to the view setter
 * of the same name.
 */
#include "platform/navigation/navigation_tabs_module.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/native-modules/definition.h"
#include "platform/navigation/navigation_tabs_view.h"

namespace navigation {

framework::Definition NavigationTabsModule::definition() {
  using View = NavigationTabsView;
  return framework::DefinitionBuilder()
      .name(kTabsModuleName)
      .view<View>([](framework::ViewBuilder<View>& view) {
        view.events({kTabBarChangeEvent});
        view.prop(kTabsProp, [](View& v, std::vector<TabProp> tabs) { v.setTabs(tabs); });
        view.prop(kSelectedIndexProp, [](View& v, std::int64_t index) { v.setSelectedIndex(index); });
        view.prop(kMinimizeBehaviorProp, [](View& v, std::string behavior) { v.setMinimizeBehavior(behavior); });
        view.prop(kContentOffsetProp, [](View& v, double y) { v.setContentOffset(y); });
      })
      .build();
}

}  // namespace navigation
