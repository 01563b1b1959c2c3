/*
 * Creates the console object in a context and turns JS values into text lines. installConsole
 * builds log and error functions that share the engine pointer as callback data. Each call renders
 * its arguments through consoleText, joins them with single spaces and hands the line to the
 * engine's out or err sink. consoleText keeps strings as they are, shows native errors by their
 * stack and other non-function objects as JSON, and uses V8's detail string for everything else or
 * when JSON fails.
 */
#include "platform/runtime/engine/console.h"

#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-json.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include "platform/runtime/engine/js_engine.h"

namespace engine {
namespace {

std::string toUtf8(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  // A failed conversion leaves the Utf8Value empty and gives an empty string. Passing the length
  // keeps any embedded NUL bytes.
  return *text ? std::string(*text, text.length()) : std::string();
}

enum class Stream { Out, Err };

template <Stream stream>
void print(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The External set up in installConsole carries a raw pointer to the engine, so the engine must
  // outlive the functions it was given to.
  auto& engine = *static_cast<JsEngine*>(info.Data().As<v8::External>()->Value());
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  std::string line;
  for (int i = 0; i < info.Length(); ++i) {
    // For log('a', 1) this builds "a", then " ", then "1", giving "a 1". A call with no arguments
    // hands an empty line to the sink.
    if (i > 0) line += ' ';
    line += consoleText(context, info[i]);
  }
  const OutputSink& sink = stream == Stream::Out ? engine.options().out : engine.options().err;
  sink(line);
}

}  // namespace

std::string consoleText(v8::Local<v8::Context> context, v8::Local<v8::Value> value) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope scope(isolate);
  // Showing a value must not throw into the caller: a throwing toJSON or getter falls back to the
  // value's plain description.
  v8::TryCatch guard(isolate);
  if (value->IsString()) return toUtf8(isolate, value);
  if (value->IsNativeError()) {
    v8::Local<v8::Value> stack;
    // Reading stack may run a getter. When the read fails or the result is no string, the value
    // falls through to its detail string.
    if (value.As<v8::Object>()->Get(context, v8::String::NewFromUtf8Literal(isolate, "stack")).ToLocal(&stack) &&
        stack->IsString()) {
      return toUtf8(isolate, stack);
    }
  } else if (value->IsObject() && !value->IsFunction()) {
    v8::Local<v8::String> json;
    // Stringify fails on a cyclic object or a throwing toJSON. The guard is reset so that the
    // pending exception does not stop ToDetailString, which gives "#<Object>" in those cases.
    if (v8::JSON::Stringify(context, value).ToLocal(&json)) return toUtf8(isolate, json);
    guard.Reset();
  }
  v8::Local<v8::String> text;
  if (value->ToDetailString(context).ToLocal(&text)) return toUtf8(isolate, text);
  // Only reached when even the detail string threw.
  return {};
}

void installConsole(JsEngine& engine, v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // The External does not own the engine.
  v8::Local<v8::External> data = v8::External::New(isolate, &engine);
  v8::Local<v8::Object> console = v8::Object::New(isolate);
  console
      ->Set(context, v8::String::NewFromUtf8Literal(isolate, "log"),
            v8::Function::New(context, &print<Stream::Out>, data).ToLocalChecked())
      .Check();
  console
      ->Set(context, v8::String::NewFromUtf8Literal(isolate, "error"),
            v8::Function::New(context, &print<Stream::Err>, data).ToLocalChecked())
      .Check();
  context->Global()->Set(context, v8::String::NewFromUtf8Literal(isolate, "console"), console).Check();
}

}  // namespace engine
