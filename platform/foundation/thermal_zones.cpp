/*
 * Derives one thermal state from a directory laid out like the kernel's thermal class. Every entry
 * whose name starts with "thermal_zone" is rated by comparing its temp file with its numbered trip
 * points. The highest state reached in any zone wins. Files are read anew on each call, with no
 * state kept between calls.
 */
#include "platform/foundation/thermal_zones.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace foundation {

namespace {

// Returns the first line with trailing spaces and carriage returns stripped. It gives nullopt when
// the file is missing or empty, and "" for a file holding only a newline.
std::optional<std::string> attribute(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string value;
  if (!std::getline(in, value)) return std::nullopt;
  while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
  return value;
}

std::optional<long> millidegrees(const std::filesystem::path& path) {
  const auto text = attribute(path);
  long value = 0;
  // Only a leading integer is needed, so "12abc" reads as 12; "hot" or an empty line gives
  // nullopt.
  if (!text || text->empty() || std::from_chars(text->data(), text->data() + text->size(), value).ec != std::errc()) {
    return std::nullopt;
  }
  return value;
}

std::optional<ThermalState> stateOfTripType(const std::string& type) {
  if (type == "critical" || type == "hot") return ThermalState::Critical;
  if (type == "passive") return ThermalState::Serious;
  if (type == "active") return ThermalState::Fair;
  return std::nullopt;
}

ThermalState zoneState(const std::filesystem::path& zone) {
  const auto temperature = millidegrees(zone / "temp");
  // A missing mode file compares unequal to "disabled", so the zone counts.
  if (!temperature || attribute(zone / "mode") == "disabled") return ThermalState::Nominal;
  auto state = ThermalState::Nominal;
  // Trip points are read from 0 upward until a type file is missing, so a gap in the numbering
  // ends the scan.
  for (int trip = 0;; ++trip) {
    const auto prefix = "trip_point_" + std::to_string(trip);
    const auto type = attribute(zone / (prefix + "_type"));
    if (!type) break;
    const auto at = millidegrees(zone / (prefix + "_temp"));
    const auto reached = stateOfTripType(*type);
    // laptopZone("85000"): 60000 active gives Fair and 80000 passive gives Serious, while 95000
    // hot is not reached, so the zone is Serious.
    if (!at || *at <= 0 || !reached || *temperature < *at) continue;
    // std::max relies on the states being declared in rising order, Nominal to Critical.
    state = std::max(state, *reached);
  }
  return state;
}

}  // namespace

ThermalState ThermalZones::read() const {
  auto state = ThermalState::Nominal;
  std::error_code error;
  // A missing root or an error while listing ends the loop with the state found so far, Nominal if
  // nothing was read.
  for (std::filesystem::directory_iterator it(root_, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().starts_with("thermal_zone")) state = std::max(state, zoneState(it->path()));
  }
  return state;
}

}  // namespace foundation
