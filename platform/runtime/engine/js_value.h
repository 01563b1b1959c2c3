#pragma once

// Values crossing between JS and native code: framework::Value to a V8 value and back. JS thread,
// inside the engine's context.

#include <optional>

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "platform/native-modules/value.h"

namespace engine {

v8::Local<v8::Value> toJs(v8::Local<v8::Context> context, const framework::Value& value);
v8::Local<v8::Object> toJs(v8::Local<v8::Context> context, const framework::Record& record);

// undefined, null, Booleans, numbers and strings as they are; arrays element by element (holes as
// undefined); other objects by their own enumerable string keys. Nothing, with a TypeError thrown
// (its `code` "ERR_ARGUMENT_TYPE", as for any argument that does not fit), for what native code
// cannot take (functions, symbols, big integers, cycles, nesting deeper than kMaxJsValueDepth);
// nothing with its exception pending when a getter or proxy throws.
std::optional<framework::Value> fromJs(v8::Local<v8::Context> context, v8::Local<v8::Value> value);

// Deep enough for any record a module takes, shallow enough to stay far from the JS thread's
// stack limit.
inline constexpr int kMaxJsValueDepth = 200;

}  // namespace engine
