/*
 * Builds a fake thermal root in a temporary folder for each case and checks that read() gives the
 * expected state. Each attribute is written as its own file ending in a newline, as the kernel's
 * files do. A cooling_device0 entry sits beside the zones in every case and must be skipped.
 * laptopZone puts trip points at 60000, 80000, 95000 and 100000 millidegrees, and the cases probe
 * each threshold at the exact value and one below it.
 */
#include "platform/foundation/thermal_zones.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/base/testing/temp_folder.h"

namespace foundation {
namespace {

using Attributes = std::map<std::string, std::string>;

// One zone with the usual four kinds of trip point, at the given temperature (millidegrees).
Attributes laptopZone(const std::string& temperature) {
  // read() never opens the "type" file.
  return {{"type", "x86_pkg_temp"},         {"temp", temperature},
          {"trip_point_0_type", "active"},  {"trip_point_0_temp", "60000"},
          {"trip_point_1_type", "passive"}, {"trip_point_1_temp", "80000"},
          {"trip_point_2_type", "hot"},     {"trip_point_2_temp", "95000"},
          {"trip_point_3_type", "critical"}, {"trip_point_3_temp", "100000"}};
}

struct ZoneCase {
  std::string name;
  std::vector<std::pair<std::string, Attributes>> zones;
  ThermalState expected;
};

// A fresh temporary folder per case, so the zones of one case never leak into the next.
class ThermalZonesTest : public ::testing::TestWithParam<ZoneCase> {
 protected:
  platform::testing::TempFolder root_;
};

TEST_P(ThermalZonesTest, ReadsTheHottestZoneAgainstItsTripPoints) {
  for (const auto& [zone, attributes] : GetParam().zones) {
    std::filesystem::create_directories(root_.path() / zone);
    // The trailing newline exercises the first-line read and trimming in attribute().
    for (const auto& [name, value] : attributes) std::ofstream(root_.path() / zone / name) << value << '\n';
  }
  // Cooling devices sit beside the zones and are not zones.
  root_.write("cooling_device0/cur_state", "3\n");
  EXPECT_EQ(ThermalZones(root_.path()).read(), GetParam().expected);
}

// Edge cases: "hot" as a temperature fails to parse and the zone is left out. Trip points at 0 and
// -273200 are at or below zero and ignored. A temperature of -5000 parses but is below every trip
// point.
INSTANTIATE_TEST_SUITE_P(
    Zones, ThermalZonesTest,
    ::testing::Values(
        ZoneCase{"NoZones", {}, ThermalState::Nominal},
        ZoneCase{"BelowActive", {{"thermal_zone0", laptopZone("59999")}}, ThermalState::Nominal},
        ZoneCase{"AtActive", {{"thermal_zone0", laptopZone("60000")}}, ThermalState::Fair},
        ZoneCase{"AboveActive", {{"thermal_zone0", laptopZone("70000")}}, ThermalState::Fair},
        ZoneCase{"BelowPassive", {{"thermal_zone0", laptopZone("79999")}}, ThermalState::Fair},
        ZoneCase{"AtPassive", {{"thermal_zone0", laptopZone("80000")}}, ThermalState::Serious},
        ZoneCase{"AbovePassive", {{"thermal_zone0", laptopZone("90000")}}, ThermalState::Serious},
        ZoneCase{"BelowHot", {{"thermal_zone0", laptopZone("94999")}}, ThermalState::Serious},
        ZoneCase{"AtHot", {{"thermal_zone0", laptopZone("95000")}}, ThermalState::Critical},
        ZoneCase{"AtCritical", {{"thermal_zone0", laptopZone("100000")}}, ThermalState::Critical},
        ZoneCase{"AboveCritical", {{"thermal_zone0", laptopZone("105000")}}, ThermalState::Critical},
        ZoneCase{"HottestZoneWins",
                 {{"thermal_zone0", laptopZone("40000")}, {"thermal_zone1", laptopZone("85000")},
                  {"thermal_zone2", laptopZone("65000")}},
                 ThermalState::Serious},
        ZoneCase{"CriticalTripAloneBelowIt",
                 {{"thermal_zone0", {{"temp", "98000"}, {"trip_point_0_type", "critical"}, {"trip_point_0_temp", "105000"}}}},
                 ThermalState::Nominal},
        ZoneCase{"DisabledZoneLeftOut",
                 {{"thermal_zone0", [] { auto zone = laptopZone("120000"); zone["mode"] = "disabled"; return zone; }()}},
                 ThermalState::Nominal},
        ZoneCase{"UnreadableTemperatureLeftOut",
                 {{"thermal_zone0", [] { auto zone = laptopZone("hot"); return zone; }()}},
                 ThermalState::Nominal},
        ZoneCase{"PlaceholderTripPointsIgnored",
                 {{"thermal_zone0", {{"temp", "30000"}, {"trip_point_0_type", "passive"}, {"trip_point_0_temp", "0"},
                                     {"trip_point_1_type", "critical"}, {"trip_point_1_temp", "-273200"}}}},
                 ThermalState::Nominal},
        ZoneCase{"BelowZeroZoneIsNominal", {{"thermal_zone0", laptopZone("-5000")}}, ThermalState::Nominal}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace foundation
