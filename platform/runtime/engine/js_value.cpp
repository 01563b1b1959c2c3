/*
 * Converts values between V8 and the framework's Value type in both directions. fromJs opens a
 * handle scope and runs a FromJs walker. The walker maps primitives directly and recurses into
 * arrays and plain objects. It keeps the chain of objects currently being converted, so it can
 * refuse cycles and over-deep nesting with a TypeError. The toJs overloads build fresh V8 values
 * from a Value or Record recursively, each inside an escapable handle scope so only the result
 * survives.
 */
#include "platform/runtime/engine/js_value.h"

#include <string>
#include <vector>

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-isolate.h>
#include <v8-primitive.h>

#include "platform/native-modules/promise.h"

namespace engine {
namespace {

v8::Local<v8::String> jsString(v8::Isolate* isolate, const std::string& text) {
  // ToLocalChecked treats a failed string allocation as fatal rather than returning an empty
  // handle.
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal, static_cast<int>(text.size()))
      .ToLocalChecked();
}

std::string utf8(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  // Utf8Value has a null buffer when the conversion to a string throws; that case becomes an empty
  // string. Passing the length keeps embedded NUL bytes.
  return *text ? std::string(*text, text.length()) : std::string();
}

// One converter per fromJs call. open_ holds only the objects on the current recursion path, so a
// shared but acyclic object (the same object under two keys) is converted twice, while an object
// that reaches itself is refused.
class FromJs {
 public:
  explicit FromJs(v8::Local<v8::Context> context) : context_(context), isolate_(context->GetIsolate()) {}

  std::optional<framework::Value> convert(v8::Local<v8::Value> value, const std::string& path) {
    // undefined and null stay distinct: a default-constructed Value versus Value::null().
    if (value->IsUndefined()) return framework::Value();
    if (value->IsNull()) return framework::Value::null();
    if (value->IsBoolean()) return framework::Value(value->IsTrue());
    // Every JS number, integral or not, becomes a double.
    if (value->IsNumber()) return framework::Value(value.As<v8::Number>()->Value());
    if (value->IsString()) return framework::Value(utf8(isolate_, value));
    if (value->IsFunction()) return refuse(path, "a function");
    if (value->IsSymbol()) return refuse(path, "a symbol");
    if (value->IsBigInt()) return refuse(path, "a bigint");
    // Any remaining non-object kind is refused too, so the object casts below are valid.
    if (!value->IsObject()) return refuse(path, "a value of this kind");
    v8::Local<v8::Object> object = value.As<v8::Object>();
    for (const auto& open : open_) {
      // StrictEquals compares objects by identity; the scan is bounded by the depth limit.
      if (open->StrictEquals(object)) return refuse(path, "a cycle");
    }
    // With 200 objects already open, the next nested object is refused, so at most
    // kMaxJsValueDepth levels convert.
    if (static_cast<int>(open_.size()) >= kMaxJsValueDepth) return refuse(path, "nesting too deep");
    open_.push_back(object);
    std::optional<framework::Value> result = value->IsArray() ? array(value.As<v8::Array>(), path) : record(object, path);
    // Popped whether the conversion succeeded or failed, so open_ always mirrors the current path.
    open_.pop_back();
    return result;
  }

 private:
  std::optional<framework::Value> array(v8::Local<v8::Array> array, const std::string& path) {
    framework::Array items;
    // Length is read once, so a getter that grows or shrinks the array does not change how many
    // indices are visited.
    const uint32_t length = array->Length();
    items.reserve(length);
    for (uint32_t i = 0; i < length; ++i) {
      v8::Local<v8::Value> element;
      // An empty result means a getter or proxy threw; its exception stays pending and no second
      // error is raised.
      if (!array->Get(context_, i).ToLocal(&element)) return std::nullopt;
      // Paths build up as accessors, e.g. items[2].name, for the refusal message.
      auto item = convert(element, path + "[" + std::to_string(i) + "]");
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
    }
    return framework::Value(std::move(items));
  }

