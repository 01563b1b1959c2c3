#pragma once

// Conversion between JS values and the C++ types that module functions, view props and results
// declare. Pure functions: they run on whichever thread calls them (the JS thread for arguments,
// the main thread for props, any thread for results).
//
// Declared types: bool, double, float, the integer types (int64 above all), std::string, Record,
// Array, Value, std::optional<T> (null or undefined), std::vector<T>, and record structs that list
// their fields with a static fields() function:
//
//   struct BadgedGlyphOptions {
//     std::string glyphUri;
//     double canvasPt = 24;
//     static auto fields() {
//       return framework::fields(framework::field("glyphUri", &BadgedGlyphOptions::glyphUri),
//                                framework::field("canvasPt", &BadgedGlyphOptions::canvasPt));
//     }
//   };

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/native-modules/value.h"

namespace framework {

class Promise;

// What a declared type is, for tests that inspect a definition and for error texts.
enum class TypeKind { Void, Value, Bool, Int32, Int64, Integer, Float, Double, String, Record, Array, Optional, Promise };

struct TypeInfo {
  TypeKind kind = TypeKind::Value;
  // The name that conversion errors use: "boolean", "number", "integer", "string", "object",
  // "array", "any", "promise", "undefined", "string or null", ...
  std::string jsName;
  // Optional: the wrapped type; Array of a declared element type: that type.
  std::vector<TypeInfo> elements;
  bool operator==(const TypeInfo&) const = default;
};

// Why a value did not convert. `path` locates the failure inside the value: empty for the value
// itself, "glyphUri" for a record field, "[2]" for an array element, "items[2].uri" nested.
struct ConversionFailure {
  std::string path;
  std::string expected;
  std::string got;
};

// Describes a value that failed a conversion: its kind, and for numbers the number itself
// ("number 1.5"), so that a non-integer or an out-of-range integer is plain to see.
std::string describeForError(const Value& value);

template <class T, class Enable = void>
struct Converter;  // a type without a converter cannot be declared

namespace detail {
inline bool fail(ConversionFailure& failure, const std::string& expected, const Value& got) {
  failure.path.clear();
  failure.expected = expected;
  failure.got = describeForError(got);
  return false;
}
// Rounded to the nearest float, as Math.fround does: a double beyond the float range becomes an
// infinity (a plain cast of it is undefined behaviour). The bound is FLT_MAX plus half its last
// place, from which rounding goes up.
inline float narrowToFloat(double number) {
  constexpr double kRoundsToInfinity = 0x1.ffffffp127;
  if (number >= kRoundsToInfinity) return std::numeric_limits<float>::infinity();
  if (number <= -kRoundsToInfinity) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(number);
}
// A whole number within T's range, or false (1.5, NaN, infinity, 2^63 for int64), never rounded
// or clamped.
template <class T>
bool integerFromNumber(double number, T& out) {
  if (!std::isfinite(number) || std::trunc(number) != number) return false;
  // The exclusive upper bound 2^(digits) is exact as a double, unlike max() for 64-bit types.
  constexpr double upper = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
  const double lower = static_cast<double>(std::numeric_limits<T>::min());
  if (number < lower || number >= upper) return false;
  out = static_cast<T>(number);
  return true;
}
inline void prefixPath(ConversionFailure& failure, const std::string& prefix) {
  if (failure.path.empty()) {
    failure.path = prefix;
  } else if (failure.path.front() == '[') {
    failure.path = prefix + failure.path;
  } else {
    failure.path = prefix + "." + failure.path;
  }
}
}  // namespace detail

template <>
struct Converter<Value> {
  static TypeInfo type() { return {TypeKind::Value, "any", {}}; }
  static bool fromJs(const Value& value, Value& out, ConversionFailure&) {
    out = value;
    return true;
  }
  static Value toJs(const Value& value) { return value; }
};

template <>
struct Converter<bool> {
  static TypeInfo type() { return {TypeKind::Bool, "boolean", {}}; }
  static bool fromJs(const Value& value, bool& out, ConversionFailure& failure) {
    if (!value.isBool()) return detail::fail(failure, "boolean", value);
    out = value.asBool();
    return true;
  }
  static Value toJs(bool value) { return Value(value); }
};

template <>
struct Converter<double> {
  static TypeInfo type() { return {TypeKind::Double, "number", {}}; }
  static bool fromJs(const Value& value, double& out, ConversionFailure& failure) {
    if (!value.isNumber()) return detail::fail(failure, "number", value);
    out = value.asNumber();
    return true;
  }
  static Value toJs(double value) { return Value(value); }
};

template <>
struct Converter<float> {
  static TypeInfo type() { return {TypeKind::Float, "number", {}}; }
  static bool fromJs(const Value& value, float& out, ConversionFailure& failure) {
    if (!value.isNumber()) return detail::fail(failure, "number", value);
    out = detail::narrowToFloat(value.asNumber());
    return true;
  }
  // Widened exactly: 0.9f reaches JS as the double nearest to the float, not as 0.9.
  static Value toJs(float value) { return Value(static_cast<double>(value)); }
};

// Integers: a number that is a whole number within the type's range; anything else (1.5, NaN,
// infinity, 2^63 for int64) is a conversion error, never a rounded or clamped value.
template <class T>
struct Converter<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static TypeInfo type() {
    if constexpr (std::is_same_v<T, std::int64_t>) return {TypeKind::Int64, "integer", {}};
    if constexpr (std::is_same_v<T, std::int32_t>) return {TypeKind::Int32, "integer", {}};
    return {TypeKind::Integer, "integer", {}};
  }
  static bool fromJs(const Value& value, T& out, ConversionFailure& failure) {
    if (!value.isNumber() || !detail::integerFromNumber(value.asNumber(), out)) {
      return detail::fail(failure, "integer", value);
    }
    return true;
  }
  static Value toJs(T value) { return Value(static_cast<double>(value)); }
};

