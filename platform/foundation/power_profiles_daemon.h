#pragma once

// power-profiles-daemon's active profile ("power-saver", "balanced", "performance"), asked over
// the system bus without starting the daemon; none when there is no bus or no daemon on it, or it
// does not answer within a quarter of a second. Any thread.

#include <optional>
#include <string>

namespace foundation {

std::optional<std::string> powerProfilesDaemonActiveProfile();

}  // namespace foundation
