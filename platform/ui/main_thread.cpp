// The main-thread check of the user-interface calls; any thread.

#include "platform/ui/main_thread.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dispatch/main_queue.h"

namespace ui {

// Reports whether the main-thread check was compiled in.
bool mainThreadCheckEnabled() {
#ifdef MORVASEL_MAIN_THREAD_CHECK
  return true;
#else
  return false;
#endif
}

void requireMainThread([[maybe_unused]] const char* call) {
#ifdef MORVASEL_MAIN_THREAD_CHECK
  // The call passes before any main queue exists or when made on its thread; otherwise it prints
  // the call's name and aborts.
  if (!dispatch::MainQueue::exists() || dispatch::MainQueue::isMainThread()) return;
  std::fprintf(stderr, "ui: %s must be used from the main thread only\n", call);
  std::fflush(stderr);
  std::abort();
#endif
}

}  // namespace ui
