// libFuzzer entry for the application's command-line options. The input is split at NUL bytes into
// the arguments after the program's name; any arguments must give options or a reason.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/application_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments{"morvasel-host"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  if (size > 0) arguments.push_back(std::move(current));
  std::vector<const char*> argv;
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  const auto parsed = runtime::parseApplicationOptions(static_cast<int>(arguments.size()), argv.data());
  if (parsed.options.has_value() == !parsed.error.empty()) __builtin_trap();
  if (parsed.options) {
    const auto& options = *parsed.options;
    if (options.runForSeconds && (!std::isfinite(*options.runForSeconds) || *options.runForSeconds < 0)) __builtin_trap();
    if (options.dataContainer && !options.dataContainer->is_absolute()) __builtin_trap();
    for (const auto& item : options.incoming) {
      if (item.value.empty()) __builtin_trap();
    }
  }
  return 0;
}
