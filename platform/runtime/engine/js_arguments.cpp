// V8 arguments as the framework's argument source; JS thread.

#include "platform/runtime/engine/js_arguments.h"

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-primitive.h>

#include "platform/native-modules/conversion.h"
#include "platform/runtime/engine/js_value.h"

namespace engine {

void utf8Into(v8::Isolate* isolate, v8::Local<v8::String> text, std::string& out) {
  const int length = text->Utf8Length(isolate);
  out.resize(static_cast<std::size_t>(length));
  if (length > 0) {
    text->WriteUtf8(isolate, out.data(), length, nullptr,
                    v8::String::NO_NULL_TERMINATION | v8::String::REPLACE_INVALID_UTF8);
  }
}

// The read methods never coerce: when the kind differs they return false and leave out untouched,
// so "1" is not read as a number. An index past the end reads as undefined, as V8 does for
// FunctionCallbackInfo.
bool JsArguments::readBool(std::size_t index, bool& out) const {
  const v8::Local<v8::Value> value = at(index);
  if (!value->IsBoolean()) return false;
  out = value->IsTrue();
  return true;
}

bool JsArguments::readNumber(std::size_t index, double& out) const {
  const v8::Local<v8::Value> value = at(index);
  if (!value->IsNumber()) return false;
  out = value.As<v8::Number>()->Value();
  return true;
}

bool JsArguments::readString(std::size_t index, std::string& out) const {
  const v8::Local<v8::Value> value = at(index);
  if (!value->IsString()) return false;
  utf8Into(info_.GetIsolate(), value.As<v8::String>(), out);
  return true;
}

bool JsArguments::isNullish(std::size_t index) const { return at(index)->IsNullOrUndefined(); }

// The converted value is moved into the caller's scratch, and the returned pointer points there.
// raised_ is mutable because this method is const, and the caller checks it through raised().
const framework::Value* JsArguments::valueAt(std::size_t index, framework::Value& scratch) const {
  auto value = fromJs(info_.GetIsolate()->GetCurrentContext(), at(index));
  if (!value) {
    raised_ = true;
    return nullptr;
  }
  scratch = std::move(*value);
  return &scratch;
}

// Only numbers are described by their value, through the framework's own wording. Other kinds are
// described by name alone. The function and array checks come before the final "object", since
// both kinds are also objects.
std::string JsArguments::describe(std::size_t index) const {
  const v8::Local<v8::Value> value = at(index);
  if (value->IsNumber()) return framework::describeForError(framework::Value(value.As<v8::Number>()->Value()));
  if (value->IsString()) return "string";
  if (value->IsBoolean()) return "boolean";
  if (value->IsUndefined()) return "undefined";
  if (value->IsNull()) return "null";
  if (value->IsFunction()) return "function";
  if (value->IsSymbol()) return "symbol";
  if (value->IsBigInt()) return "bigint";
  if (value->IsArray()) return "array";
  return "object";
}

}  // namespace engine
