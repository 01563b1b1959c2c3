// libFuzzer entry for the metric payload reader: any text must give a payload or a reason, never
// crash, hang or read out of bounds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/metrics/metric_payload_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto payload = metrics::payloadFromJson(text, &error);
  // A refusal always says why; a payload comes without a reason.
  if (payload.has_value() == !error.empty()) __builtin_trap();
  return 0;
}
