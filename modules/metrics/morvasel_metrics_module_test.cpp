/*
 * Tests the metrics module through a JS driver that registers it as the JS side would, calling
 * functions synchronously or asynchronously and adding listeners that start and stop observation.
 * The fixture swaps memory, battery and process-information sources for settable ones and records
 * the thread each event is sent from. It then checks the definition's order, the figure-to-record
 * mappings, past and delivered payloads, the thread rules, and what remains registered after
 * stops, repeated starts and a module that disappears. settle must run after any delivery or state
 * change before the events are read. A last test drives real thermal-zone and power-profile files
 * through polling, and one without the fixture prints this machine's readings.
 */
#include "modules/metrics/morvasel_metrics_module.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <fstream>
#include <iostream>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/testing/temp_folder.h"
#include "platform/device/device.h"
#include "platform/device/process_memory.h"
#include "platform/environment/environment.h"
#include "platform/dispatch/main_queue.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/power_profile.h"
#include "platform/foundation/process_info.h"
#include "platform/foundation/thermal_zones.h"
#include "platform/metrics/metric_manager.h"
#include "platform/metrics/metric_payload_json.h"
#include "platform/native-modules/js_driver.h"

namespace devicemetrics {
namespace {

using framework::ComponentKind;
using framework::Record;
using framework::Value;

constexpr const char* kModule = "MorvaselMetrics";

// appVersion carries the given version, which the module's records return as "app_build". The
// tests expect the "2.5 sec" CPU figure to come back as cpu_s 3.0.
std::string payloadJson(const std::string& version) {
  return R"json({"timeStampBegin": "2024-05-01 00:00:00", "timeStampEnd": "2024-05-02 00:00:00", "appVersion": ")json" +
         version + R"json(", "cpuMetrics": {"cumulativeCPUTime": "2.5 sec"}})json";
}

std::shared_ptr<const metrics::MetricPayload> payload(const std::string& version) {
  // Takes the parsed value directly, so the JSON built above must parse.
  return std::make_shared<const metrics::MetricPayload>(metrics::payloadFromJson(payloadJson(version)).value());
}

// Events as the JS side receives them, on the JS thread.
class EventLog {
 public:
  framework::EventListener listener() {
    // The lambda holds a raw this, so the log has to outlive every registration of the listener it
    // returns.
    return [this](const Record& payload) {
      // Events arrive on the JS thread while the test thread reads them, hence the lock on both
      // sides.
      std::lock_guard lock(mutex_);
      events_.push_back(payload);
    };
  }
  std::vector<Record> events() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so callers can index it without holding the mutex.
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Record> events_;
};

// Where one event was sent from.
struct Send {
  std::string event;
  bool onMainThread;
  std::string threadName;
};

