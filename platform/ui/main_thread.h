#pragma once

// The platform's rule that views, windows, controllers and animations are used on the main
// thread. Debug builds (the sanitizer builds among them) check it at each such call and abort with
// the call's name when it is broken; other builds do not check. Where no main queue exists (no
// platform set up) there is no main thread to compare with, and nothing is checked.

namespace ui {

// Whether this build checks the main thread.
bool mainThreadCheckEnabled();

// Aborts, naming `call`, when the check is on and the caller is not on the main thread.
void requireMainThread(const char* call);

}  // namespace ui