  std::optional<framework::Value> record(v8::Local<v8::Object> object, const std::string& path) {
    v8::Local<v8::Array> keys;
    // Only own enumerable string keys, with index keys converted to strings; symbol keys and
    // inherited properties are dropped.
    if (!object
             ->GetOwnPropertyNames(context_, static_cast<v8::PropertyFilter>(v8::ONLY_ENUMERABLE | v8::SKIP_SYMBOLS),
                                   v8::KeyConversionMode::kConvertToString)
             .ToLocal(&keys)) {
      return std::nullopt;
    }
    framework::Record fields;
    for (uint32_t i = 0; i < keys->Length(); ++i) {
      v8::Local<v8::Value> key;
      v8::Local<v8::Value> field;
      if (!keys->Get(context_, i).ToLocal(&key) || !object->Get(context_, key).ToLocal(&field)) return std::nullopt;
      std::string name = utf8(isolate_, key);
      // A top-level key has no leading dot: path "" and key "a" give "a", then "a.b".
      auto converted = convert(field, path.empty() ? name : path + "." + name);
      if (!converted) return std::nullopt;
      fields.set(std::move(name), std::move(*converted));
    }
    return framework::Value(std::move(fields));
  }

  // A TypeError with the framework's code for arguments that do not fit.
  std::optional<framework::Value> refuse(const std::string& path, const std::string& what) {
    v8::Local<v8::Value> error = v8::Exception::TypeError(
        jsString(isolate_, "cannot pass " + what + " to native code" + (path.empty() ? "" : " (at " + path + ")")));
    error.As<v8::Object>()
        ->Set(context_, jsString(isolate_, "code"), jsString(isolate_, framework::kErrorArgumentType))
        .Check();
    // The exception is left pending for fromJs's caller; nullopt tells every level above to stop.
    isolate_->ThrowException(error);
    return std::nullopt;
  }

  v8::Local<v8::Context> context_;
  v8::Isolate* isolate_;
  std::vector<v8::Local<v8::Object>> open_;  // the objects being converted, outermost first
};

}  // namespace

v8::Local<v8::Object> toJs(v8::Local<v8::Context> context, const framework::Record& record) {
  v8::Isolate* isolate = context->GetIsolate();
  // The escapable scope frees the temporary key and value handles, keeping only the finished
  // object.
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  for (const auto& [key, value] : record) {
    // CreateDataProperty defines own properties directly, so setters on Object.prototype are not
    // invoked.
    object->CreateDataProperty(context, jsString(isolate, key), toJs(context, value)).Check();
  }
  return scope.Escape(object);
}

v8::Local<v8::Value> toJs(v8::Local<v8::Context> context, const framework::Value& value) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope scope(isolate);
  const auto& storage = value.storage();
  v8::Local<v8::Value> result;
  if (std::holds_alternative<framework::Undefined>(storage)) {
    result = v8::Undefined(isolate);
  } else if (std::holds_alternative<framework::Null>(storage)) {
    result = v8::Null(isolate);
  } else if (const bool* flag = std::get_if<bool>(&storage)) {
    result = v8::Boolean::New(isolate, *flag);
  } else if (const double* number = std::get_if<double>(&storage)) {
    result = v8::Number::New(isolate, *number);
  } else if (const std::string* text = std::get_if<std::string>(&storage)) {
    result = jsString(isolate, *text);
  } else if (const framework::Array* items = std::get_if<framework::Array>(&storage)) {
    v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(items->size()));
    for (std::size_t i = 0; i < items->size(); ++i) {
      array->Set(context, static_cast<uint32_t>(i), toJs(context, (*items)[i])).Check();
    }
    result = array;
  } else {
    result = toJs(context, std::get<framework::Record>(storage));
  }
  return scope.Escape(result);
}

std::optional<framework::Value> fromJs(v8::Local<v8::Context> context, v8::Local<v8::Value> value) {
  // The result is plain C++ data, so this scope frees every handle made during the conversion and
  // nothing needs escaping.
  v8::HandleScope scope(context->GetIsolate());
  return FromJs(context).convert(value, "");
}

}  // namespace engine
