// Error texts for conversions; any thread.

#include "platform/native-modules/conversion.h"

#include <cstdio>

namespace framework {

std::string describeForError(const Value& value) {
  if (!value.isNumber()) return std::string(value.kindName());
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "number %.17g", value.asNumber());
  // The shortest text that reads back as the same number, as toJson writes it.
  for (int precision = 1; precision <= 17; ++precision) {
    char shorter[48];
    std::snprintf(shorter, sizeof shorter, "number %.*g", precision, value.asNumber());
    double back = 0;
    if (std::sscanf(shorter + 7, "%lf", &back) == 1 && back == value.asNumber()) return shorter;
  }
  return buffer;
}

}  // namespace framework
