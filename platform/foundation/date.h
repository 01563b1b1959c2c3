#pragma once

// A point in time as seconds since 1970-01-01 00:00:00 GMT, independent of any time zone.

#include <compare>

namespace foundation {

class Date {
 public:
  constexpr Date() = default;
  static constexpr Date fromTimeIntervalSince1970(double seconds) { return Date(seconds); }
  constexpr double timeIntervalSince1970() const { return seconds_; }
  constexpr auto operator<=>(const Date&) const = default;

 private:
  constexpr explicit Date(double seconds) : seconds_(seconds) {}
  double seconds_ = 0;
};

}  // namespace foundation
