#pragma once

// The metrics module's subscriber to the metric manager: hands every delivered list, unchanged,
// to its callback on the manager's delivery thread.

#include <functional>

#include "platform/metrics/metric_manager_subscriber.h"

namespace devicemetrics {

class PayloadSubscriber : public metrics::MetricManagerSubscriber {
 public:
  using Callback = std::function<void(const metrics::PayloadList& payloads)>;

  explicit PayloadSubscriber(Callback callback) : onPayloads(std::move(callback)) {}

  void didReceiveMetricPayloads(const metrics::PayloadList& payloads) override { onPayloads(payloads); }

 private:
  const Callback onPayloads;
};

}  // namespace devicemetrics
