#pragma once

// console.log and console.error: their arguments, each shown as a string (objects as JSON, errors
// with their stack), joined by spaces into one line for the engine's stdout or stderr sink.
// JS thread.

#include <string>

#include <v8-context.h>
#include <v8-value.h>

namespace engine {

class JsEngine;

void installConsole(JsEngine& engine, v8::Local<v8::Context> context);

// How console shows one value.
std::string consoleText(v8::Local<v8::Context> context, v8::Local<v8::Value> value);

}  // namespace engine
