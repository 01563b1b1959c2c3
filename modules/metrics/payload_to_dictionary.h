#pragma once

// The flat record of one metric payload, as "onMetricPayload" carries it and pastMetricPayloads
// lists it: durations in whole seconds, sizes in whole decimal megabytes, times as ISO-8601 texts
// in GMT. Runs on its caller's thread and shares nothing between calls.

#include "platform/metrics/metric_payload.h"
#include "platform/native-modules/value.h"

namespace devicemetrics {

framework::Record payloadToDictionary(const metrics::MetricPayload& payload);

}  // namespace devicemetrics
