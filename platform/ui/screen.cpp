/*
 * Gets the main screen from the platform's shared instances.
 */
#include "platform/ui/screen.h"

#include "platform/base/shared_instances.h"

namespace ui {

Screen& Screen::main() { return platform::SharedInstances::get<Screen>(); }

}  // namespace ui
