#pragma once

// Reads a metric payload from its JSON form, as the operating system writes payloads out:
// measurements are texts of a number and a unit ("100 sec", "20,000 kB", "50 apl"), times are
// "yyyy-MM-dd HH:mm:ss" in GMT, optionally followed by " +0000". Runs on any thread.

#include <optional>
#include <string>
#include <string_view>

#include "platform/metrics/metric_payload.h"

namespace metrics {

// The payload, or none with the reason in `error` when the text is not a payload. Sections that
// are absent stay absent; a section that is present must be complete.
std::optional<MetricPayload> payloadFromJson(std::string_view text, std::string* error = nullptr);

}  // namespace metrics
