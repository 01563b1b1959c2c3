#pragma once

// One call's arguments as their caller holds them: a list of framework values (the C++ driver), or
// the engine's own argument list, read in place. Numbers, Booleans and strings are read straight
// into the declared C++ types, so a call with such arguments builds no framework::Value and, for
// short strings, allocates nothing; other kinds become framework values only when a parameter
// needs one. Used on the JS thread, for the duration of one call.

#include <cstddef>
#include <string>

#include "platform/native-modules/conversion.h"
#include "platform/native-modules/value.h"

namespace framework {

class ArgumentSource {
 public:
  virtual ~ArgumentSource() = default;

  // How many arguments the caller passed; positions at or past it read as undefined.
  virtual std::size_t size() const = 0;
  // Each reads the argument when it is of that kind and answers whether it was.
  virtual bool readBool(std::size_t index, bool& out) const = 0;
  virtual bool readNumber(std::size_t index, double& out) const = 0;
  virtual bool readString(std::size_t index, std::string& out) const = 0;
  // Undefined or null.
  virtual bool isNullish(std::size_t index) const = 0;
  // Any argument as a framework value, built in `scratch` where the source must make one. Nothing
  // when the value cannot cross to native code: the source has then raised its own error, and the
  // call is abandoned.
  virtual const Value* valueAt(std::size_t index, Value& scratch) const = 0;
  // The argument as conversion errors name it ("string", "number 1.5", "function").
  virtual std::string describe(std::size_t index) const = 0;
};

// Arguments that are framework values already.
class ArraySource final : public ArgumentSource {
 public:
  explicit ArraySource(const Array& args) : args_(args) {}

  std::size_t size() const override { return args_.size(); }
  bool readBool(std::size_t index, bool& out) const override;
  bool readNumber(std::size_t index, double& out) const override;
  bool readString(std::size_t index, std::string& out) const override;
  bool isNullish(std::size_t index) const override;
  const Value* valueAt(std::size_t index, Value& scratch) const override;
  std::string describe(std::size_t index) const override;

 private:
  const Array& args_;
};

// The outcome of converting one argument.
enum class ArgumentConversion { Converted, Refused, Abandoned };

namespace detail {

template <class T>
struct IsOptionalArgument : std::false_type {};
template <class T>
struct IsOptionalArgument<std::optional<T>> : std::true_type {};

inline ArgumentConversion refuseArgument(const ArgumentSource& source, std::size_t index, const char* expected,
                                         ConversionFailure& failure) {
  failure.path.clear();
  failure.expected = expected;
  failure.got = source.describe(index);
  return ArgumentConversion::Refused;
}

}  // namespace detail

// Converts argument `index` to the declared type T, with the same rules and error texts as
// Converter<T>::fromJs applied to the argument's value.
template <class T>
ArgumentConversion convertArgument(const ArgumentSource& source, std::size_t index, T& out,
                                   ConversionFailure& failure) {
  constexpr auto kConverted = ArgumentConversion::Converted;
  constexpr auto kRefused = ArgumentConversion::Refused;
  if constexpr (std::is_same_v<T, bool>) {
    return source.readBool(index, out) ? kConverted : detail::refuseArgument(source, index, "boolean", failure);
  } else if constexpr (std::is_same_v<T, double>) {
    return source.readNumber(index, out) ? kConverted : detail::refuseArgument(source, index, "number", failure);
  } else if constexpr (std::is_same_v<T, float>) {
    double number = 0;
    if (!source.readNumber(index, number)) return detail::refuseArgument(source, index, "number", failure);
    out = detail::narrowToFloat(number);
    return kConverted;
  } else if constexpr (std::is_integral_v<T>) {
    double number = 0;
    if (!source.readNumber(index, number)) return detail::refuseArgument(source, index, "integer", failure);
    if (detail::integerFromNumber(number, out)) return kConverted;
    return detail::refuseArgument(source, index, "integer", failure);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return source.readString(index, out) ? kConverted : detail::refuseArgument(source, index, "string", failure);
  } else if constexpr (detail::IsOptionalArgument<T>::value) {
    if (source.isNullish(index)) {
      out.reset();
      return kConverted;
    }
    typename T::value_type inner{};
    const ArgumentConversion outcome = convertArgument(source, index, inner, failure);
    if (outcome == kRefused) failure.expected += " or null";
    if (outcome == kConverted) out = std::move(inner);
    return outcome;
  } else {
    Value scratch;
    const Value* value = source.valueAt(index, scratch);
    if (!value) return ArgumentConversion::Abandoned;
    return Converter<T>::fromJs(*value, out, failure) ? kConverted : kRefused;
  }
}

}  // namespace framework
