/*
 * Exposes process memory, battery, thermal and low-power state, and metric payloads to the JS side
 * through a framework definition whose lambdas call the private readers. Each reader queries a
 * shared platform object on every call and builds a fresh record, turning enums into fixed names
 * and unusable figures into null. The four observing handlers register weak-capturing callbacks
 * with the metric manager or the notification center. They keep what they registered in the two
 * fields so that the matching stop handler can remove it. Both callbacks turn each change into a
 * sendEvent on the module while it is still alive.
 */
#include "modules/metrics/morvasel_metrics_module.h"

#include <cstdint>

#include "modules/metrics/payload_to_dictionary.h"
#include "platform/device/device.h"
#include "platform/device/process_memory.h"
#include "platform/foundation/process_info.h"
#include "platform/metrics/metric_manager.h"
#include "platform/native-modules/definition.h"

namespace devicemetrics {

namespace {

constexpr const char* kModuleName = "MorvaselMetrics";
constexpr const char* kOnDeviceStateChange = "onDeviceStateChange";
constexpr const char* kOnMetricPayload = "onMetricPayload";

constexpr const char* kFootprint = "footprint";
constexpr const char* kAvailable = "available";
constexpr const char* kLevel = "level";
constexpr const char* kState = "state";
constexpr const char* kThermal = "thermal";
constexpr const char* kLowPower = "lowPower";

constexpr const char* kUnplugged = "unplugged";
constexpr const char* kCharging = "charging";
constexpr const char* kFull = "full";
constexpr const char* kNominal = "nominal";
constexpr const char* kFair = "fair";
constexpr const char* kSerious = "serious";
constexpr const char* kCritical = "critical";
constexpr const char* kUnknown = "unknown";

// Switches on the integer value, so 0 and any value outside 1 to 3 (the tests use 0 and 4) come
// back as "unknown".
const char* batteryStateName(device::BatteryState state) {
  switch (static_cast<int>(state)) {
    case 1: return kUnplugged;
    case 2: return kCharging;
    case 3: return kFull;
    default: return kUnknown;
  }
}

// Only 0 to 3 have names; anything else, such as 4 or -1 in the tests, reads "unknown".
const char* thermalStateName(foundation::ThermalState state) {
  switch (static_cast<int>(state)) {
    case 0: return kNominal;
    case 1: return kFair;
    case 2: return kSerious;
    case 3: return kCritical;
    default: return kUnknown;
  }
}

}  // namespace

MorvaselMetricsModule::MorvaselMetricsModule(std::weak_ptr<framework::ModuleContext> context)
    : framework::Module(std::move(context)) {}

framework::Definition MorvaselMetricsModule::definition() {
  // Functions and handlers hold the module strongly: the framework keeps them only as long as it
  // keeps the module.
  auto self = strongSelf();
  // Components appear in the definition in builder-call order, and runOnMainQueue applies to the
  // asyncFunction just before it: batteryState runs on the main queue, while pastMetricPayloads
  // stays on the async queue. Moving any call changes the order the tests check.
  return framework::DefinitionBuilder()
      .name(kModuleName)
      .function("memorySnapshot", [self] { return self->memorySnapshot(); })
      .events({kOnDeviceStateChange, kOnMetricPayload})
      .asyncFunction("batteryState", [self] { return self->batteryState(); })
      .runOnMainQueue()
      .asyncFunction("pastMetricPayloads", [self] { return self->pastMetricPayloads(); })
      .onStartObserving(kOnMetricPayload, [self] { self->startObservingPayloads(); })
      .onStopObserving(kOnMetricPayload, [self] { self->stopObservingPayloads(); })
      .function("deviceState", [self] { return self->deviceState(); })
      .onStartObserving(kOnDeviceStateChange, [self] { self->startObservingDeviceState(); })
      .onStopObserving(kOnDeviceStateChange, [self] { self->stopObservingDeviceState(); })
      .build();
}

// Footprint is null whenever taskVmInfo returns anything but kKernSuccess. Available is null when
// the cast figure is zero or negative. Examples: 0 gives null, and the largest unsigned value
// casts to -1, which also gives null.
framework::Record MorvaselMetricsModule::memorySnapshot() const {
  auto& memory = device::ProcessMemory::shared();
  device::TaskVmInfo info{};
  const int code = memory.taskVmInfo(info);
  // The figure is unsigned; one that does not fit a signed 64-bit integer counts as none.
  const auto available = static_cast<std::int64_t>(memory.availableMemory());
  return {
      {kFootprint, code == device::kKernSuccess ? framework::Value(info.physicalFootprint) : framework::Value::null()},
      {kAvailable, available > 0 ? framework::Value(available) : framework::Value::null()},
  };
}

framework::Record MorvaselMetricsModule::batteryState() const {
  auto& device = device::Device::current();
  // Switched on before every read and never switched off. The tests see it off before the first
  // call and on after it.
  device.setBatteryMonitoringEnabled(true);
  // A negative level gives null. The settable source's initial reading yields a null level and
  // "unknown".
  const float level = device.batteryLevel();
  const auto state = device.batteryState();
  // Widened as it is: 0.9f reads as 0.89999997615814209, not as 0.9.
  return {
      {kLevel, level < 0 ? framework::Value::null() : framework::Value(static_cast<double>(level))},
      {kState, batteryStateName(state)},
  };
}

// Records come back in the manager's order. They include payloads delivered since start, not just
// those read from its folder.
framework::Array MorvaselMetricsModule::pastMetricPayloads() const {
  framework::Array records;
  for (const auto& payload : metrics::MetricManager::sharedManager().pastPayloads()) {
    records.emplace_back(payloadToDictionary(*payload));
  }
  return records;
}

// Both fields are read on each call. The device-state event reuses this, so every event carries
// both fields whichever one changed.
framework::Record MorvaselMetricsModule::deviceState() const {
  const auto& info = foundation::ProcessInfo::processInfo();
  return {
      {kThermal, thermalStateName(info.thermalState())},
      {kLowPower, info.isLowPowerModeEnabled()},
  };
}

void MorvaselMetricsModule::startObservingPayloads() {
  // Runs on the manager's delivery thread and converts each payload there. The module is locked
  // once per payload: if it goes away mid-delivery, the remaining payloads are skipped, and
  // continue means each later lock simply fails as well.
  auto onPayloads = [weak = weakSelf()](const metrics::PayloadList& payloads) {
    for (const auto& payload : payloads) {
      const auto module = weak.lock();
      if (!module) continue;
      module->sendEvent(kOnMetricPayload, payloadToDictionary(*payload));
    }
  };
  // A subscriber held before is released here, not removed from the manager.
  payloadSubscriber = std::make_shared<PayloadSubscriber>(std::move(onPayloads));
  metrics::MetricManager::sharedManager().addSubscriber(payloadSubscriber);
}

void MorvaselMetricsModule::stopObservingPayloads() {
  // The null check and the reset make a second stop, or a stop without a start, do nothing.
  if (payloadSubscriber) metrics::MetricManager::sharedManager().removeSubscriber(payloadSubscriber);
  payloadSubscriber.reset();
}

void MorvaselMetricsModule::startObservingDeviceState() {
  auto& center = foundation::NotificationCenter::defaultCenter();
  // Registered on the main operation queue, so the event is sent from the main thread whatever
  // thread made the change. A module that is gone is skipped without unregistering.
  const auto onChange = [weak = weakSelf()](const foundation::Notification&) {
    const auto module = weak.lock();
    if (!module) return;
    module->sendEvent(kOnDeviceStateChange, module->deviceState());
  };
  std::vector<foundation::NotificationCenter::ObserverToken> tokens;
  // Tokens are pushed in this order, which gives the thermal-first, power-second layout of the
  // field.
  for (const char* name : {foundation::kThermalStateDidChangeNotification, foundation::kPowerStateDidChangeNotification}) {
    tokens.push_back(center.addObserver(name, nullptr, foundation::mainOperationQueue(), onChange));
  }
  // A list held before is released here; its tokens stay registered.
  observers = std::move(tokens);
}

void MorvaselMetricsModule::stopObservingDeviceState() {
  auto& center = foundation::NotificationCenter::defaultCenter();
  // Clearing afterwards turns a repeated stop into a loop over an empty list.
  for (const auto& token : observers) center.removeObserver(token);
  observers.clear();
}

// Goes through strongSelf, so this too requires that a shared_ptr already owns the module. Without
// one, shared_from_this throws std::bad_weak_ptr.
std::weak_ptr<MorvaselMetricsModule> MorvaselMetricsModule::weakSelf() { return strongSelf(); }

std::shared_ptr<MorvaselMetricsModule> MorvaselMetricsModule::strongSelf() {
  return std::static_pointer_cast<MorvaselMetricsModule>(shared_from_this());
}

}  // namespace devicemetrics
