#pragma once

// Receives new metric payloads from the metric manager, on the manager's delivery thread.

#include "platform/metrics/metric_payload.h"

namespace metrics {

class MetricManagerSubscriber {
 public:
  virtual ~MetricManagerSubscriber() = default;
  // One list per delivery, in the order the payloads were gathered.
  virtual void didReceiveMetricPayloads(const PayloadList& payloads) = 0;
};

}  // namespace metrics
