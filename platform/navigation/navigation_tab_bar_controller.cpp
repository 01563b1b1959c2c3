// The library's tab bar controller has no code of its own here: it is a tab bar controller that
// the library's name tells apart (its class name comes from its type, platform/base/class_name.h).

#include "platform/navigation/navigation_tab_bar_controller.h"
