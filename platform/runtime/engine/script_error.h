#pragma once

// An exception or a rejection that JS left unhandled, as the engine reports it. Built on the JS
// thread; plain data afterwards.

#include <string>

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-message.h>
#include <v8-value.h>

namespace engine {

struct ScriptError {
  // "Uncaught Error: boom", "Uncaught (in promise) TypeError: ...".
  std::string message;
  // The frames, one "    at ..." line each; where JS gave none, the place it was thrown.
  std::string stack;

  // The message and, on the following lines, the stack.
  std::string text() const { return stack.empty() ? message : message + "\n" + stack; }
};

// Describes a thrown value. `message` (may be empty) is V8's record of where it was thrown.
ScriptError describeException(v8::Local<v8::Context> context, v8::Local<v8::Value> exception,
                              v8::Local<v8::Message> message, const std::string& prefix = "Uncaught ");

}  // namespace engine
