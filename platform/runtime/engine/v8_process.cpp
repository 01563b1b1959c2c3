#include "platform/runtime/engine/v8_process.h"

#include <libplatform/libplatform.h>
#include <v8-initialization.h>
#include <v8-version.h>

// The unpacked libnode headers, not the machine's Node headers (another V8), must be the ones in use.
static_assert(V8_MAJOR_VERSION == 10 && V8_MINOR_VERSION == 2, "V8 headers from libnode-dev 18 expected");

namespace engine {

v8::Platform& v8Platform() {
  // Never released: V8 keeps using the platform until the process ends. Its ICU is the system's
  // libicu, which needs no data file.
  static v8::Platform* const platform = [] {
    v8::Platform* made = v8::platform::NewDefaultPlatform().release();
    v8::V8::InitializePlatform(made);
    v8::V8::Initialize();
    return made;
  }();
  return *platform;
}

}  // namespace engine
