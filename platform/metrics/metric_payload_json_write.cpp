// Writes payloads in the JSON form that metric_payload_json.cpp reads, for the manager to keep
// what it has delivered. Runs on any thread.

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/metrics/metric_payload_json.h"

namespace metrics {

namespace {

using nlohmann::ordered_json;

// The shortest text that reads back as the same double.
std::string number(double value) {
  // 64 characters is plenty for any double. std::to_chars with no format or precision writes the
  // shortest text that parses back to the same value; 0.1 + 0.2 becomes "0.30000000000000004", not
  // "0.3".
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

template <class U>
std::string measurement(const foundation::Measurement<U>& m) {
  // The number, one space, then the unit's symbol: the "number unit" form the reader splits, with
  // no digit grouping.
  return number(m.value()) + " " + m.unit().symbol();
}

std::string timestamp(const foundation::Date& date) {
  using namespace std::chrono;
  // The cast drops any fraction of a second, so only whole seconds are written.
  const auto time = sys_seconds(seconds(static_cast<long long>(date.timeIntervalSince1970())));
  // floor, not truncation, puts negative instants on the right day: -86399 s floors to the day
  // that starts at -86400 s (1969-12-31), which leaves 1 s and gives "1969-12-31 00:00:01".
  const auto day = floor<days>(time);
  const year_month_day ymd(day);
  const hh_mm_ss clock(time - day);
  char buffer[40];
  // Always GMT with a literal " +0000"; the 25 characters of "2024-05-01 00:00:00 +0000" fit in 40
  // with room to spare.
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02lld:%02lld:%02lld +0000", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<long long>(clock.hours().count()), static_cast<long long>(clock.minutes().count()),
                static_cast<long long>(clock.seconds().count()));
  return buffer;
}

// ordered_json keeps insertion order, so keys come out in the order they are set here. Each
// optional section is written only when it is present.
ordered_json payload(const MetricPayload& p) {
  ordered_json out;
  out["timeStampBegin"] = timestamp(p.timeStampBegin);
  out["timeStampEnd"] = timestamp(p.timeStampEnd);
  out["appVersion"] = p.latestApplicationVersion;
  if (p.metaData) out["metaData"] = {{"deviceType", p.metaData->deviceType}, {"osVersion", p.metaData->osVersion}};
  if (p.applicationTimeMetrics) {
    out["applicationTimeMetrics"] = {
        {"cumulativeForegroundTime", measurement(p.applicationTimeMetrics->cumulativeForegroundTime)},
        {"cumulativeBackgroundTime", measurement(p.applicationTimeMetrics->cumulativeBackgroundTime)}};
  }
  if (p.cpuMetrics) out["cpuMetrics"] = {{"cumulativeCPUTime", measurement(p.cpuMetrics->cumulativeCPUTime)}};
  if (p.gpuMetrics) out["gpuMetrics"] = {{"cumulativeGPUTime", measurement(p.gpuMetrics->cumulativeGPUTime)}};
  if (p.animationMetrics) {
    out["animationMetrics"] = {{"scrollHitchTimeRatio", measurement(p.animationMetrics->scrollHitchTimeRatio)}};
  }
  if (p.displayMetrics) {
    // The object is written even when empty, so a display section with no luminance reads back as
    // present but empty.
    ordered_json display = ordered_json::object();
    if (p.displayMetrics->averagePixelLuminance) {
      display["averagePixelLuminance"] = {
          {"averageValue", measurement(p.displayMetrics->averagePixelLuminance->averageMeasurement)}};
    }
    out["displayMetrics"] = display;
  }
  if (p.memoryMetrics) out["memoryMetrics"] = {{"peakMemoryUsage", measurement(p.memoryMetrics->peakMemoryUsage)}};
  if (p.networkTransferMetrics) {
    const auto& n = *p.networkTransferMetrics;
    out["networkTransferMetrics"] = {{"cumulativeCellularDownload", measurement(n.cumulativeCellularDownload)},
                                     {"cumulativeCellularUpload", measurement(n.cumulativeCellularUpload)},
                                     {"cumulativeWifiDownload", measurement(n.cumulativeWifiDownload)},
                                     {"cumulativeWifiUpload", measurement(n.cumulativeWifiUpload)}};
  }
  if (p.applicationResponsivenessMetrics) {
    ordered_json responsiveness = ordered_json::object();
    if (const auto& hangs = p.applicationResponsivenessMetrics->histogrammedApplicationHangTime) {
      // Buckets are always written as a list in bucketEnumerator order, never in the keyed form,
      // and histogramNumBuckets is set to the list length.
      ordered_json buckets = ordered_json::array();
      for (const auto& bucket : hangs->bucketEnumerator()) {
        buckets.push_back({{"bucketStart", measurement(bucket.bucketStart)},
                           {"bucketEnd", measurement(bucket.bucketEnd)},
                           {"bucketCount", bucket.bucketCount}});
      }
      responsiveness["histogrammedAppHangTime"] = {{"histogramNumBuckets", buckets.size()}, {"histogramValue", buckets}};
    }
    out["applicationResponsivenessMetrics"] = responsiveness;
  }
  return out;
}

}  // namespace

std::string payloadsToJson(const PayloadList& payloads) {
  ordered_json list = ordered_json::array();
  for (const auto& p : payloads) {
    // Null entries are skipped, so the output list can be shorter than `payloads`.
    if (p) list.push_back(payload(*p));
  }
  // Two-space indentation, plus a closing newline.
  return list.dump(2) + "\n";
}

}  // namespace metrics
