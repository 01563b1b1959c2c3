#include "platform/runtime/engine/script_error.h"

#include <v8-exception.h>
#include <v8-isolate.h>
#include <v8-object.h>
#include <v8-primitive.h>

namespace engine {
namespace {

std::string toUtf8(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, text.length()) : std::string();
}

// The exception as a string without running more than V8's own conversions: a getter or a
// toString that throws must not hide the original error.
std::string describeValue(v8::Local<v8::Context> context, v8::Local<v8::Value> value) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::TryCatch guard(isolate);
  v8::Local<v8::String> text;
  if (value->ToDetailString(context).ToLocal(&text)) return toUtf8(isolate, text);
  return "(an exception that cannot be shown)";
}

std::string stackProperty(v8::Local<v8::Context> context, v8::Local<v8::Value> exception) {
  if (!exception->IsNativeError()) return {};
  v8::Isolate* isolate = context->GetIsolate();
  v8::TryCatch guard(isolate);
  v8::Local<v8::Value> stack;
  if (!exception.As<v8::Object>()->Get(context, v8::String::NewFromUtf8Literal(isolate, "stack")).ToLocal(&stack) ||
      !stack->IsString()) {
    return {};
  }
  return toUtf8(isolate, stack);
}

std::string framesOf(v8::Isolate* isolate, v8::Local<v8::Message> message) {
  std::string frames;
  v8::Local<v8::StackTrace> trace = message->GetStackTrace();
  const int count = trace.IsEmpty() ? 0 : trace->GetFrameCount();
  for (int i = 0; i < count; ++i) {
    v8::Local<v8::StackFrame> frame = trace->GetFrame(isolate, i);
    std::string function = toUtf8(isolate, frame->GetFunctionName());
    std::string place = toUtf8(isolate, frame->GetScriptName()) + ":" + std::to_string(frame->GetLineNumber()) + ":" +
                        std::to_string(frame->GetColumn());
    if (!frames.empty()) frames += "\n";
    frames += function.empty() ? "    at " + place : "    at " + function + " (" + place + ")";
  }
  return frames;
}

std::string placeOf(v8::Local<v8::Context> context, v8::Local<v8::Message> message) {
  v8::Isolate* isolate = context->GetIsolate();
  // Thrown by host code with no script running: there is no place to give.
  if (!message->GetScriptResourceName()->IsString()) return {};
  const int line = message->GetLineNumber(context).FromMaybe(0);
  const int column = message->GetStartColumn(context).FromMaybe(0) + 1;
  return "    at " + toUtf8(isolate, message->GetScriptResourceName()) + ":" + std::to_string(line) + ":" +
         std::to_string(column);
}

}  // namespace

ScriptError describeException(v8::Local<v8::Context> context, v8::Local<v8::Value> exception,
                              v8::Local<v8::Message> message, const std::string& prefix) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope scope(isolate);
  ScriptError error;
  const std::string head = describeValue(context, exception);
  error.message = prefix + head;

  // An Error's own stack starts with its "Name: message" line; the frames follow it.
  std::string stack = stackProperty(context, exception);
  if (stack.compare(0, head.size(), head) == 0) stack.erase(0, head.size());
  if (!stack.empty() && stack.front() == '\n') stack.erase(0, 1);
  error.stack = stack;
  if (error.stack.empty() && !message.IsEmpty()) {
    error.stack = framesOf(isolate, message);
    // A syntax error, or a value thrown outside any function, has no frames: the place will do.
    if (error.stack.empty()) error.stack = placeOf(context, message);
  }
  return error;
}

}  // namespace engine
