#pragma once

// "MorvaselMetrics": memory, battery, thermal and low-power state, and the operating system's
// metric payloads as flat records, past ones on request and new ones as "onMetricPayload" events.
//
// Threads: memorySnapshot and deviceState on the JS thread; batteryState on the main queue;
// pastMetricPayloads and the four observing handlers on the framework's async queue, which alone
// touches the two observation fields. Device-state notifications are handled on the main thread,
// payload deliveries on the metric manager's delivery thread; both reach the module weakly.

#include <memory>
#include <vector>

#include "modules/metrics/payload_subscriber.h"
#include "platform/foundation/notification_center.h"
#include "platform/native-modules/module.h"

namespace devicemetrics {

class MorvaselMetricsModule : public framework::Module {
 public:
  explicit MorvaselMetricsModule(std::weak_ptr<framework::ModuleContext> context);

  framework::Definition definition() override;

 private:
  framework::Record memorySnapshot() const;
  framework::Record batteryState() const;
  framework::Array pastMetricPayloads() const;
  framework::Record deviceState() const;

  void startObservingPayloads();
  void stopObservingPayloads();
  void startObservingDeviceState();
  void stopObservingDeviceState();

  std::weak_ptr<MorvaselMetricsModule> weakSelf();
  std::shared_ptr<MorvaselMetricsModule> strongSelf();

  // Thermal-state observer first, power-state second, while "onDeviceStateChange" is observed.
  std::vector<foundation::NotificationCenter::ObserverToken> observers;
  // Registered with the metric manager while "onMetricPayload" is observed; null otherwise.
  std::shared_ptr<PayloadSubscriber> payloadSubscriber;
};

}  // namespace devicemetrics
