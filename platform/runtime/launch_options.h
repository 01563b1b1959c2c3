#pragma once

// Launch options as the runtime takes them: plain string keys.

#include <string>
#include <unordered_map>

#include "platform/native-modules/value.h"

namespace runtime {

using LaunchOptions = std::unordered_map<std::string, framework::Value>;

}  // namespace runtime