std::string currentThreadName() {
  // The buffer is larger than any thread name, and zero-filling keeps the result terminated even
  // if the call writes nothing.
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

class MetricsModuleTest : public ::testing::Test {
 protected:
  // Members are constructed before this body runs, so the driver already exists when the sources
  // are swapped; they are replaced before any test calls into the module.
  MetricsModuleTest() {
    device::ProcessMemory::shared().setSource(memory_);
    device::Device::current().setBatterySource(battery_);
    // With no folder, only delivered payloads appear in the past list; PastPayloads sets a folder
    // afterwards.
    metrics::MetricManager::sharedManager().setPastPayloadsFolder(std::nullopt);
    // Fixed values in place of the machine's thermal zones and power profile.
    processInfo().setThermalState(foundation::ThermalState::Nominal);
    processInfo().setLowPowerModeEnabled(false);
    // Records every sendEvent with whether it ran on the main thread and the thread's name, for
    // the tests on threads.
    driver_.runtime().setEventSendObserver([this](const std::string& event) {
      std::lock_guard lock(sendsMutex_);
      sends_.push_back({event, dispatch::MainQueue::isMainThread(), currentThreadName()});
    });
  }

  std::vector<Send> sends() const {
    std::lock_guard lock(sendsMutex_);
    return sends_;
  }
  // Runs a handler where the framework runs it: on its queue for asynchronous functions.
  void onAsyncQueue(const std::function<void()>& handler) { driver_.runtime().asyncQueue().sync([&] { handler(); }); }

  static metrics::MetricManager& manager() { return metrics::MetricManager::sharedManager(); }
  static foundation::ProcessInfo& processInfo() { return foundation::ProcessInfo::processInfo(); }

  // EXPECT rather than ASSERT, so a failed call is reported and its value is still returned for
  // the next check.
  Value call(const char* function) {
    const auto result = driver_.callSync(kModule, function);
    EXPECT_TRUE(result.ok) << result.message;
    return result.value;
  }
  Value callAsync(const char* function) {
    const auto result = driver_.callAsyncAndWait(kModule, function);
    EXPECT_TRUE(result.ok) << result.message;
    return result.value;
  }
  // Lets every queued delivery, handler and event through.
  void settle() {
    // Deliveries are waited for first, because they produce the sends that flush then passes
    // through to the JS side.
    manager().waitForDeliveries();
    driver_.flush();
  }
  const framework::Definition& registeredDefinition() {
    return driver_.runtime().registry().find(kModule)->definition;
  }

  // Declared first, so it outlives the driver, which is destroyed first because it is declared
  // last.
  platform::Environment env_;
  mutable std::mutex sendsMutex_;
  std::vector<Send> sends_;
  std::shared_ptr<device::SettableMemorySource> memory_ = std::make_shared<device::SettableMemorySource>();
  std::shared_ptr<device::SettableBatterySource> battery_ = std::make_shared<device::SettableBatterySource>();
  framework::JsDriver driver_{{framework::moduleEntry<MorvaselMetricsModule>()}};
};

// A handler of a definition by kind and tied event.
const std::function<void()>& handler(const framework::Definition& definition, ComponentKind kind, const char* event) {
  // Returns a reference into the definition, so callers must use it while that definition is
  // alive. A missing kind or event throws.
  for (const auto* component : definition.componentsOf(kind)) {
    if (component->event == event) return component->handler;
  }
  throw std::logic_error("no such handler");
}

TEST_F(MetricsModuleTest, DefinitionListsTheComponentsInOrder) {
  const auto& definition = registeredDefinition();
  // Mirrors the builder chain call by call; any reordering there fails here.
  EXPECT_EQ(definition.kinds(),
            (std::vector<ComponentKind>{ComponentKind::Name, ComponentKind::Function, ComponentKind::Events,
                                        ComponentKind::AsyncFunction, ComponentKind::AsyncFunction,
                                        ComponentKind::StartObserving, ComponentKind::StopObserving,
                                        ComponentKind::Function, ComponentKind::StartObserving,
                                        ComponentKind::StopObserving}));
  std::vector<std::string> labels;
  for (const auto& component : definition.components) labels.push_back(component.label());
  EXPECT_EQ(labels, (std::vector<std::string>{kModule, "memorySnapshot", "onDeviceStateChange,onMetricPayload",
                                              "batteryState", "pastMetricPayloads", "onMetricPayload",
                                              "onMetricPayload", "deviceState", "onDeviceStateChange",
                                              "onDeviceStateChange"}));
  EXPECT_EQ(definition.findFunction("batteryState")->queue.kind, framework::FunctionQueue::Kind::Main);
  EXPECT_EQ(definition.findFunction("pastMetricPayloads")->queue.kind, framework::FunctionQueue::Kind::AsyncQueue);
}

struct MemoryCase {
  std::string name;
  int code;
  std::int64_t footprint;
  std::uint64_t available;
  Record expected;
};

class MemorySnapshot : public MetricsModuleTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(MemorySnapshot, KeepsBothKeys) {
  // KeepsBothKeys: both keys must be present even when their value is null.
  memory_->setTaskVmInfo(GetParam().code, GetParam().footprint);
  memory_->setAvailableMemory(GetParam().available);
  EXPECT_EQ(call("memorySnapshot"), Value(GetParam().expected));
}

// Integers come back as doubles, so 52'428'800 is expected as 52'428'800.0. The largest unsigned
// available figure turns negative through the signed cast and is expected as null.
INSTANTIATE_TEST_SUITE_P(
    Figures, MemorySnapshot,
    ::testing::Values(
        MemoryCase{"NoLimit", device::kKernSuccess, 52'428'800, 0, {{"footprint", 52'428'800.0}, {"available", Value::null()}}},
        MemoryCase{"Both", device::kKernSuccess, 1'000, 3'000'000'000, {{"footprint", 1'000.0}, {"available", 3e9}}},
        MemoryCase{"TaskInfoFails", device::kKernFailure, 1'000, 4'096, {{"footprint", Value::null()}, {"available", 4'096.0}}},
        MemoryCase{"AvailableBeyondSigned", device::kKernSuccess, 1, std::numeric_limits<std::uint64_t>::max(),
                   {{"footprint", 1.0}, {"available", Value::null()}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(MetricsModuleTest, UnknownBatterySwitchesMonitoringOn) {
  // No battery reading has been set yet; the first call has to switch monitoring on and report
  // null and "unknown".
  EXPECT_FALSE(device::Device::current().isBatteryMonitoringEnabled());
  EXPECT_EQ(callAsync("batteryState"), Value(Record{{"level", Value::null()}, {"state", "unknown"}}));
  EXPECT_TRUE(device::Device::current().isBatteryMonitoringEnabled());
  battery_->set({0.5f, device::BatteryState::Charging});
  EXPECT_EQ(callAsync("batteryState"), Value(Record{{"level", 0.5}, {"state", "charging"}}));
  EXPECT_TRUE(device::Device::current().isBatteryMonitoringEnabled());
}

TEST_F(MetricsModuleTest, BatteryLevelWidenedExactly) {
  battery_->set({0.9f, device::BatteryState::Unplugged});
  const auto record = callAsync("batteryState").asRecord();
  // The exact double of 0.9f is expected; the next check shows it lies below 0.9.
  EXPECT_EQ(record.find("level")->asNumber(), static_cast<double>(0.9f));
  EXPECT_LT(record.find("level")->asNumber(), 0.9);
}

TEST_F(MetricsModuleTest, BatteryStatesByName) {
  // 0 and 4 both map to "unknown", covering the value below the named range and the one above it.
  const std::vector<std::pair<int, std::string>> names{{0, "unknown"}, {1, "unplugged"}, {2, "charging"}, {3, "full"}, {4, "unknown"}};
  for (const auto& [state, name] : names) {
    battery_->set({1.0f, static_cast<device::BatteryState>(state)});
    EXPECT_EQ(callAsync("batteryState").asRecord().find("state")->asString(), name) << state;
  }
}

TEST_F(MetricsModuleTest, DeviceStateNamesTheThermalState) {
  // -1 and 4 check both sides of the named range.
  const std::vector<std::pair<int, std::string>> names{
      {0, "nominal"}, {1, "fair"}, {2, "serious"}, {3, "critical"}, {4, "unknown"}, {-1, "unknown"}};
  for (const auto& [state, name] : names) {
    processInfo().setThermalState(static_cast<foundation::ThermalState>(state));
    EXPECT_EQ(call("deviceState"), Value(Record{{"thermal", name}, {"lowPower", false}})) << state;
  }
  processInfo().setLowPowerModeEnabled(true);
  EXPECT_EQ(call("deviceState").asRecord().find("lowPower")->asBool(), true);
}

class PastPayloads : public MetricsModuleTest {
 protected:
  // Runs after the base constructor has cleared the folder, so only this fixture sees files.
  PastPayloads() { manager().setPastPayloadsFolder(folder_.path()); }

  platform::testing::TempFolder folder_;
};

TEST_F(PastPayloads, NoneGivesAnEmptyList) { EXPECT_EQ(callAsync("pastMetricPayloads"), Value(framework::Array{})); }

TEST_F(PastPayloads, ThreeInTheManagersOrder) {
  // Files are written as p3, p1, p2, yet the list must come back with app_build 1, 2, 3. All three
  // use the same CPU figure, expected as 3.0.
  for (const char* version : {"3", "1", "2"}) std::ofstream(folder_.path() / (std::string("p") + version + ".json")) << payloadJson(version);
  const auto list = callAsync("pastMetricPayloads");
  ASSERT_TRUE(list.isArray());
  ASSERT_EQ(list.asArray().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& record = list.asArray()[i].asRecord();
    EXPECT_EQ(record.find("app_build")->asString(), std::to_string(i + 1));
    EXPECT_EQ(record.find("cpu_s")->asNumber(), 3.0);
  }
}

TEST_F(PastPayloads, IncludeWhatWasDeliveredSince) {
  // One payload is on disk; two more are delivered while a listener is active, and all three must
  // appear in the past list.
  std::ofstream(folder_.path() / "2024-05-01.json") << payloadJson("1");
  EventLog log;
  driver_.addListener(kModule, "onMetricPayload", log.listener());
  // Adding the first listener and flushing runs the start handler, so the subscriber exists before
  // deliver.
  driver_.flush();
  manager().deliver({payload("2"), payload("3")});
  settle();
  ASSERT_EQ(log.events().size(), 2u);
  const auto list = callAsync("pastMetricPayloads").asArray();
  ASSERT_EQ(list.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(list[i].asRecord().find("app_build")->asString(), std::to_string(i + 1));
  // The delivered record and the past one are the same record.
  EXPECT_EQ(list[1].asRecord(), log.events()[0]);
}

TEST_F(MetricsModuleTest, OneDeliveryOfTwoPayloadsSendsTwoEventsInOrder) {
  EventLog log;
  driver_.addListener(kModule, "onMetricPayload", log.listener());
  driver_.flush();
  ASSERT_EQ(manager().subscriberCount(), 1u);

  // One delivery with two payloads has to produce two events, in list order.
  manager().deliver({payload("first"), payload("second")});
  settle();

  const auto events = log.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].find("app_build")->asString(), "first");
  EXPECT_EQ(events[1].find("app_build")->asString(), "second");
  // The begin timestamp comes back reformatted, not as the text in the JSON.
  EXPECT_EQ(events[0].find("begin")->asString(), "2024-05-01T00:00:00Z");
}

TEST_F(MetricsModuleTest, NothingAfterTheModuleIsGone) {
  EventLog payloads;
  EventLog states;
  driver_.addListener(kModule, "onMetricPayload", payloads.listener());
  driver_.addListener(kModule, "onDeviceStateChange", states.listener());
  driver_.flush();

  // A second instance starts observing, then goes away without stopping.
  auto orphan = std::make_shared<MorvaselMetricsModule>(driver_.runtime().context());
  {
    // The block drops the definition, whose lambdas hold the orphan strongly. After it ends, the
    // orphan pointer is the only owner, so the reset below destroys the module.
    auto definition = orphan->definition();
    onAsyncQueue(handler(definition, ComponentKind::StartObserving, "onMetricPayload"));
    onAsyncQueue(handler(definition, ComponentKind::StartObserving, "onDeviceStateChange"));
  }
  std::weak_ptr<MorvaselMetricsModule> gone = orphan;
  orphan.reset();
  ASSERT_TRUE(gone.expired());
  // Its registrations stay; they find the module gone.
  EXPECT_EQ(manager().subscriberCount(), 2u);

  manager().deliver({payload("only")});
  // Nominal to Fair fires a thermal notification. The orphan's observer finds its module gone and
  // returns, so only the registered module's event is counted.
  processInfo().setThermalState(foundation::ThermalState::Fair);
  settle();

  EXPECT_EQ(payloads.events().size(), 1u);  // the registered module's alone
  EXPECT_EQ(states.events().size(), 1u);
}

TEST_F(MetricsModuleTest, EachKindOfChangeSendsBothFields) {
  EventLog log;
  driver_.addListener(kModule, "onDeviceStateChange", log.listener());
  driver_.flush();

  // Each change is settled on its own, so each produces one event carrying both current fields.
  processInfo().setThermalState(foundation::ThermalState::Serious);
  settle();
  processInfo().setLowPowerModeEnabled(true);
  settle();

  EXPECT_EQ(log.events(), (std::vector<Record>{{{"thermal", "serious"}, {"lowPower", false}},
                                               {{"thermal", "serious"}, {"lowPower", true}}}));
}

TEST_F(MetricsModuleTest, NothingAfterStopObservingDeviceState) {
  // Counted relative to the starting count, because the center may already hold other
  // registrations. The listener adds two: the thermal observer and the power observer.
  const auto registrationsBefore = foundation::NotificationCenter::defaultCenter().registrationCount();
  EventLog log;
  const auto listener = driver_.addListener(kModule, "onDeviceStateChange", log.listener());
  driver_.flush();
  EXPECT_EQ(foundation::NotificationCenter::defaultCenter().registrationCount(), registrationsBefore + 2);
  driver_.removeListener(listener);
  driver_.flush();
  EXPECT_EQ(foundation::NotificationCenter::defaultCenter().registrationCount(), registrationsBefore);

  // Both kinds of change are made after the stop; neither may reach the log.
  processInfo().setThermalState(foundation::ThermalState::Critical);
  processInfo().setLowPowerModeEnabled(true);
  settle();
  EXPECT_TRUE(log.events().empty());
}

TEST_F(MetricsModuleTest, StopObservingPayloadsRemovesTheSubscriberOnce) {
  EventLog log;
  const auto listener = driver_.addListener(kModule, "onMetricPayload", log.listener());
  driver_.flush();
  ASSERT_EQ(manager().subscriberCount(), 1u);
  driver_.removeListener(listener);
  driver_.flush();
  EXPECT_EQ(manager().subscriberCount(), 0u);

  // The framework never stops twice in a row; a second stop finds nothing and does nothing.
  onAsyncQueue(handler(registeredDefinition(), ComponentKind::StopObserving, "onMetricPayload"));
  // Stopping device state with nothing observed loops over an empty list and leaves the counts
  // alone.
  onAsyncQueue(handler(registeredDefinition(), ComponentKind::StopObserving, "onDeviceStateChange"));
  EXPECT_EQ(manager().subscriberCount(), 0u);

  manager().deliver({payload("late")});
  settle();
  EXPECT_TRUE(log.events().empty());
}

TEST_F(MetricsModuleTest, DeviceStateEventIsSentFromTheMainThreadWhereverTheChangeWasMade) {
  EventLog log;
  driver_.addListener(kModule, "onDeviceStateChange", log.listener());
  driver_.flush();
  // The change is made and the thread joined before settle, so the notification is already queued
  // for the main queue.
  std::thread([] { foundation::ProcessInfo::processInfo().setThermalState(foundation::ThermalState::Fair); }).join();
  settle();
  const auto sent = sends();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].event, "onDeviceStateChange");
  EXPECT_TRUE(sent[0].onMainThread);
  EXPECT_EQ(log.events().size(), 1u);
}

// The callback converts each payload and sends its event in one go, so the sending thread is the
// converting one.
TEST_F(MetricsModuleTest, PayloadsAreConvertedAndSentOnTheDeliveryThread) {
  EventLog log;
  driver_.addListener(kModule, "onMetricPayload", log.listener());
  driver_.flush();
  manager().deliver({payload("a"), payload("b")});
  settle();
  const auto sent = sends();
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& send : sent) {
    EXPECT_EQ(send.event, "onMetricPayload");
    // The subscriber callback converts each payload and sends its event in one step, so every send
    // happens on the delivery thread.
    EXPECT_EQ(send.threadName, "metrics.deliver");  // "metrics.delivery", cut to the 15 characters a name keeps
  }
}

// Records, for each read, whether it ran on the main thread. The vector is mutable because read is
// const.
class ThreadRecordingBattery : public device::BatterySource {
 public:
  device::BatteryReading read() const override {
    std::lock_guard lock(mutex_);
    onMainThread_.push_back(dispatch::MainQueue::isMainThread());
    return {0.25f, device::BatteryState::Unplugged};
  }
  std::vector<bool> onMainThread() const {
    std::lock_guard lock(mutex_);
    return onMainThread_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<bool> onMainThread_;
};

TEST_F(MetricsModuleTest, BatteryStateIsReadOnTheMainQueue) {
  auto battery = std::make_shared<ThreadRecordingBattery>();
  device::Device::current().setBatterySource(battery);
  // 0.25f is exact in double, so it compares equal to 0.25.
  EXPECT_EQ(callAsync("batteryState"), Value(Record{{"level", 0.25}, {"state", "unplugged"}}));
  EXPECT_EQ(battery->onMainThread(), (std::vector<bool>{true}));  // one reading for both figures
}

// A second start without a stop releases what the field held without removing it: the old
// subscriber and observers stay registered and still reach the living module, and the stop then
// removes only the new ones.
TEST_F(MetricsModuleTest, SecondStartReleasesTheEarlierRegistrationsWithoutRemovingThem) {
  auto& center = foundation::NotificationCenter::defaultCenter();
  const auto registrationsBefore = center.registrationCount();
  EventLog payloads, states;
  const auto payloadListener = driver_.addListener(kModule, "onMetricPayload", payloads.listener());
  const auto stateListener = driver_.addListener(kModule, "onDeviceStateChange", states.listener());
  driver_.flush();
  // Runs the start handlers a second time on top of the listeners' own starts: two subscribers and
  // four observers, all reaching the same living module.
  onAsyncQueue(handler(registeredDefinition(), ComponentKind::StartObserving, "onMetricPayload"));
  onAsyncQueue(handler(registeredDefinition(), ComponentKind::StartObserving, "onDeviceStateChange"));
  EXPECT_EQ(manager().subscriberCount(), 2u);
  EXPECT_EQ(center.registrationCount(), registrationsBefore + 4);

  manager().deliver({payload("twice")});
  // One low-power change reaches both power observers, hence two state events; one delivery
  // reaches both subscribers, hence two payload events.
  processInfo().setLowPowerModeEnabled(true);
  settle();
  EXPECT_EQ(payloads.events().size(), 2u);
  EXPECT_EQ(states.events().size(), 2u);

  driver_.removeListener(payloadListener);
  driver_.removeListener(stateListener);
  driver_.flush();
  // The stops remove only what the fields held last; one subscriber and two observers from the
  // first start remain.
  EXPECT_EQ(manager().subscriberCount(), 1u);
  EXPECT_EQ(center.registrationCount(), registrationsBefore + 2);
}

// The machine's files as fixtures: a thermal zone and the platform profile, changed while the
// JS side listens, reach it at the next poll of the process information.
TEST_F(MetricsModuleTest, ChangesInTheMachinesFilesReachTheListenerAtTheNextPoll) {
  const platform::testing::TempFolder folder;
  const std::filesystem::path& tree = folder.path();
  // The zone has a passive trip point and a temp below it; the profile reads "balanced".
  const auto zone = tree / "thermal" / "thermal_zone0";
  std::filesystem::create_directories(zone);
  std::ofstream(zone / "trip_point_0_type") << "passive\n";
  std::ofstream(zone / "trip_point_0_temp") << "85000\n";
  std::ofstream(zone / "temp") << "45000\n";
  std::ofstream(tree / "platform_profile") << "balanced\n";
  // The process information now reads these files instead of the fixed values set by the fixture.
  processInfo().setThermalSource([zones = foundation::ThermalZones(tree / "thermal")] { return zones.read(); });
  processInfo().setLowPowerSource(
      [profile = foundation::PowerProfile(tree / "platform_profile", nullptr)] { return profile.isLowPower(); });

  EventLog log;
  const auto listener = driver_.addListener(kModule, "onDeviceStateChange", log.listener());
  driver_.flush();
  // Moves the main queue's clock one poll interval ahead, then lets the resulting notification and
  // event through.
  auto poll = [&] {
    env_.mainQueue().advanceBy(foundation::ProcessInfo::kPollIntervalSeconds);
    settle();
  };
  // The first poll reads the same nominal, not-low-power state the fixture set, so no event is
  // expected from it.
  poll();
  // Raises temp past the trip point's value; the next poll must report "serious" with low power
  // still false.
  std::ofstream(zone / "temp") << "91000\n";
  poll();
  // The "low-power" profile must read as low power at the next poll.
  std::ofstream(tree / "platform_profile") << "low-power\n";
  poll();
  // Nothing changed since the last poll, so this poll adds no event.
  poll();
  EXPECT_EQ(log.events(), (std::vector<Record>{{{"thermal", "serious"}, {"lowPower", false}},
                                               {{"thermal", "serious"}, {"lowPower", true}}}));
  driver_.removeListener(listener);
  driver_.flush();
  // Removing the last listener ends polling along with the observation.
  EXPECT_FALSE(processInfo().isPolling());
}

// The figures of the machine the tests run on, through the module, for the test log.
TEST(MetricsModuleOnThisMachine, ReadingsArePlausible) {
  // No fixture: real sources, so the checks allow null available memory and a null battery level.
  platform::Environment env;
  framework::JsDriver driver({framework::moduleEntry<MorvaselMetricsModule>()});
  const auto memory = driver.callSync(kModule, "memorySnapshot");
  const auto battery = driver.callAsyncAndWait(kModule, "batteryState");
  const auto state = driver.callSync(kModule, "deviceState");
  std::cout << "memorySnapshot " << framework::toJson(memory.value) << "\nbatteryState "
            << framework::toJson(battery.value) << "\ndeviceState " << framework::toJson(state.value) << '\n';
  // The readings are printed before the assertions, so they reach the log even when a call fails.
  ASSERT_TRUE(memory.ok && battery.ok && state.ok);
  const auto* footprint = memory.value.asRecord().find("footprint");
  ASSERT_TRUE(footprint && footprint->isNumber());
  EXPECT_GT(footprint->asNumber(), 0);
  const auto* available = memory.value.asRecord().find("available");
  ASSERT_TRUE(available);
  // Null or positive, matching the module's rule for available memory.
  EXPECT_TRUE(available->isNull() || available->asNumber() > 0);
  const auto* level = battery.value.asRecord().find("level");
  ASSERT_TRUE(level);
  // Null when no level is known; otherwise a fraction between 0 and 1.
  EXPECT_TRUE(level->isNull() || (level->asNumber() >= 0 && level->asNumber() <= 1));
}

}  // namespace
}  // namespace devicemetrics
