#pragma once

// A native call's arguments read where V8 holds them, for the framework's conversion to the
// declared C++ types: numbers, Booleans and strings go straight into them; other kinds become
// framework values only when a parameter takes one. JS thread, inside the call's callback.

#include <string>

#include <v8-function-callback.h>

#include "platform/native-modules/argument_source.h"

namespace engine {

class JsArguments final : public framework::ArgumentSource {
 public:
  explicit JsArguments(const v8::FunctionCallbackInfo<v8::Value>& info) : info_(info) {}

  std::size_t size() const override { return static_cast<std::size_t>(info_.Length()); }
  bool readBool(std::size_t index, bool& out) const override;
  bool readNumber(std::size_t index, double& out) const override;
  bool readString(std::size_t index, std::string& out) const override;
  bool isNullish(std::size_t index) const override;
  // Through fromJs (js_value.h): what cannot cross raises its TypeError, and the call is abandoned.
  const framework::Value* valueAt(std::size_t index, framework::Value& scratch) const override;
  std::string describe(std::size_t index) const override;

  // An argument was refused with an error raised in JS (now pending).
  bool raised() const { return raised_; }

 private:
  v8::Local<v8::Value> at(std::size_t index) const { return info_[static_cast<int>(index)]; }

  const v8::FunctionCallbackInfo<v8::Value>& info_;
  mutable bool raised_ = false;
};

// A V8 string as UTF-8 into `out`, reusing its storage (a short one needs no allocation).
void utf8Into(v8::Isolate* isolate, v8::Local<v8::String> text, std::string& out);

}  // namespace engine
