/*
 * Builds a small power-supply tree in a temporary folder for each case, with one subfolder per
 * supply and one file per attribute. It then checks that a source rooted there reads the expected
 * level and state. The cases run as one parameterized test, each named after its case's name
 * field. A separate test points the source at a folder that does not exist. The cases cover which
 * supplies are filtered out (mains, peripherals, absent batteries), the status mapping, the
 * capacity range check and the ways several batteries combine.
 */
#include "platform/device/power_supply_battery_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/base/testing/temp_folder.h"

namespace device {
namespace {

using Attributes = std::map<std::string, std::string>;

// One supply: its name becomes the subfolder, and each attribute pair becomes a file name and that
// file's one-line content.
struct Supply {
  std::string name;
  Attributes attributes;
};

// The name also becomes the generated test's suffix, so it may hold only letters, digits and
// underscores.
struct BatteryCase {
  std::string name;
  std::vector<Supply> supplies;
  // The reading read() must give, compared with EXPECT_EQ, so BatteryReading needs an equality
  // operator.
  BatteryReading expected;
};

// Each case gets its own fixture object and so its own root_ folder, so no case sees another's
// supplies.
class PowerSupplyBattery : public ::testing::TestWithParam<BatteryCase> {
 protected:
  platform::testing::TempFolder root_;
};

TEST_P(PowerSupplyBattery, ReadsTheSystemBattery) {
  for (const auto& supply : GetParam().supplies) {
    std::filesystem::create_directory(root_.path() / supply.name);
    // Each value is written with a trailing newline, as one line of text, and attribute() keeps
    // only that first line.
    for (const auto& [name, value] : supply.attributes) std::ofstream(root_.path() / supply.name / name) << value << '\n';
  }
  // The source is built on the finished tree, so the read sees every supply of the case at once.
  EXPECT_EQ(PowerSupplyBatterySource(root_.path()).read(), GetParam().expected);
}

// A mains supply has type Mains, so it is never taken for a battery and must leave the result
// unchanged.
const Attributes kMains{{"type", "Mains"}, {"online", "1"}};

// Worked values: TwoBatteriesByCharge gives (1 + 4) / (4 + 4) = 0.625 and reads Full since both
// batteries report Full. TwoBatteriesOneUnknown has no energy or charge figures, so it takes the
// capacities' mean, (100 + 60) / 2 = 0.8, and its Unknown status keeps the state Unknown.
// CapacityOutOfRange drops 140 to give -1 while its Full status still holds.
// SecondBatteryWithoutLevel gives -1 because the mean needs every capacity.
INSTANTIATE_TEST_SUITE_P(
    Supplies, PowerSupplyBattery,
    ::testing::Values(
        BatteryCase{"NoSupplies", {}, {-1, BatteryState::Unknown}},
        BatteryCase{"MainsOnly", {{"AC", kMains}}, {-1, BatteryState::Unknown}},
        BatteryCase{"Discharging",
                    {{"AC", kMains}, {"BAT0", {{"type", "Battery"}, {"capacity", "90"}, {"status", "Discharging"}}}},
                    {0.9f, BatteryState::Unplugged}},
        BatteryCase{"Charging", {{"BAT0", {{"type", "Battery"}, {"capacity", "41"}, {"status", "Charging"}}}},
                    {0.41f, BatteryState::Charging}},
        BatteryCase{"HeldBelowFull", {{"BAT0", {{"type", "Battery"}, {"capacity", "80"}, {"status", "Not charging"}}}},
                    {0.8f, BatteryState::Charging}},
        BatteryCase{"Full", {{"BAT0", {{"type", "Battery"}, {"capacity", "100"}, {"status", "Full"}}}},
                    {1.0f, BatteryState::Full}},
        BatteryCase{"StatusUnknown", {{"BAT0", {{"type", "Battery"}, {"capacity", "55"}, {"status", "Unknown"}}}},
                    {0.55f, BatteryState::Unknown}},
        BatteryCase{"NoCapacity", {{"BAT0", {{"type", "Battery"}, {"status", "Charging"}}}}, {-1, BatteryState::Charging}},
        BatteryCase{"CapacityOutOfRange", {{"BAT0", {{"type", "Battery"}, {"capacity", "140"}, {"status", "Full"}}}},
                    {-1, BatteryState::Full}},
        BatteryCase{"PeripheralIgnored",
                    {{"hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "10"}, {"status", "Discharging"}}}},
                    {-1, BatteryState::Unknown}},
        BatteryCase{"AbsentBatteryIgnored", {{"BAT0", {{"type", "Battery"}, {"present", "0"}, {"capacity", "0"}}}},
                    {-1, BatteryState::Unknown}},
        BatteryCase{"NotChargingAtFullReadsFull",
                    {{"AC", kMains}, {"BAT0", {{"type", "Battery"}, {"capacity", "100"}, {"status", "Not charging"}}}},
                    {1.0f, BatteryState::Full}},
        BatteryCase{"NotChargingAtFullEnergyReadsFull",
                    {{"BAT0", {{"type", "Battery"}, {"energy_now", "50000000"}, {"energy_full", "50000000"},
                               {"status", "Not charging"}}}},
                    {1.0f, BatteryState::Full}},
        // Two batteries add up by energy: (10 + 30) / (20 + 60) Wh is 50 %, not the mean of 50 % and 50 %...
        BatteryCase{"TwoBatteriesByEnergy",
                    {{"BAT0", {{"type", "Battery"}, {"capacity", "50"}, {"energy_now", "10000000"},
                               {"energy_full", "20000000"}, {"status", "Discharging"}}},
                     {"BAT1", {{"type", "Battery"}, {"capacity", "50"}, {"energy_now", "30000000"},
                               {"energy_full", "60000000"}, {"status", "Not charging"}}}},
                    {0.5f, BatteryState::Unplugged}},
        // ...and here (18 + 6) / (20 + 60) Wh is 30 %, where the capacities' mean would say 55 %.
        BatteryCase{"TwoBatteriesUnevenByEnergy",
                    {{"BAT0", {{"type", "Battery"}, {"capacity", "90"}, {"energy_now", "18000000"},
                               {"energy_full", "20000000"}, {"status", "Charging"}}},
                     {"BAT1", {{"type", "Battery"}, {"capacity", "10"}, {"energy_now", "6000000"},
                               {"energy_full", "60000000"}, {"status", "Not charging"}}}},
                    {0.3f, BatteryState::Charging}},
        BatteryCase{"TwoBatteriesByCharge",
                    {{"BAT0", {{"type", "Battery"}, {"charge_now", "1000000"}, {"charge_full", "4000000"}, {"status", "Full"}}},
                     {"BAT1", {{"type", "Battery"}, {"charge_now", "4000000"}, {"charge_full", "4000000"}, {"status", "Full"}}}},
                    {0.625f, BatteryState::Full}},
        BatteryCase{"TwoBatteriesByCapacityAlone",
                    {{"BAT0", {{"type", "Battery"}, {"capacity", "100"}, {"status", "Full"}}},
                     {"BAT1", {{"type", "Battery"}, {"capacity", "100"}, {"status", "Not charging"}}}},
                    {1.0f, BatteryState::Full}},
        BatteryCase{"TwoBatteriesOneUnknown",
                    {{"BAT0", {{"type", "Battery"}, {"capacity", "100"}, {"status", "Full"}}},
                     {"BAT1", {{"type", "Battery"}, {"capacity", "60"}, {"status", "Unknown"}}}},
                    {0.8f, BatteryState::Unknown}},
        BatteryCase{"SecondBatteryWithoutLevel",
                    {{"BAT0", {{"type", "Battery"}, {"capacity", "70"}, {"status", "Discharging"}}},
                     {"BAT1", {{"type", "Battery"}, {"status", "Discharging"}}}},
                    {-1, BatteryState::Unplugged}}),
    [](const auto& info) { return info.param.name; });

// Listing the folder fails at once, so no supplies are found and read() returns the default
// reading.
TEST(PowerSupplyBatterySource, MissingFolderHasNoBattery) {
  EXPECT_EQ(PowerSupplyBatterySource("/nonexistent/power_supply").read(), (BatteryReading{-1, BatteryState::Unknown}));
}

}  // namespace
}  // namespace device
