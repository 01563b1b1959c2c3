/*
 * Lists the entries under the root folder and keeps those that read as system batteries. It parses
 * each one's attribute files into a Battery record, then folds the records into one level and one
 * state. Each attribute is a small text file whose first line holds the value, and numbers must be
 * non-negative integers. read() keeps no state between calls, so each call walks the folder
 * afresh. level() and state() are only reached with at least one battery, because read() returns
 * early when there are none.
 */
#include "platform/device/power_supply_battery_source.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace device {

namespace {

// A missing or unreadable file fails getline and gives nullopt. Only the first line counts, and
// trailing spaces and carriage returns are trimmed, so "Full \r" compares equal to "Full".
std::optional<std::string> attribute(const std::filesystem::path& supply, const char* name) {
  std::ifstream in(supply / name);
  std::string value;
  if (!std::getline(in, value)) return std::nullopt;
  while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
  return value;
}

std::optional<double> numberAttribute(const std::filesystem::path& supply, const char* name) {
  const auto text = attribute(supply, name);
  long long value = 0;
  // Text that does not start with digits, such as an empty line or "abc", gives nullopt, as does a
  // negative value such as "-5".
  if (!text || std::from_chars(text->data(), text->data() + text->size(), value).ec != std::errc() || value < 0) {
    return std::nullopt;
  }
  return static_cast<double>(value);
}

// A peripheral's battery (a mouse, a headset) has the scope "Device"; only the system's counts.
bool isSystemBattery(const std::filesystem::path& supply) {
  // An absent file compares unequal to any string, so a supply without a "scope" or "present" file
  // still counts. Only a type other than Battery, a "Device" scope or a "present" of 0 leaves it
  // out.
  return attribute(supply, "type") == "Battery" && attribute(supply, "scope") != "Device" &&
         attribute(supply, "present") != "0";
}

enum class Status { Discharging, Charging, Full, HeldBelowFull, Unknown };

struct Battery {
  std::optional<double> capacity;  // percent
  std::optional<double> energyNow, energyFull;
  std::optional<double> chargeNow, chargeFull;
  Status status = Status::Unknown;
};

Battery readBattery(const std::filesystem::path& supply) {
  Battery battery;
  battery.capacity = numberAttribute(supply, "capacity");
  // A capacity above 100 is dropped, so "140" leaves the battery with no capacity. Its level is
  // then -1 unless energy or charge gives one.
  if (battery.capacity && *battery.capacity > 100) battery.capacity.reset();
  battery.energyNow = numberAttribute(supply, "energy_now");
  battery.energyFull = numberAttribute(supply, "energy_full");
  battery.chargeNow = numberAttribute(supply, "charge_now");
  battery.chargeFull = numberAttribute(supply, "charge_full");
  // Any other status text, or no status file at all, keeps Status::Unknown.
  const auto status = attribute(supply, "status");
  if (status == "Discharging") {
    battery.status = Status::Discharging;
  } else if (status == "Charging") {
    battery.status = Status::Charging;
  } else if (status == "Full") {
    battery.status = Status::Full;
  } else if (status == "Not charging") {
    // Capacity decides first, then the energy pair, then the charge pair; with none of them the
    // battery counts as held below full. Capacity 100 reads Full, and energy_now 50000000 against
    // energy_full 50000000 also reads Full.
    const bool atFull = battery.capacity ? *battery.capacity >= 100
                        : battery.energyNow && battery.energyFull ? *battery.energyNow >= *battery.energyFull
                        : battery.chargeNow && battery.chargeFull && *battery.chargeNow >= *battery.chargeFull;
    battery.status = atFull ? Status::Full : Status::HeldBelowFull;
  }
  return battery;
}

// Now over full, summed over the batteries, when every one tells both.
std::optional<float> summedRatio(const std::vector<Battery>& batteries, std::optional<double> Battery::*now,
                                 std::optional<double> Battery::*full) {
  double nowSum = 0;
  double fullSum = 0;
  for (const auto& battery : batteries) {
    // One battery missing either figure voids the whole sum, so a mixed set falls through to the
    // next measure in level().
    if (!(battery.*now) || !(battery.*full)) return std::nullopt;
    nowSum += *(battery.*now);
    fullSum += *(battery.*full);
  }
  // Full figures that sum to zero give nullopt rather than a division by zero.
  if (fullSum <= 0) return std::nullopt;
  // The ratio is clamped, so a battery reporting more now than full, say 5.2 over 5.0, reads 1.0.
  return static_cast<float>(std::clamp(nowSum / fullSum, 0.0, 1.0));
}

float level(const std::vector<Battery>& batteries) {
  // Only a lone battery takes its capacity directly: 90 gives 0.9. Several batteries are weighed
  // by energy or charge first, so a larger pack counts for more; 18 + 6 over 20 + 60 Wh gives 0.3.
  if (batteries.size() == 1 && batteries.front().capacity) return static_cast<float>(*batteries.front().capacity) / 100.0f;
  if (auto energy = summedRatio(batteries, &Battery::energyNow, &Battery::energyFull)) return *energy;
  if (auto charge = summedRatio(batteries, &Battery::chargeNow, &Battery::chargeFull)) return *charge;
  // As a last resort the level is the plain mean of the capacities: 100 and 60 give 0.8. Any
  // battery without a capacity makes the level -1.
  double percent = 0;
  for (const auto& battery : batteries) {
    if (!battery.capacity) return -1;
    percent += *battery.capacity;
  }
  return static_cast<float>(percent / static_cast<double>(batteries.size())) / 100.0f;
}

BatteryState state(const std::vector<Battery>& batteries) {
  auto any = [&](Status status) {
    return std::any_of(batteries.begin(), batteries.end(), [&](const auto& b) { return b.status == status; });
  };
  // States are checked in priority order, so one discharging battery makes the state Unplugged
  // even while another charges. Full beside HeldBelowFull reads Charging, because not every
  // battery is Full. Full beside Unknown reads Unknown.
  if (any(Status::Discharging)) return BatteryState::Unplugged;
  if (any(Status::Charging)) return BatteryState::Charging;
  if (std::all_of(batteries.begin(), batteries.end(), [](const auto& b) { return b.status == Status::Full; })) {
    return BatteryState::Full;
  }
  if (any(Status::HeldBelowFull)) return BatteryState::Charging;
  return BatteryState::Unknown;
}

}  // namespace

BatteryReading PowerSupplyBatterySource::read() const {
  std::vector<std::filesystem::path> supplies;
  std::error_code error;
  // An error opening or advancing the folder ends the listing quietly, so a missing root gives no
  // supplies and the empty reading.
  for (std::filesystem::directory_iterator it(root_, error), end; !error && it != end; it.increment(error)) {
    supplies.push_back(it->path());
  }
  // Sorting means the batteries are visited in path order, whatever order the folder lists them
  // in.
  std::sort(supplies.begin(), supplies.end());
  std::vector<Battery> batteries;
  for (const auto& supply : supplies) {
    if (isSystemBattery(supply)) batteries.push_back(readBattery(supply));
  }
  // Returns the default reading, which the tests compare equal to a level of -1 and an unknown
  // state.
  if (batteries.empty()) return {};
  return {level(batteries), state(batteries)};
}

}  // namespace device
