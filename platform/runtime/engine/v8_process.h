#pragma once

// V8's process-wide state: the platform (worker threads for the compiler and the collector) and
// the engine's one-time initialisation. V8 cannot be initialised again once disposed, so the
// first engine sets it up and it stays for the life of the process. Safe from any thread.

#include <v8-platform.h>

namespace engine {

// Initialises V8 on first use and returns its platform.
v8::Platform& v8Platform();

}  // namespace engine
