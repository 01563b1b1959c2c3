#pragma once

// The machine's thermal state from the kernel's thermal zones (/sys/class/thermal/thermal_zone*):
// each zone's temperature against its own trip points. A zone that has reached a trip point
// (temperature at or above it) is
//   critical  at a "critical" or "hot" trip point (the system is about to shut down or act on it),
//   serious   at a "passive" trip point (the kernel is throttling the processor to cool it),
//   fair      at an "active" trip point (fans have been switched on),
// and nominal below all of them; the machine's state is that of its hottest-rated zone. Zones
// that are switched off ("mode" disabled) or whose temperature cannot be read are left out, and
// so are trip points at or below 0 °C, which firmware uses for "none". No zone: nominal.
// Read afresh on every call, from any thread.

#include <filesystem>

#include "platform/foundation/process_info.h"

namespace foundation {

class ThermalZones {
 public:
  static constexpr const char* kDefaultRoot = "/sys/class/thermal";

  explicit ThermalZones(std::filesystem::path root = kDefaultRoot) : root_(std::move(root)) {}
  ThermalState read() const;

 private:
  std::filesystem::path root_;
};

}  // namespace foundation
