#pragma once

// Writes dates as ISO-8601 internet date-times in GMT ("2024-05-01T13:45:07Z"): whole seconds, no
// fraction, the zone as "Z". Holds no mutable state; one formatter may be used from any thread.

#include <string>

#include "platform/foundation/date.h"

namespace foundation {

class ISO8601DateFormatter {
 public:
  ISO8601DateFormatter() = default;

  // Fractions of a second are dropped toward the past, so a date never reads later than it is.
  // A date that is not finite or falls outside the years 0000 to 9999 gives an empty string.
  std::string stringFromDate(Date date) const;
};

}  // namespace foundation
