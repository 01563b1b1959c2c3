#pragma once

// Reads metric payloads from their JSON form, as the operating system writes payloads out:
// measurements are texts of a number and a unit ("100 sec", "20,000 kB", "50 apl"), times are
// "yyyy-MM-dd HH:mm:ss" in GMT, or in the local time of the numeric offset that follows them
// (" +0530", " -0800"), converted to the same instant. Runs on any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/metrics/metric_payload.h"

namespace metrics {

// The payload, or none with the reason in `error` when the text is not a payload. Sections that
// are absent stay absent; a section that is present must be complete.
std::optional<MetricPayload> payloadFromJson(std::string_view text, std::string* error = nullptr);

// The payloads of a file that holds one payload (an object) or a list of them, in the list's
// order; none with the reason (and which payload) when any of them is not a payload.
std::optional<std::vector<MetricPayload>> payloadsFromJson(std::string_view text, std::string* error = nullptr);

// The JSON form of a list of payloads, which payloadsFromJson reads back as equal payloads: times
// in GMT with " +0000", measurements with their own unit, histogram buckets as a list.
std::string payloadsToJson(const PayloadList& payloads);

}  // namespace metrics
