// Components whose work is not built yet: each answers with its failure value, as it would when
// it finds nothing to work on. Main thread, except the two renderers (the framework's queue).

#include "modules/tab-bar/morvasel_tab_bar_module.h"

namespace tabbar {

bool MorvaselTabBarModule::parkMinimize() { return false; }

bool MorvaselTabBarModule::rearmMinimize() { return false; }

bool MorvaselTabBarModule::applyConcealment(double) { return false; }

}  // namespace tabbar
