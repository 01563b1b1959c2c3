#pragma once

// The application loop's entry, as the process entry calls it: makes the platform, the
// application and the delegate (by its registered class name), runs the loop on the calling
// thread, which becomes the main thread, and returns its status. Call it before any other thread
// starts, so that termination signals reach the loop rather than end the process.

#include <optional>
#include <string>

namespace runtime {

// Exit statuses for a loop that could not start.
inline constexpr int kUsageStatus = 64;
inline constexpr int kCannotCreateStatus = 73;
inline constexpr int kSoftwareStatus = 70;

// principalClassName: none for the default application class, the only one there is.
int applicationMain(int argc, char** argv, const std::optional<std::string>& principalClassName,
                    const std::string& delegateClassName);

}  // namespace runtime
