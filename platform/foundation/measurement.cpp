/*
 * Defines the duration and information-storage units as exact ratios to their base unit. It finds
 * units by symbol through one shared table search. It converts a value by folding two such ratios
 * into a single fraction.
 */
#include "platform/foundation/measurement.h"

#include <array>
#include <initializer_list>

namespace foundation {

namespace {

// Scans the rows in order and builds the unit from the first row whose symbol list holds an exact,
// case-sensitive match. It returns nullopt when no row matches. A symbol listed in two rows would
// resolve to the earlier row.
template <class U>
std::optional<U> findUnit(std::string_view symbol,
                          std::initializer_list<std::pair<std::initializer_list<std::string_view>, U (*)()>> table) {
  for (const auto& [symbols, make] : table) {
    for (std::string_view known : symbols) {
      if (known == symbol) return make();
    }
  }
  return std::nullopt;
}

}  // namespace

// Example: 8 Mib to KiB. The numerator is 1048576 * 1 = 1048576 and the denominator is 8 * 1024 =
// 8192, so 8 * 1048576 / 8192 = 1024.
double convertValue(double value, const Dimension& from, const Dimension& to) {
  // Every factor below is an integer small enough to be exact in a double, and so are both
  // products; the only rounding is in the final multiplication and division.
  const double numerator = from.toBaseNumerator() * to.toBaseDenominator();
  const double denominator = from.toBaseDenominator() * to.toBaseNumerator();
  // Units of equal size skip the arithmetic, so converting seconds to seconds returns the input
  // bit for bit.
  if (numerator == denominator) return value;
  // Multiplying first keeps the intermediate exact for integer inputs: 1500 ns to µs gives 1500 *
  // 1e6 = 1.5e9, and dividing by 1e9 gives 1.5.
  return value * numerator / denominator;
}

// 1e12 is an exact double, so picoseconds to hours divides by exactly 1e12 * 3600 = 3.6e15.
UnitDuration UnitDuration::picoseconds() { return {"ps", 1, 1e12}; }
UnitDuration UnitDuration::nanoseconds() { return {"ns", 1, 1e9}; }
UnitDuration UnitDuration::microseconds() { return {"µs", 1, 1e6}; }
UnitDuration UnitDuration::milliseconds() { return {"ms", 1, 1e3}; }
UnitDuration UnitDuration::seconds() { return {"s", 1, 1}; }
// Minutes and hours are whole multiples of the second, so their denominator is 1.
UnitDuration UnitDuration::minutes() { return {"min", 60, 1}; }
UnitDuration UnitDuration::hours() { return {"hr", 3600, 1}; }

// "s" and "sec" both build seconds(), whose symbol is "s", so a unit found through "sec" reports
// "s".
std::optional<UnitDuration> UnitDuration::fromSymbol(std::string_view symbol) {
  return findUnit<UnitDuration>(symbol, {
                                            {{"ps"}, &picoseconds},
                                            {{"ns"}, &nanoseconds},
                                            {{"µs"}, &microseconds},
                                            {{"ms"}, &milliseconds},
                                            {{"s", "sec"}, &seconds},
                                            {{"min"}, &minutes},
                                            {{"hr"}, &hours},
                                        });
}

// The denominator 8 makes a bit 1/8 byte, so a kilobit is 1e3/8 = 125 bytes.
UnitInformationStorage UnitInformationStorage::bits() { return {"bit", 1, 8}; }
UnitInformationStorage UnitInformationStorage::kilobits() { return {"kb", 1e3, 8}; }
UnitInformationStorage UnitInformationStorage::megabits() { return {"Mb", 1e6, 8}; }
UnitInformationStorage UnitInformationStorage::gigabits() { return {"Gb", 1e9, 8}; }
// Binary units step by 1024: 1024, 1048576 (2^20) and 1073741824 (2^30), all exact in a double.
UnitInformationStorage UnitInformationStorage::kibibits() { return {"Kib", 1024, 8}; }
UnitInformationStorage UnitInformationStorage::mebibits() { return {"Mib", 1048576, 8}; }
UnitInformationStorage UnitInformationStorage::gibibits() { return {"Gib", 1073741824, 8}; }
// The byte is the base unit, 1/1.
UnitInformationStorage UnitInformationStorage::bytes() { return {"B", 1, 1}; }
UnitInformationStorage UnitInformationStorage::kilobytes() { return {"kB", 1e3, 1}; }
UnitInformationStorage UnitInformationStorage::megabytes() { return {"MB", 1e6, 1}; }
UnitInformationStorage UnitInformationStorage::gigabytes() { return {"GB", 1e9, 1}; }
UnitInformationStorage UnitInformationStorage::kibibytes() { return {"KiB", 1024, 1}; }
UnitInformationStorage UnitInformationStorage::mebibytes() { return {"MiB", 1048576, 1}; }
UnitInformationStorage UnitInformationStorage::gibibytes() { return {"GiB", 1073741824, 1}; }

// Bit and byte symbols differ only in case ("kb" versus "kB"), so the search's exact comparison is
// what tells them apart.
std::optional<UnitInformationStorage> UnitInformationStorage::fromSymbol(std::string_view symbol) {
  return findUnit<UnitInformationStorage>(symbol, {
                                                      {{"bit"}, &bits},
                                                      {{"kb"}, &kilobits},
                                                      {{"Mb"}, &megabits},
                                                      {{"Gb"}, &gigabits},
                                                      {{"Kib"}, &kibibits},
                                                      {{"Mib"}, &mebibits},
                                                      {{"Gib"}, &gibibits},
                                                      {{"B"}, &bytes},
                                                      {{"kB"}, &kilobytes},
                                                      {{"MB"}, &megabytes},
                                                      {{"GB"}, &gigabytes},
                                                      {{"KiB"}, &kibibytes},
                                                      {{"MiB"}, &mebibytes},
                                                      {{"GiB"}, &gibibytes},
                                                  });
}

}  // namespace foundation
