/*
 * Tests Device's battery readings against settable sources, and that a new Environment starts with
 * monitoring off. Also tests the settable memory source behind ProcessMemory, and prints the test
 * machine's own readings.
 */
#include "platform/device/device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>

#include "platform/device/process_memory.h"
#include "platform/environment/environment.h"

namespace device {
namespace {

TEST(Device, BatteryIsUnknownUntilMonitoringIsOn) {
  platform::Environment env;
  auto battery = std::make_shared<SettableBatterySource>(BatteryReading{0.9f, BatteryState::Charging});
  auto& device = Device::current();
  device.setBatterySource(battery);
  EXPECT_FALSE(device.isBatteryMonitoringEnabled());
  // Monitoring is off, so take() answers the default reading without asking the source.
  EXPECT_EQ(device.batteryLevel(), -1.0f);
  EXPECT_EQ(device.batteryState(), BatteryState::Unknown);

  device.setBatteryMonitoringEnabled(true);
  EXPECT_EQ(device.batteryLevel(), 0.9f);
  EXPECT_EQ(device.batteryState(), BatteryState::Charging);
  battery->set({0.5f, BatteryState::Unplugged});
  // The level and the state were each taken once already, so this level reads the changed source.
  EXPECT_EQ(device.batteryLevel(), 0.5f);
  EXPECT_EQ(device.batteryState(), BatteryState::Unplugged);
}

class CountingBatterySource : public SettableBatterySource {
 public:
  using SettableBatterySource::SettableBatterySource;
  BatteryReading read() const override {
    // Counts every call that reaches the source; the counter is atomic and mutable because read()
    // is const and sources are read from any thread.
    ++reads;
    return SettableBatterySource::read();
  }
  mutable std::atomic<int> reads{0};
};

TEST(Device, LevelAndStateAskedTogetherComeFromOneReading) {
  platform::Environment env;
  auto battery = std::make_shared<CountingBatterySource>(BatteryReading{0.99f, BatteryState::Charging});
  auto& device = Device::current();
  device.setBatterySource(battery);
  device.setBatteryMonitoringEnabled(true);

  EXPECT_EQ(device.batteryLevel(), 0.99f);
  battery->set({1.0f, BatteryState::Full});  // the charge completes between the two calls
  // This is still the reading the level came from, since the state had not yet been taken from it.
  EXPECT_EQ(device.batteryState(), BatteryState::Charging);
  EXPECT_EQ(battery->reads, 1);

  // The next pair reads afresh, in either order.
  EXPECT_EQ(device.batteryState(), BatteryState::Full);
  // The state just above found its side taken and read afresh; this level shares that reading.
  EXPECT_EQ(device.batteryLevel(), 1.0f);
  EXPECT_EQ(battery->reads, 2);
  // Level after level: each call finds its side taken, so these two calls make reads 3 and 4.
  EXPECT_EQ(device.batteryLevel(), 1.0f);
  EXPECT_EQ(device.batteryLevel(), 1.0f);
  EXPECT_EQ(battery->reads, 4);
}

TEST(Device, EachEnvironmentStartsWithMonitoringOff) {
  {
    platform::Environment env;
    // Monitoring is switched on here only to show that the next Environment starts with it off
    // again.
    Device::current().setBatteryMonitoringEnabled(true);
  }
  platform::Environment env;
  EXPECT_FALSE(Device::current().isBatteryMonitoringEnabled());
}

TEST(ProcessMemory, SettableSourceReplacesTheMachine) {
  platform::Environment env;
  auto memory = std::make_shared<SettableMemorySource>();
  // The figures set here are what ProcessMemory is expected to answer, the code as well as the
  // footprint.
  memory->setTaskVmInfo(kKernSuccess, 123456);
  memory->setAvailableMemory(789);
  ProcessMemory::shared().setSource(memory);
  TaskVmInfo info;
  EXPECT_EQ(ProcessMemory::shared().taskVmInfo(info), kKernSuccess);
  EXPECT_EQ(info.physicalFootprint, 123456);
  EXPECT_EQ(ProcessMemory::shared().availableMemory(), 789u);
  memory->setTaskVmInfo(kKernFailure, 0);
  EXPECT_EQ(ProcessMemory::shared().taskVmInfo(info), kKernFailure);
}

// The figures of the machine the tests run on, printed for the test log.
TEST(MachineReadings, ArePlausible) {
  platform::Environment env;
  TaskVmInfo info;
  const int code = ProcessMemory::shared().taskVmInfo(info);
  const std::uint64_t available = ProcessMemory::shared().availableMemory();
  // Switched on first, otherwise the level would be -1 whatever the machine.
  Device::current().setBatteryMonitoringEnabled(true);
  const float level = Device::current().batteryLevel();
  const auto state = Device::current().batteryState();
  std::cout << "footprint code " << code << ", footprint " << info.physicalFootprint << " bytes, available "
            << available << " bytes (0: no limit), battery level " << level << ", state " << static_cast<int>(state)
            << '\n';

  // Asserted, since the footprint checks below mean nothing after a failure.
  ASSERT_EQ(code, kKernSuccess);
  EXPECT_GT(info.physicalFootprint, 0);
  // 64 << 30 bytes is 64 GiB, a bound no test process should reach.
  EXPECT_LT(info.physicalFootprint, std::int64_t{64} << 30);
  EXPECT_TRUE(level == -1.0f || (level >= 0.0f && level <= 1.0f));
  // An unknown level must come with an unknown state.
  if (level == -1.0f) {
    EXPECT_EQ(state, BatteryState::Unknown);
  }
}

}  // namespace
}  // namespace device