template <>
struct Converter<std::string> {
  static TypeInfo type() { return {TypeKind::String, "string", {}}; }
  static bool fromJs(const Value& value, std::string& out, ConversionFailure& failure) {
    if (!value.isString()) return detail::fail(failure, "string", value);
    out = value.asString();
    return true;
  }
  static Value toJs(const std::string& value) { return Value(value); }
};

// Results only: a C string literal handed to Promise::resolve or returned by a function.
template <>
struct Converter<const char*> {
  static TypeInfo type() { return {TypeKind::String, "string", {}}; }
  static Value toJs(const char* value) { return Value(std::string(value ? value : "")); }
};

template <>
struct Converter<Record> {
  static TypeInfo type() { return {TypeKind::Record, "object", {}}; }
  static bool fromJs(const Value& value, Record& out, ConversionFailure& failure) {
    if (!value.isRecord()) return detail::fail(failure, "object", value);
    out = value.asRecord();
    return true;
  }
  static Value toJs(const Record& value) { return Value(value); }
};

template <>
struct Converter<Array> {
  static TypeInfo type() { return {TypeKind::Array, "array", {}}; }
  static bool fromJs(const Value& value, Array& out, ConversionFailure& failure) {
    if (!value.isArray()) return detail::fail(failure, "array", value);
    out = value.asArray();
    return true;
  }
  static Value toJs(const Array& value) { return Value(value); }
};

template <>
struct Converter<Null> {
  static TypeInfo type() { return {TypeKind::Value, "null", {}}; }
  static Value toJs(Null) { return Value::null(); }
};

template <>
struct Converter<std::nullopt_t> {
  static TypeInfo type() { return {TypeKind::Value, "null", {}}; }
  static Value toJs(std::nullopt_t) { return Value::null(); }
};

// Optional: null and undefined are the absent value; results give null for it.
template <class T>
struct Converter<std::optional<T>> {
  static TypeInfo type() {
    TypeInfo inner = Converter<T>::type();
    return {TypeKind::Optional, inner.jsName + " or null", {inner}};
  }
  static bool fromJs(const Value& value, std::optional<T>& out, ConversionFailure& failure) {
    if (value.isNull() || value.isUndefined()) {
      out.reset();
      return true;
    }
    T inner{};
    if (!Converter<T>::fromJs(value, inner, failure)) {
      failure.expected += " or null";
      return false;
    }
    out = std::move(inner);
    return true;
  }
  static Value toJs(const std::optional<T>& value) {
    return value ? Value(Converter<T>::toJs(*value)) : Value::null();
  }
};

template <class T>
struct Converter<std::vector<T>, std::enable_if_t<!std::is_same_v<T, Value>>> {
  static TypeInfo type() {
    TypeInfo element = Converter<T>::type();
    return {TypeKind::Array, "array", {element}};
  }
  static bool fromJs(const Value& value, std::vector<T>& out, ConversionFailure& failure) {
    if (!value.isArray()) return detail::fail(failure, "array", value);
    const Array& items = value.asArray();
    std::vector<T> result;
    result.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      T item{};
      if (!Converter<T>::fromJs(items[i], item, failure)) {
        detail::prefixPath(failure, "[" + std::to_string(i) + "]");
        return false;
      }
      result.push_back(std::move(item));
    }
    out = std::move(result);
    return true;
  }
  static Value toJs(const std::vector<T>& values) {
    Array items;
    items.reserve(values.size());
    for (const auto& item : values) items.push_back(Converter<T>::toJs(item));
    return Value(std::move(items));
  }
};

