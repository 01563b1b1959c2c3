/*
 * Checks conversions with exact equality rather than a tolerance. This relies on convertValue
 * doing one multiplication and one division of exact integer ratios. The file also covers symbol
 * lookup, which is case-sensitive and kept separate per dimension, and plain symbol-only units
 * that compare by value and symbol.
 */
#include "platform/foundation/measurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace foundation {
namespace {

// One duration conversion; name supplies the test's suffix.
struct DurationCase {
  std::string name;
  double value;
  UnitDuration from;
  UnitDuration to;
  double expected;
};

class DurationConversion : public ::testing::TestWithParam<DurationCase> {};

// Besides the value, checks that the result carries the target unit, symbol and ratio included.
TEST_P(DurationConversion, ConvertsExactly) {
  const auto& c = GetParam();
  const auto result = Measurement<UnitDuration>(c.value, c.from).converted(c.to);
  EXPECT_EQ(result.value(), c.expected);
  EXPECT_EQ(result.unit(), c.to);
}

// PicosecondsToHours traces as 3.6e15 * (1 * 1) / (1e12 * 3600) = 3.6e15 / 3.6e15 = 1.
// SecondsStaySeconds takes the equal-ratio shortcut, so 2.49 comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Units, DurationConversion,
    ::testing::Values(DurationCase{"MillisecondsToSeconds", 250, UnitDuration::milliseconds(), UnitDuration::seconds(), 0.25},
                      DurationCase{"SecondsStaySeconds", 2.49, UnitDuration::seconds(), UnitDuration::seconds(), 2.49},
                      DurationCase{"PicosecondsToHours", 3.6e15, UnitDuration::picoseconds(), UnitDuration::hours(), 1},
                      DurationCase{"HoursToPicoseconds", 1, UnitDuration::hours(), UnitDuration::picoseconds(), 3.6e15},
                      DurationCase{"NanosecondsToMicroseconds", 1500, UnitDuration::nanoseconds(), UnitDuration::microseconds(), 1.5},
                      DurationCase{"MinutesToSeconds", 1.5, UnitDuration::minutes(), UnitDuration::seconds(), 90},
                      DurationCase{"SecondsToHours", 5400, UnitDuration::seconds(), UnitDuration::hours(), 1.5}),
    [](const auto& info) { return info.param.name; });

struct StorageCase {
  std::string name;
  double value;
  UnitInformationStorage from;
  UnitInformationStorage to;
  double expected;
};

class StorageConversion : public ::testing::TestWithParam<StorageCase> {};

// Compares only the value; the unit comparison is covered by the duration cases.
TEST_P(StorageConversion, ConvertsExactly) {
  const auto& c = GetParam();
  EXPECT_EQ(Measurement<UnitInformationStorage>(c.value, c.from).converted(c.to).value(), c.expected);
}

using S = UnitInformationStorage;
// JustBelowHalfAMegabyte divides the exact 1499999 by the exact 1e6 once, so the result is the
// double nearest 1.499999. GigabitsToMegabytes traces as 8 * 1e9 / (8 * 1e6) = 8e9 / 8e6 = 1000.
INSTANTIATE_TEST_SUITE_P(
    Units, StorageConversion,
    ::testing::Values(StorageCase{"MegabyteIsAMillionBytes", 1'500'000, S::bytes(), S::megabytes(), 1.5},
                      StorageCase{"JustBelowHalfAMegabyte", 1'499'999, S::bytes(), S::megabytes(), 1.499999},
                      StorageCase{"KilobytesToMegabytes", 20'000, S::kilobytes(), S::megabytes(), 20},
                      StorageCase{"MebibyteIsBinary", 1, S::mebibytes(), S::bytes(), 1'048'576},
                      StorageCase{"GibibyteInMegabytes", 1, S::gibibytes(), S::megabytes(), 1073.741824},
                      StorageCase{"GigabytesToMegabytes", 2, S::gigabytes(), S::megabytes(), 2000},
                      StorageCase{"BitsToBytes", 8, S::bits(), S::bytes(), 1},
                      StorageCase{"KilobitsToBytes", 1, S::kilobits(), S::bytes(), 125},
                      StorageCase{"KibibitsToBits", 1, S::kibibits(), S::bits(), 1024},
                      StorageCase{"GigabitsToMegabytes", 8, S::gigabits(), S::megabytes(), 1000},
                      StorageCase{"MebibitsToKibibytes", 8, S::mebibits(), S::kibibytes(), 1024},
                      StorageCase{"GibibitsToMebibytes", 8, S::gibibits(), S::mebibytes(), 1024},
                      StorageCase{"MegabitsToKilobytes", 8, S::megabits(), S::kilobytes(), 1000}),
    [](const auto& info) { return info.param.name; });

// Milliseconds and seconds differ in size, so NaN goes through the multiplication and division and
// stays NaN. isnan is used because NaN never equals itself.
TEST(Measurement, NotANumberStaysNotANumber) {
  const auto result = Measurement<UnitDuration>(std::nan(""), UnitDuration::milliseconds()).converted(UnitDuration::seconds());
  EXPECT_TRUE(std::isnan(result.value()));
}

// Each dimension has its own table, so a symbol from one dimension is unknown to the other.
TEST(Measurement, UnitsAreFoundByTheirSymbols) {
  EXPECT_EQ(UnitDuration::fromSymbol("sec"), UnitDuration::seconds());
  EXPECT_EQ(UnitDuration::fromSymbol("s"), UnitDuration::seconds());
  EXPECT_EQ(UnitDuration::fromSymbol("ms"), UnitDuration::milliseconds());
  EXPECT_EQ(UnitDuration::fromSymbol("hr"), UnitDuration::hours());
  // "kB" appears only in the storage table.
  EXPECT_EQ(UnitDuration::fromSymbol("kB"), std::nullopt);
  EXPECT_EQ(UnitInformationStorage::fromSymbol("kB"), UnitInformationStorage::kilobytes());
  EXPECT_EQ(UnitInformationStorage::fromSymbol("MiB"), UnitInformationStorage::mebibytes());
  // Case tells bits from bytes.
  EXPECT_EQ(UnitInformationStorage::fromSymbol("kb"), UnitInformationStorage::kilobits());
  // The search is case-sensitive, so "mb" matches neither "Mb" nor "MB".
  EXPECT_EQ(UnitInformationStorage::fromSymbol("mb"), std::nullopt);
  EXPECT_EQ(UnitInformationStorage::fromSymbol("sec"), std::nullopt);
}

// Measurement<Unit> offers no converted(), since Unit does not derive from Dimension; its equality
// compares value and symbol.
TEST(Measurement, OtherUnitsKeepTheirValueAndSymbol) {
  const Measurement<Unit> luminance(50.25, Unit("apl"));
  EXPECT_EQ(luminance.value(), 50.25);
  EXPECT_EQ(luminance.unit().symbol(), "apl");
  EXPECT_EQ(luminance, Measurement<Unit>(50.25, Unit("apl")));
  // Same value, different symbol, so the measurements differ.
  EXPECT_NE(luminance, Measurement<Unit>(50.25, Unit("%")));
}

}  // namespace
}  // namespace foundation
