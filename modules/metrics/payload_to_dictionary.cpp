/*
 * Flattens one metric payload into a framework record. The begin, end and app build keys are
 * always set. Each optional section of the payload adds its keys only when it is present, so a
 * missing section leaves keys out rather than writing zeros. Durations go through seconds() and
 * sizes through decimal megabytes(), and whole() rounds only the final value of each key. The CPU
 * and GPU per-hour ratios reuse the unrounded foreground time read from the application-time
 * section.
 */
#include "modules/metrics/payload_to_dictionary.h"

#include <cmath>

#include "platform/foundation/iso8601_date_formatter.h"

namespace devicemetrics {

namespace {

// Record keys, listed in the order payloadToDictionary sets them; the tests compare both the
// values and this order.
constexpr const char* kBegin = "begin";
constexpr const char* kEnd = "end";
constexpr const char* kAppBuild = "app_build";
constexpr const char* kDeviceType = "device_type";
constexpr const char* kOsVersion = "os_version";
constexpr const char* kForegroundSeconds = "foreground_s";
constexpr const char* kBackgroundSeconds = "background_s";
constexpr const char* kCpuSeconds = "cpu_s";
constexpr const char* kCpuSecondsPerForegroundHour = "cpu_s_per_foreground_h";
constexpr const char* kGpuSeconds = "gpu_s";
constexpr const char* kGpuSecondsPerForegroundHour = "gpu_s_per_foreground_h";
constexpr const char* kScrollHitchRatio = "scroll_hitch_ratio";
constexpr const char* kAveragePixelLuminance = "avg_pixel_luminance";
constexpr const char* kPeakMemoryMegabytes = "peak_memory_mb";
constexpr const char* kCellularDownMegabytes = "cellular_down_mb";
constexpr const char* kCellularUpMegabytes = "cellular_up_mb";
constexpr const char* kWifiDownMegabytes = "wifi_down_mb";
constexpr const char* kWifiUpMegabytes = "wifi_up_mb";
constexpr const char* kHangSeconds = "hang_s";

constexpr double kSecondsPerHour = 3600;

// Halves go away from zero (2.5 -> 3, -2.5 -> -3); applied once, to a key's final value.
double whole(double value) { return std::round(value); }

// Converts from whatever unit the payload used: 90000 ms gives 90, and 2 min gives 120.
double seconds(const metrics::Duration& duration) {
  return duration.converted(foundation::UnitDuration::seconds()).value();
}

// Decimal megabytes: 20,000 kB gives 20, while 1 MiB gives 1.048576 and rounds to 1.
double megabytes(const metrics::InformationStorage& size) {
  return size.converted(foundation::UnitInformationStorage::megabytes()).value();
}

// The per-hour ratio uses the unrounded seconds: 0.1 s of CPU in 0.4 s of foreground is 900 s/h,
// though the foreground time itself rounds to 0.
void addPerForegroundHour(framework::Record& record, const char* key, double busySeconds,
                          bool hasForeground, double foregroundSeconds) {
  // A zero foreground time would divide by zero, and a NaN fails the comparison, so both leave the
  // key out. With 90 s of CPU in 1800 s of foreground this stores 90 / 1800 * 3600 = 180.
  if (hasForeground && foregroundSeconds > 0) record.set(key, whole(busySeconds / foregroundSeconds * kSecondsPerHour));
}

// Every hang counts with the start of its bucket's range.
double hangSeconds(const metrics::Histogram& histogram) {
  // Starts at zero, so a histogram with no buckets still writes the hang key, with 0.
  double sum = 0;
  // Buckets starting at 1 s (count 2) and 3 s (count 1) sum to 1*2 + 3*1 = 5. Buckets of 250 ms x
  // 3 and 500 ms x 1 give 1.25, which is stored as 1.
  for (const auto& bucket : histogram.bucketEnumerator()) {
    // Kept apart from the addition, so that the sum is not fused into one multiply-add.
    const double product = seconds(bucket.bucketStart) * static_cast<double>(bucket.bucketCount);
    sum += product;
  }
  return sum;
}

}  // namespace

framework::Record payloadToDictionary(const metrics::MetricPayload& payload) {
  framework::Record record;
  const foundation::ISO8601DateFormatter formatter;
  record.set(kBegin, formatter.stringFromDate(payload.timeStampBegin));
  record.set(kEnd, formatter.stringFromDate(payload.timeStampEnd));
  record.set(kAppBuild, payload.latestApplicationVersion);

  if (const auto& meta = payload.metaData) {
    record.set(kDeviceType, meta->deviceType);
    record.set(kOsVersion, meta->osVersion);
  }

  const auto& time = payload.applicationTimeMetrics;
  // Read once and kept unrounded for both ratios. It is 0 without a time section, and the
  // has_value() flags passed below keep the ratios out in that case.
  const double foreground = time ? seconds(time->cumulativeForegroundTime) : 0;
  if (time) {
    record.set(kForegroundSeconds, whole(foreground));
    record.set(kBackgroundSeconds, whole(seconds(time->cumulativeBackgroundTime)));
  }

  if (const auto& cpu = payload.cpuMetrics) {
    const double cpuSeconds = seconds(cpu->cumulativeCPUTime);
    record.set(kCpuSeconds, whole(cpuSeconds));
    addPerForegroundHour(record, kCpuSecondsPerForegroundHour, cpuSeconds, time.has_value(), foreground);
  }

  if (const auto& gpu = payload.gpuMetrics) {
    const double gpuSeconds = seconds(gpu->cumulativeGPUTime);
    record.set(kGpuSeconds, whole(gpuSeconds));
    addPerForegroundHour(record, kGpuSecondsPerForegroundHour, gpuSeconds, time.has_value(), foreground);
  }

  if (const auto& animation = payload.animationMetrics) {
    // Stored as it is, without whole(), so a fraction such as 0.0123 survives; the luminance below
    // is treated the same way.
    record.set(kScrollHitchRatio, animation->scrollHitchTimeRatio.value());
  }

  // Needs both the display section and its luminance; an empty display section adds nothing.
  if (const auto& display = payload.displayMetrics; display && display->averagePixelLuminance) {
    record.set(kAveragePixelLuminance, display->averagePixelLuminance->averageMeasurement.value());
  }

  if (const auto& memory = payload.memoryMetrics) {
    record.set(kPeakMemoryMegabytes, whole(megabytes(memory->peakMemoryUsage)));
  }

  if (const auto& network = payload.networkTransferMetrics) {
    // Each direction is converted on its own: 1.5 GB gives 1500, and 12 Mb (megabits) gives 1.5,
    // which rounds to 2.
    record.set(kCellularDownMegabytes, whole(megabytes(network->cumulativeCellularDownload)));
    record.set(kCellularUpMegabytes, whole(megabytes(network->cumulativeCellularUpload)));
    record.set(kWifiDownMegabytes, whole(megabytes(network->cumulativeWifiDownload)));
    record.set(kWifiUpMegabytes, whole(megabytes(network->cumulativeWifiUpload)));
  }

  // Needs both the responsiveness section and its hang histogram; the section alone adds no key.
  if (const auto& responsiveness = payload.applicationResponsivenessMetrics;
      responsiveness && responsiveness->histogrammedApplicationHangTime) {
    record.set(kHangSeconds, whole(hangSeconds(*responsiveness->histogrammedApplicationHangTime)));
  }

  return record;
}

}  // namespace devicemetrics