// ---- record structs ----

// One field of a record struct: its JS key and the member it fills. The default is the member's
// initial value in a default-constructed struct.
template <class S, class M>
struct Field {
  const char* key;
  M S::*member;
};

template <class S, class M>
constexpr Field<S, M> field(const char* key, M S::*member) {
  return {key, member};
}

// Bundles the fields for a struct's static fields() function.
template <class... F>
constexpr auto fields(F... items) {
  return std::make_tuple(items...);
}

template <class T>
concept RecordStruct = std::is_class_v<T> && std::is_default_constructible_v<T> && requires { T::fields(); };

// A record struct is made with every default, then each key that the object holds sets its field.
// A key the struct does not declare is ignored (the JS side may pass more than the struct needs);
// an undefined value counts as absent; a present key with a value of the wrong type (null included,
// unless the field is optional) is a conversion error that names the key.
template <RecordStruct T>
struct Converter<T> {
  static TypeInfo type() { return {TypeKind::Record, "object", {}}; }
  static bool fromJs(const Value& value, T& out, ConversionFailure& failure) {
    if (!value.isRecord()) return detail::fail(failure, "object", value);
    const Record& record = value.asRecord();
    T result{};
    bool ok = true;
    std::apply(
        [&](const auto&... item) {
          ((ok = ok && fromField(record, result, item, failure)), ...);
        },
        T::fields());
    if (!ok) return false;
    out = std::move(result);
    return true;
  }
  static Value toJs(const T& value) {
    Record record;
    std::apply([&](const auto&... item) { (record.set(item.key, toJsField(value, item)), ...); }, T::fields());
    return Value(std::move(record));
  }

 private:
  template <class S, class M>
  static bool fromField(const Record& record, T& result, const Field<S, M>& item, ConversionFailure& failure) {
    const Value* present = record.find(item.key);
    if (!present || present->isUndefined()) return true;
    if (!Converter<M>::fromJs(*present, result.*(item.member), failure)) {
      detail::prefixPath(failure, item.key);
      return false;
    }
    return true;
  }
  template <class S, class M>
  static Value toJsField(const T& value, const Field<S, M>& item) {
    return Converter<M>::toJs(value.*(item.member));
  }
};

// ---- helpers ----

template <class T>
concept Convertible = requires { Converter<std::decay_t<T>>::type(); };

template <class T>
Value toJs(const T& value) {
  return Value(Converter<std::decay_t<T>>::toJs(value));
}

inline Value toJs(const char* value) { return Converter<const char*>::toJs(value); }

// The converted value, or nothing when the value does not convert (the failure says why).
template <class T>
std::optional<T> fromJs(const Value& value, ConversionFailure* failure = nullptr) {
  ConversionFailure scratch;
  T out{};
  if (!Converter<T>::fromJs(value, out, failure ? *failure : scratch)) return std::nullopt;
  return out;
}

// ---- callable signatures ----

template <class F>
struct CallableTraits : CallableTraits<decltype(&std::decay_t<F>::operator())> {};

template <class R, class... A>
struct CallableTraits<R (*)(A...)> {
  using Result = R;
  using Arguments = std::tuple<A...>;
};
template <class R, class... A>
struct CallableTraits<R (*)(A...) noexcept> : CallableTraits<R (*)(A...)> {};
template <class R, class... A>
struct CallableTraits<R(A...)> : CallableTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...) const> : CallableTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...)> : CallableTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...) const noexcept> : CallableTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...) noexcept> : CallableTraits<R (*)(A...)> {};

// The declared type of a parameter or result: references and const removed.
template <class T>
using Declared = std::remove_cvref_t<T>;

template <class T>
TypeInfo typeInfoOf() {
  using D = Declared<T>;
  if constexpr (std::is_void_v<D>) {
    return {TypeKind::Void, "undefined", {}};
  } else if constexpr (std::is_same_v<D, Promise>) {
    return {TypeKind::Promise, "promise", {}};
  } else {
    return Converter<D>::type();
  }
}

}  // namespace framework
