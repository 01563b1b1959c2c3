/*
 * Table-driven tests run Converter<T>::fromJs over one JS value per row through as<T>(). Each row
 * either compares the converted result, mapped back to JS, or checks the failure's expected and
 * got texts. The record-struct tests show that absent or undefined keys keep member defaults,
 * unknown keys are ignored, and nested failures report a dotted path with list indexes. They also
 * show that toJs writes fields back in fields() order. The last tests check how toJs maps C++
 * results and what kind and JS name typeInfoOf reports for declared types.
 */
#include "platform/native-modules/conversion.h"

#include <gtest/gtest.h>

#include <limits>

namespace framework {
namespace {

// The tests below assert these member defaults (24, 3, true, no label), so changing an initializer
// changes their expectations.
struct Options {
  std::string glyphUri;
  double canvasPt = 24;
  std::int64_t count = 3;
  bool enabled = true;
  std::optional<std::string> label;
  static auto fields() {
    return framework::fields(field("glyphUri", &Options::glyphUri), field("canvasPt", &Options::canvasPt),
                             field("count", &Options::count), field("enabled", &Options::enabled),
                             field("label", &Options::label));
  }
};

// Nesting gives failure paths of both shapes: "inner.enabled" for a field and "items[1].count" for
// a list element.
struct Outer {
  Options inner;
  std::vector<Options> items;
  static auto fields() { return framework::fields(field("inner", &Outer::inner), field("items", &Outer::items)); }
};

// One row: a declared type, a JS value, and either the converted value as JS or the failure.
struct ConversionCase {
  // Printed in failure messages and, after sanitizing, used as the test name, so each row needs a
  // distinct name because gtest rejects duplicate parameter names.
  const char* name;
  // Type-erases the declared type so that rows of different types fit in one table.
  std::function<bool(const Value&, Value&, ConversionFailure&)> convert;
  Value input;
  bool ok;
  Value expected;         // the converted value, back as JS, when ok
  const char* wantExpected;  // the failure's expected type, when not ok
  // The failure's description of the given value, used when not ok. Numbers include their value
  // ("number 1.5"); strings, booleans, arrays and objects name only their kind; null and undefined
  // appear as themselves.
  const char* wantGot;
};

template <class T>
std::function<bool(const Value&, Value&, ConversionFailure&)> as() {
  return [](const Value& in, Value& out, ConversionFailure& failure) {
    T value{};
    if (!Converter<T>::fromJs(in, value, failure)) return false;
    out = toJs(value);
    return true;
  };
}

class ConversionTable : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTable, ConvertsOrNamesTheExpectedType) {
  const ConversionCase& row = GetParam();
  Value out;
  ConversionFailure failure;
  const bool ok = row.convert(row.input, out, failure);
  // ASSERT stops the row on a wrong outcome, so the branch below only compares results or failure
  // texts of the expected kind.
  ASSERT_EQ(ok, row.ok) << row.name << ": " << failure.expected << " / " << failure.got;
  if (ok) {
    EXPECT_EQ(out, row.expected) << row.name << ": got " << toJson(out);
  } else {
    EXPECT_EQ(failure.expected, row.wantExpected) << row.name;
    EXPECT_EQ(failure.got, row.wantGot) << row.name;
  }
}

// Refused as an int64 by "int64 too large", while its negation converts in "int64 smallest".
const double kTwo63 = 9223372036854775808.0;

// Rows show that an optional names its type as "<type> or null" and accepts both null and
// undefined, giving null back. A wrong list element reports the element's expected type. A wrong
// struct field reports that field's expected type, and null is refused for a non-optional field.
INSTANTIATE_TEST_SUITE_P(
    Types, ConversionTable,
    ::testing::Values(
        ConversionCase{"string ok", as<std::string>(), Value("a"), true, Value("a"), "", ""},
        ConversionCase{"string from number", as<std::string>(), Value(1.0), false, {}, "string", "number 1"},
        ConversionCase{"string from null", as<std::string>(), Value::null(), false, {}, "string", "null"},
        ConversionCase{"string from undefined", as<std::string>(), Value(), false, {}, "string", "undefined"},
        ConversionCase{"double ok", as<double>(), Value(1.5), true, Value(1.5), "", ""},
        ConversionCase{"double from string", as<double>(), Value("1.5"), false, {}, "number", "string"},
        ConversionCase{"double from bool", as<double>(), Value(true), false, {}, "number", "boolean"},
        ConversionCase{"float narrows", as<float>(), Value(0.9), true, Value(static_cast<double>(0.9f)), "", ""},
        ConversionCase{"float from array", as<float>(), Value(Array{}), false, {}, "number", "array"},
        // Beyond the float range a number rounds to an infinity, as Math.fround does; just inside
        // the last half place it rounds down to the largest float.
        ConversionCase{"float beyond range", as<float>(), Value(1e300), true,
                       Value(std::numeric_limits<double>::infinity()), "", ""},
        ConversionCase{"float beyond negative range", as<float>(), Value(-1e39), true,
                       Value(-std::numeric_limits<double>::infinity()), "", ""},
        ConversionCase{"float rounds down to its largest", as<float>(), Value(0x1.fffffefffffffp127), true,
                       Value(static_cast<double>(std::numeric_limits<float>::max())), "", ""},
        ConversionCase{"float at half its last place", as<float>(), Value(0x1.ffffffp127), true,
                       Value(std::numeric_limits<double>::infinity()), "", ""},
        ConversionCase{"bool ok", as<bool>(), Value(false), true, Value(false), "", ""},
        ConversionCase{"bool from number", as<bool>(), Value(0.0), false, {}, "boolean", "number 0"},
        ConversionCase{"bool from object", as<bool>(), Value(Record{}), false, {}, "boolean", "object"},
        ConversionCase{"int64 ok", as<std::int64_t>(), Value(-42.0), true, Value(-42.0), "", ""},
        ConversionCase{"int64 fraction", as<std::int64_t>(), Value(1.5), false, {}, "integer", "number 1.5"},
        ConversionCase{"int64 too large", as<std::int64_t>(), Value(kTwo63), false, {}, "integer",
                       "number 9.223372036854776e+18"},
        ConversionCase{"int64 smallest", as<std::int64_t>(), Value(-kTwo63), true, Value(-kTwo63), "", ""},
        ConversionCase{"int64 NaN", as<std::int64_t>(), Value(std::numeric_limits<double>::quiet_NaN()), false, {},
                       "integer", "number nan"},
        ConversionCase{"int64 infinity", as<std::int64_t>(), Value(std::numeric_limits<double>::infinity()), false,
                       {}, "integer", "number inf"},
        ConversionCase{"int64 from string", as<std::int64_t>(), Value("3"), false, {}, "integer", "string"},
        ConversionCase{"int32 out of range", as<std::int32_t>(), Value(2147483648.0), false, {}, "integer",
                       "number 2147483648"},
        ConversionCase{"optional null", as<std::optional<std::string>>(), Value::null(), true, Value::null(), "", ""},
        ConversionCase{"optional undefined", as<std::optional<std::string>>(), Value(), true, Value::null(), "", ""},
        ConversionCase{"optional wrong", as<std::optional<std::string>>(), Value(2.0), false, {}, "string or null",
                       "number 2"},
        ConversionCase{"list ok", as<std::vector<double>>(), Value(Array{1.0, 2.0}), true, Value(Array{1.0, 2.0}), "",
                       ""},
        ConversionCase{"list element wrong", as<std::vector<double>>(), Value(Array{1.0, "x"}), false, {}, "number",
                       "string"},
        ConversionCase{"record ok", as<Record>(), Value(Record{{"a", 1.0}}), true, Value(Record{{"a", 1.0}}), "", ""},
        ConversionCase{"record from array", as<Record>(), Value(Array{}), false, {}, "object", "array"},
        ConversionCase{"struct from string", as<Options>(), Value("x"), false, {}, "object", "string"},
        ConversionCase{"struct field wrong", as<Options>(), Value(Record{{"canvasPt", "big"}}), false, {}, "number",
                       "string"},
        ConversionCase{"struct field null", as<Options>(), Value(Record{{"glyphUri", Value::null()}}), false, {},
                       "string", "null"},
        ConversionCase{"value passes anything", as<Value>(), Value(Array{Value::null()}), true,
                       Value(Array{Value::null()}), "", ""}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) {
      std::string name = info.param.name;
      // gtest parameter names allow only letters, digits and underscores, so "string from number"
      // becomes "string_from_number".
      for (char& c : name) {
        // The cast to unsigned char keeps bytes above 127 from passing a negative value to
        // isalnum, whose behaviour is then undefined.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(RecordStruct, AbsentKeysKeepTheirDefaults) {
  // Only glyphUri is given; every other field must still hold its member initializer after
  // conversion.
  auto options = fromJs<Options>(Value(Record{{"glyphUri", "file:///g.png"}}));
  ASSERT_TRUE(options);
  EXPECT_EQ(options->glyphUri, "file:///g.png");
  EXPECT_EQ(options->canvasPt, 24);
  EXPECT_EQ(options->count, 3);
  EXPECT_TRUE(options->enabled);
  EXPECT_FALSE(options->label);
}

TEST(RecordStruct, UndefinedCountsAsAbsentAndUnknownKeysAreIgnored) {
  // An undefined value counts like a missing key, so canvasPt keeps 24. The unknown key
  // "somethingElse" neither fails nor stores anything.
  auto options = fromJs<Options>(Value(Record{{"canvasPt", Value()}, {"somethingElse", 5.0}, {"count", 7.0}}));
  ASSERT_TRUE(options);
  EXPECT_EQ(options->canvasPt, 24);
  EXPECT_EQ(options->count, 7);
}

TEST(RecordStruct, EveryPresentKeySetsItsField) {
  // The falsy values (count 0, enabled false) must still be written, which shows a present key is
  // never treated as absent because of its value.
  auto options = fromJs<Options>(Value(Record{{"glyphUri", "g"},
                                              {"canvasPt", 30.0},
                                              {"count", 0.0},
                                              {"enabled", false},
                                              {"label", "L"}}));
  ASSERT_TRUE(options);
  EXPECT_EQ(options->canvasPt, 30);
  EXPECT_EQ(options->count, 0);
  EXPECT_FALSE(options->enabled);
  EXPECT_EQ(options->label, "L");
}

TEST(RecordStruct, NestedFailuresNameTheirPath) {
  ConversionFailure failure;
  // The empty first item converts with its defaults, so the failure is at index 1. The path uses
  // dots for fields and brackets for list indexes.
  auto outer = fromJs<Outer>(Value(Record{{"items", Array{Record{}, Record{{"count", 1.25}}}}}), &failure);
  EXPECT_FALSE(outer);
  EXPECT_EQ(failure.path, "items[1].count");
  EXPECT_EQ(failure.expected, "integer");
  EXPECT_EQ(failure.got, "number 1.25");

  // The same failure object is reused, and the second conversion's path replaces the first.
  auto inner = fromJs<Outer>(Value(Record{{"inner", Record{{"enabled", "yes"}}}}), &failure);
  EXPECT_FALSE(inner);
  EXPECT_EQ(failure.path, "inner.enabled");
}

TEST(RecordStruct, GoesBackAsARecordInFieldOrder) {
  Options options;
  options.glyphUri = "g";
  const Value value = toJs(options);
  // Fields appear in fields() order, an unset optional appears as null, and the double 24 prints
  // without a fraction.
  EXPECT_EQ(toJson(value), R"({"glyphUri":"g","canvasPt":24,"count":3,"enabled":true,"label":null})");
}

TEST(Results, WidenAndMapToJsValues) {
  // Integers widen to double, while a float keeps its float rounding: 0.9f widened is not 0.9.
  EXPECT_EQ(toJs(std::int64_t{5}), Value(5.0));
  EXPECT_EQ(toJs(0.9f).asNumber(), static_cast<double>(0.9f));
  EXPECT_NE(toJs(0.9f).asNumber(), 0.9);
  // An empty optional and Null both map to null; a C string maps to a JS string.
  EXPECT_EQ(toJs(std::optional<double>{}), Value::null());
  EXPECT_EQ(toJs(std::optional<double>{2.0}), Value(2.0));
  EXPECT_EQ(toJs(std::vector<Record>{Record{{"a", true}}}), Value(Array{Record{{"a", true}}}));
  EXPECT_EQ(toJs("text"), Value("text"));
  EXPECT_EQ(toJs(Null{}), Value::null());
}

TEST(TypeInfos, NameTheDeclaredTypes) {
  // A const reference parameter reports the kind of its underlying type. void has its own kind,
  // used for functions that return nothing.
  EXPECT_EQ(typeInfoOf<const std::string&>().kind, TypeKind::String);
  EXPECT_EQ(typeInfoOf<double>().kind, TypeKind::Double);
  EXPECT_EQ(typeInfoOf<float>().kind, TypeKind::Float);
  EXPECT_EQ(typeInfoOf<std::int64_t>().kind, TypeKind::Int64);
  EXPECT_EQ(typeInfoOf<Options>().kind, TypeKind::Record);
  EXPECT_EQ(typeInfoOf<std::optional<bool>>().jsName, "boolean or null");
  EXPECT_EQ(typeInfoOf<void>().kind, TypeKind::Void);
}

}  // namespace
}  // namespace framework
