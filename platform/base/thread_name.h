#pragma once

#include <string>

namespace platform {

// Names the calling thread (shown by debuggers and sanitizer reports); at most 15 characters are kept.
void setCurrentThreadName(const std::string& name);

}  // namespace platform
