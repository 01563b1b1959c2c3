/*
 * Formats a Date as a GMT date-time string. It floors the time to whole seconds and turns away
 * anything outside the four-digit year range. It then splits the second count into a calendar day
 * and a time of day using std::chrono civil-calendar arithmetic, with no time zone involved.
 */
#include "platform/foundation/iso8601_date_formatter.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace foundation {

namespace {

// Years that the calendar arithmetic below handles; beyond them there is no four-digit text.
constexpr double kLatestSeconds = 253402300799.0;    // 9999-12-31T23:59:59Z
constexpr double kEarliestSeconds = -62167219200.0;  // 0000-01-01T00:00:00Z

}  // namespace

std::string ISO8601DateFormatter::stringFromDate(Date date) const {
  // Flooring rather than truncating keeps negative times in the past: -0.5 becomes -1, which is
  // 1969-12-31T23:59:59Z.
  const double whole = std::floor(date.timeIntervalSince1970());
  // The negated test also rejects NaN, because every comparison with NaN is false; infinities fall
  // outside both bounds.
  if (!(whole >= kEarliestSeconds && whole <= kLatestSeconds)) return {};
  using namespace std::chrono;
  const sys_seconds time{seconds(static_cast<std::int64_t>(whole))};
  // floor<days> rounds toward the past, so a time before 1970 gets the previous day and a
  // non-negative time of day.
  const sys_days day = floor<days>(time);
  const year_month_day ymd{day};
  const hh_mm_ss clock{time - day};
  // The longest text is 20 characters plus the terminator, well within 32.
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

}  // namespace foundation
