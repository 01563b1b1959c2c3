// libFuzzer entry for the conversion of JS values to declared C++ types. The input describes a JS
// value (nested arrays and objects included); it is converted to scalars, optionals, lists and
// record structs, both from a value and from an argument source, and called through a
// definition's function. Every conversion must succeed or name what it expected; the two ways must
// agree; a converted value must convert back to the same value.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/native-modules/argument_source.h"
#include "platform/native-modules/conversion.h"
#include "platform/native-modules/definition.h"
#include "platform/native-modules/value.h"

namespace {

using framework::Array;
using framework::ConversionFailure;
using framework::Record;
using framework::Value;

// Options declares one field of each scalar kind, plus an optional and a list of strings. The
// member initializers are what a field keeps when its key is absent or undefined, as the
// record-struct tests show for their own Options.
struct Options {
  std::string glyphUri;
  double canvasPt = 24;
  std::int64_t count = 3;
  std::int32_t small = -1;
  float ratio = 1.5f;
  bool enabled = true;
  std::optional<std::string> label;
  std::vector<std::string> tags;
  // fields() pairs each member with its JS key. That order is the order in which toJs writes the
  // fields back.
  static auto fields() {
    using framework::field;
    return framework::fields(field("glyphUri", &Options::glyphUri), field("canvasPt", &Options::canvasPt),
                             field("count", &Options::count), field("small", &Options::small),
                             field("ratio", &Options::ratio), field("enabled", &Options::enabled),
                             field("label", &Options::label), field("tags", &Options::tags));
  }
};

// Outer nests Options directly and in a list, and holds an optional grid of integer lists. It also
// carries untyped Record and Value members, so failure paths such as "items[1].count" and
// pass-through members both get exercised.
struct Outer {
  Options inner;
  std::vector<Options> items;
  std::optional<std::vector<std::vector<std::int64_t>>> grid;
  Record extra;
  Value any;
  static auto fields() {
    using framework::field;
    return framework::fields(field("inner", &Outer::inner), field("items", &Outer::items), field("grid", &Outer::grid),
                             field("extra", &Outer::extra), field("any", &Outer::any));
  }
};

// The key names of Options and Outer, so that generated objects hit declared fields far more often
// than random text keys would.
constexpr const char* kKeys[] = {"glyphUri", "canvasPt", "count", "small", "ratio", "enabled", "label",
                                 "tags",     "inner",    "items", "grid",  "extra", "any"};
// A fixed set of doubles chosen by one input byte in read(). Signed zeros, infinities, NaN and
// other exact values appear without the fuzzer having to find their bit patterns.
constexpr double kNumbers[] = {0.0,
                               -0.0,
                               1.0,
                               -1.0,
                               0.5,
                               2147483647.0,
                               2147483648.0,
                               -2147483648.0,
                               -2147483649.0,
                               9007199254740993.0,
                               9223372036854775808.0,
                               -9223372036854775808.0,
                               3.4028234663852886e38,
                               0x1.ffffffp127,
                               1e300,
                               5e-324,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
// Bounds the recursion of read(). At this depth an array or object tag yields undefined instead,
// so no input can nest deeper.
constexpr int kMaxDepth = 48;

// Reads a value from the fuzz input; running out of input gives undefined.
class ValueReader {
 public:
  ValueReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // The tag's low three bits pick the kind, and bit 3 is a flag for booleans and raw doubles. For
  // example, tag 0x0A gives 10 % 8 = 2 with the flag set, so true. Tag 0x0C gives 12 % 8 = 4 with
  // the flag set, so a raw double is read from the next eight bytes.
  Value read(int depth = 0) {
    if (empty()) return Value();
    const std::uint8_t tag = next();
    switch (tag % 8) {
      case 0: return Value();
      case 1: return Value::null();
      case 2: return Value((tag & 8) != 0);
      // If the input is already exhausted, next() returns 0, so this picks the first entry, 0.0.
      case 3: return Value(kNumbers[next() % std::size(kNumbers)]);
      case 4: {
        if (tag & 8) {
          double number = 0;
          std::uint8_t bytes[sizeof number] = {};
          // Bytes past the end read as 0. memcpy reuses the host byte order, so any bit pattern
          // can appear, including NaN payloads and subnormals.
          for (auto& byte : bytes) byte = next();
          std::memcpy(&number, bytes, sizeof number);
          return Value(number);
        }
        // Without the flag, one byte is read as a signed 8-bit integer, so 0xFF becomes -1.0 and
        // values stay within -128..127.
        return Value(static_cast<double>(static_cast<std::int8_t>(next())));
      }
      case 5: return Value(text());
      case 6: {
        if (depth >= kMaxDepth) return Value();
        Array items;
        // Between 0 and 5 elements. The loop stops when input runs out, so a truncated input does
        // not pad the array with undefined.
        for (int count = next() % 6; count > 0 && !empty(); --count) items.push_back(read(depth + 1));
        return Value(std::move(items));
      }
      default: {
        if (depth >= kMaxDepth) return Value();
        Record record;
        for (int count = next() % 6; count > 0 && !empty(); --count) {
          const std::uint8_t key = next();
          // A key byte below 200 picks a known key by modulo, for example 13 → kKeys[0]. A byte of
          // 200 or more reads a free-text key instead.
          std::string name = key < 200 ? kKeys[key % std::size(kKeys)] : text();
          record.set(std::move(name), read(depth + 1));
        }
        return Value(std::move(record));
      }
    }
  }

  bool empty() const { return position_ >= size_; }

 private:
  // Returns 0 past the end instead of reading beyond the buffer, so callers can read fixed-width
  // fields without checking the remaining size.
  std::uint8_t next() { return empty() ? 0 : data_[position_++]; }
  std::string text() {
    std::string out;
    // A length of 0 to 23 bytes of any value, including NUL and bytes that are not valid UTF-8.
    for (int length = next() % 24; length > 0 && !empty(); --length) out.push_back(static_cast<char>(next()));
    return out;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

void check(bool condition) {
  // Traps rather than using assert, so a broken property crashes in every build type and libFuzzer
  // records the input as a crash.
  if (!condition) __builtin_trap();
}

// Equal values; NaN, which is unequal to itself, compares by its JSON text.
bool same(const Value& a, const Value& b) { return a == b || framework::toJson(a) == framework::toJson(b); }

// Both ways of converting agree, a refusal names what it expected, and what converted converts back.
// `args` holds the value as the one argument of a call.
template <class T>
void convertEveryWay(const Array& args) {
  // The same value is converted twice: by Converter<T>::fromJs directly, and by convertArgument
  // over an ArraySource at position 0.
  const Value& value = args.front();
  ConversionFailure byValue;
  T fromValue{};
  const bool valueOk = framework::Converter<T>::fromJs(value, fromValue, byValue);

  ConversionFailure bySource;
  T fromSource{};
  const auto outcome = framework::convertArgument<T>(framework::ArraySource(args), 0, fromSource, bySource);
  // An ArraySource must never abandon a conversion, and both ways must agree on whether the value
  // converts.
  check(outcome != framework::ArgumentConversion::Abandoned);
  check(valueOk == (outcome == framework::ArgumentConversion::Converted));

  if (!valueOk) {
    // A refusal must name both what was expected and what was given. The source path must report
    // the same expected type, got text and field path.
    check(!byValue.expected.empty() && !byValue.got.empty());
    check(byValue.expected == bySource.expected && byValue.got == bySource.got && byValue.path == bySource.path);
    return;
  }
  // The result from either way must map to the same JS value. Converting that JS value again must
  // succeed and give it back unchanged. Comparing against back rather than the input keeps
  // narrowing stable: 0.9 becomes 0.9f on the first pass, and 0.9f stays 0.9f.
  const Value back = framework::toJs(fromValue);
  check(same(back, framework::toJs(fromSource)));
  T again{};
  ConversionFailure ignored;
  check(framework::Converter<T>::fromJs(back, again, ignored));
  check(same(framework::toJs(again), back));
}

const framework::Definition& definition() {
  // Built once on first use. "take" requires three arguments, because its only optional parameter
  // is not trailing, and it has argument names. "scalars" has no names, so its refusals name the
  // position only.
  static const framework::Definition kDefinition =
      framework::DefinitionBuilder()
          .name("Fuzz")
          .function("take", [](std::int64_t, std::optional<std::string>, Outer outer) { return outer.items.size(); })
          .argumentNames({"n", "label", "outer"})
          .function("scalars", [](bool, double, float, std::string) { return true; })
          .build();
  return kDefinition;
}

void callThroughDefinition(const Value& value) {
  // Only an array is treated as an argument list. Both functions are declared above, so
  // findFunction finds each of them.
  if (!value.isArray()) return;
  for (const char* name : {"take", "scalars"}) {
    const framework::FunctionDefinition* function = definition().findFunction(name);
    framework::ArgumentError error;
    // invokeSync was set up by addFunction to run the source invoker over an ArraySource, so this
    // exercises the same conversion path as convertEveryWay.
    const auto result = function->invokeSync(value.asArray(), error);
    if (!result) {
      // A refused call must be a Count or Type error, and its description text must be non-empty.
      check(error.kind != framework::ArgumentError::Kind::Abandoned);
      check(!framework::describeArgumentError("Fuzz", *function, error).empty());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ValueReader reader(data, size);
  // The one generated value is wrapped as the single argument that convertEveryWay expects.
  const Array args{reader.read()};
  const Value& value = args.front();
  // Every generated value, including undefined and NaN, must serialize to some non-empty JSON
  // text.
  check(!framework::toJson(value).empty());

  // The checks for each type are independent of one another. They cover scalars, optionals, nested
  // lists, untyped containers and record structs.
  convertEveryWay<bool>(args);
  convertEveryWay<double>(args);
  convertEveryWay<float>(args);
  convertEveryWay<std::int32_t>(args);
  convertEveryWay<std::int64_t>(args);
  convertEveryWay<std::uint8_t>(args);
  convertEveryWay<std::string>(args);
  convertEveryWay<std::optional<double>>(args);
  convertEveryWay<std::optional<std::vector<std::string>>>(args);
  convertEveryWay<std::vector<std::vector<std::int64_t>>>(args);
  convertEveryWay<Array>(args);
  convertEveryWay<Record>(args);
  convertEveryWay<Value>(args);
  convertEveryWay<Options>(args);
  convertEveryWay<Outer>(args);
  convertEveryWay<std::vector<Outer>>(args);
  // The value is also tried as an argument list for the definition's functions.
  callThroughDefinition(value);
  return 0;
}
