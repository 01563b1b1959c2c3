#pragma once

// Quantities with units, and conversion between the units of one dimension (durations, amounts of
// information). Plain values: copy them freely and read them from any thread.

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace foundation {

// A unit known only by its symbol ("%", "apl"): its measurements are read as they stand and convert
// to nothing.
class Unit {
 public:
  explicit Unit(std::string symbol) : symbol_(std::move(symbol)) {}
  const std::string& symbol() const { return symbol_; }
  bool operator==(const Unit&) const = default;

 private:
  std::string symbol_;
};

// A unit of a dimension. Its size in the dimension's base unit is the exact ratio
// numerator / denominator (a millisecond is 1 / 1000 s, a kibibyte 1024 / 1 B, a bit 1 / 8 B), so
// that converting between decimal units is one division and not a product of inexact factors.
class Dimension : public Unit {
 public:
  Dimension(std::string symbol, double toBaseNumerator, double toBaseDenominator)
      : Unit(std::move(symbol)), numerator_(toBaseNumerator), denominator_(toBaseDenominator) {}
  double toBaseNumerator() const { return numerator_; }
  double toBaseDenominator() const { return denominator_; }
  bool operator==(const Dimension&) const = default;

 private:
  double numerator_;
  double denominator_;
};

// Durations; the base unit is the second.
class UnitDuration : public Dimension {
 public:
  using Dimension::Dimension;
  static UnitDuration picoseconds();
  static UnitDuration nanoseconds();
  static UnitDuration microseconds();
  static UnitDuration milliseconds();
  static UnitDuration seconds();
  static UnitDuration minutes();
  static UnitDuration hours();
  // The unit written with this symbol ("ms", "s" or "sec", "min", ...), or none.
  static std::optional<UnitDuration> fromSymbol(std::string_view symbol);
};

// Amounts of information; the base unit is the byte. Decimal units step by 1000 (a megabyte is
// 1,000,000 bytes), binary ones by 1024.
class UnitInformationStorage : public Dimension {
 public:
  using Dimension::Dimension;
  static UnitInformationStorage bits();
  static UnitInformationStorage kilobits();
  static UnitInformationStorage megabits();
  static UnitInformationStorage gigabits();
  static UnitInformationStorage kibibits();
  static UnitInformationStorage mebibits();
  static UnitInformationStorage gibibits();
  static UnitInformationStorage bytes();
  static UnitInformationStorage kilobytes();
  static UnitInformationStorage megabytes();
  static UnitInformationStorage gigabytes();
  static UnitInformationStorage kibibytes();
  static UnitInformationStorage mebibytes();
  static UnitInformationStorage gibibytes();
  // The unit written with this symbol ("B", "kB", "MiB", "bit", ...), case-sensitive, or none.
  static std::optional<UnitInformationStorage> fromSymbol(std::string_view symbol);
};

// Converts a value between two units of one dimension.
double convertValue(double value, const Dimension& from, const Dimension& to);

template <class U>
  requires std::derived_from<U, Unit>
class Measurement {
 public:
  Measurement(double value, U unit) : value_(value), unit_(std::move(unit)) {}

  double value() const { return value_; }
  const U& unit() const { return unit_; }

  // The same quantity in another unit of the dimension.
  Measurement converted(const U& target) const
    requires std::derived_from<U, Dimension>
  {
    return Measurement(convertValue(value_, unit_, target), target);
  }

  bool operator==(const Measurement&) const = default;

 private:
  double value_;
  U unit_;
};

}  // namespace foundation
