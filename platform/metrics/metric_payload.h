#pragma once

// One metric payload: the figures the operating system gathered about the app over an interval,
// each section present only when it was measured. Payloads are immutable once made and shared
// between threads as std::shared_ptr<const MetricPayload>.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/date.h"
#include "platform/foundation/measurement.h"

namespace metrics {

using Duration = foundation::Measurement<foundation::UnitDuration>;
using InformationStorage = foundation::Measurement<foundation::UnitInformationStorage>;
using OtherMeasurement = foundation::Measurement<foundation::Unit>;

struct MetaData {
  std::string deviceType;
  std::string osVersion;
  bool operator==(const MetaData&) const = default;
};

struct ApplicationTimeMetrics {
  Duration cumulativeForegroundTime;
  Duration cumulativeBackgroundTime;
  bool operator==(const ApplicationTimeMetrics&) const = default;
};

struct CpuMetrics {
  Duration cumulativeCPUTime;
  bool operator==(const CpuMetrics&) const = default;
};

struct GpuMetrics {
  Duration cumulativeGPUTime;
  bool operator==(const GpuMetrics&) const = default;
};

struct AnimationMetrics {
  OtherMeasurement scrollHitchTimeRatio;
  bool operator==(const AnimationMetrics&) const = default;
};

// The mean of a sampled figure.
struct Average {
  OtherMeasurement averageMeasurement;
  bool operator==(const Average&) const = default;
};

struct DisplayMetrics {
  std::optional<Average> averagePixelLuminance;
  bool operator==(const DisplayMetrics&) const = default;
};

struct MemoryMetrics {
  InformationStorage peakMemoryUsage;
  bool operator==(const MemoryMetrics&) const = default;
};

struct NetworkTransferMetrics {
  InformationStorage cumulativeCellularDownload;
  InformationStorage cumulativeCellularUpload;
  InformationStorage cumulativeWifiDownload;
  InformationStorage cumulativeWifiUpload;
  bool operator==(const NetworkTransferMetrics&) const = default;
};

// How many samples fell into the range [bucketStart, bucketEnd).
struct HistogramBucket {
  Duration bucketStart;
  Duration bucketEnd;
  std::int64_t bucketCount = 0;
  bool operator==(const HistogramBucket&) const = default;
};

struct Histogram {
  std::vector<HistogramBucket> buckets;
  // The buckets in the order in which they were recorded.
  const std::vector<HistogramBucket>& bucketEnumerator() const { return buckets; }
  bool operator==(const Histogram&) const = default;
};

struct ApplicationResponsivenessMetrics {
  std::optional<Histogram> histogrammedApplicationHangTime;
  bool operator==(const ApplicationResponsivenessMetrics&) const = default;
};

struct MetricPayload {
  foundation::Date timeStampBegin;
  foundation::Date timeStampEnd;
  std::string latestApplicationVersion;
  std::optional<MetaData> metaData;
  std::optional<ApplicationTimeMetrics> applicationTimeMetrics;
  std::optional<CpuMetrics> cpuMetrics;
  std::optional<GpuMetrics> gpuMetrics;
  std::optional<AnimationMetrics> animationMetrics;
  std::optional<DisplayMetrics> displayMetrics;
  std::optional<MemoryMetrics> memoryMetrics;
  std::optional<NetworkTransferMetrics> networkTransferMetrics;
  std::optional<ApplicationResponsivenessMetrics> applicationResponsivenessMetrics;
  bool operator==(const MetricPayload&) const = default;
};

using PayloadList = std::vector<std::shared_ptr<const MetricPayload>>;

}  // namespace metrics
