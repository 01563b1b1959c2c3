/*
 * Checks formatting against fixed instants: whole and fractional seconds, a leap day, a negative
 * time, the last four-digit second, and non-finite input. It also formats once with the process
 * time zone set far from GMT.
 */
#include "platform/foundation/iso8601_date_formatter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace foundation {
namespace {

// One parameterised case; its name becomes the test's suffix through the generator lambda below.
struct FormatCase {
  std::string name;
  double secondsSince1970;
  std::string expected;
};

class FormatDate : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatDate, WritesInternetDateTimeInGmt) {
  const auto& c = GetParam();
  EXPECT_EQ(ISO8601DateFormatter().stringFromDate(Date::fromTimeIntervalSince1970(c.secondsSince1970)), c.expected);
}

// BeyondFourDigitYears is one second past LastFourDigitSecond, so the two pin the upper bound from
// both sides.
INSTANTIATE_TEST_SUITE_P(
    Dates, FormatDate,
    ::testing::Values(FormatCase{"Epoch", 0, "1970-01-01T00:00:00Z"},
                      FormatCase{"MidnightGmt", 1714521600, "2024-05-01T00:00:00Z"},
                      FormatCase{"Afternoon", 1714571107, "2024-05-01T13:45:07Z"},
                      FormatCase{"FractionDropped", 1714571107.999, "2024-05-01T13:45:07Z"},
                      FormatCase{"LeapDay", 1709208000, "2024-02-29T12:00:00Z"},
                      FormatCase{"BeforeEpochGoesToThePast", -0.5, "1969-12-31T23:59:59Z"},
                      FormatCase{"LastFourDigitSecond", 253402300799, "9999-12-31T23:59:59Z"},
                      FormatCase{"BeyondFourDigitYears", 253402300800, ""},
                      FormatCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), ""},
                      FormatCase{"Infinite", std::numeric_limits<double>::infinity(), ""}),
    [](const auto& info) { return info.param.name; });

// Changes TZ for the whole process, so it restores the previous value, or its absence, before
// asserting.
TEST(ISO8601DateFormatter, IgnoresTheLocalTimeZone) {
  const char* before = std::getenv("TZ");
  // Copies the value because setenv may overwrite the storage that getenv's pointer refers to.
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  setenv("TZ", "Pacific/Kiritimati", 1);  // UTC+14: a local date a day ahead of GMT
  // tzset makes the C library reread TZ, so any local-time conversion inside the formatter would
  // see the new zone.
  tzset();
  // At this instant Kiritimati's local clock reads 14:00, so a formatter that used local time
  // would not produce the expected midnight.
  const auto text = ISO8601DateFormatter().stringFromDate(Date::fromTimeIntervalSince1970(1714521600));
  if (saved) {
    setenv("TZ", saved->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  // Rereads the restored TZ so later tests see the original zone whatever this one's outcome.
  tzset();
  EXPECT_EQ(text, "2024-05-01T00:00:00Z");
}

}  // namespace
}  // namespace foundation
