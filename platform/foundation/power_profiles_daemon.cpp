/*
 * Opens a system bus connection and asks each known daemon name in turn for its ActiveProfile
 * property through Properties.Get. The first string answer is returned, and the connection is
 * flushed and closed either way.
 */
#include "platform/foundation/power_profiles_daemon.h"

#include <systemd/sd-bus.h>

#include <cstdint>

namespace foundation {

namespace {

// In microseconds, as sd_bus_call takes it, so each name is given at most a quarter of a second to
// answer.
constexpr std::uint64_t kCallTimeoutMicroseconds = 250'000;

struct Service {
  const char* name;
  const char* path;
};

// The daemon's name since version 0.20, then the one it keeps for older clients.
constexpr Service kServices[] = {
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"},
};

std::optional<std::string> activeProfile(sd_bus* bus, const Service& service) {
  sd_bus_message* call = nullptr;
  if (sd_bus_message_new_method_call(bus, &call, service.name, service.path, "org.freedesktop.DBus.Properties", "Get") <
      0) {
    return std::nullopt;
  }
  std::optional<std::string> profile;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const char* value = nullptr;
  // Auto-start is off, so asking does not activate an absent daemon. The reply is a variant
  // holding a string, which is copied into `profile` before the reply is released.
  if (sd_bus_message_set_auto_start(call, 0) >= 0 &&
      sd_bus_message_append(call, "ss", service.name, "ActiveProfile") >= 0 &&
      sd_bus_call(bus, call, kCallTimeoutMicroseconds, &error, &reply) >= 0 &&
      sd_bus_message_read(reply, "v", "s", &value) >= 0 && value) {
    profile = value;
  }
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  return profile;
}

}  // namespace

std::optional<std::string> powerProfilesDaemonActiveProfile() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) return std::nullopt;
  std::optional<std::string> profile;
  for (const auto& service : kServices) {
    profile = activeProfile(bus, service);
    if (profile) break;
  }
  sd_bus_flush_close_unref(bus);
  return profile;
}

}  // namespace foundation
