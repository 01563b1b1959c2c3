#pragma once

// The application loop's own options, read from the process's arguments:
//   --headless                 no display: the loop ends by itself once nothing is left to do
//   --run-for SECONDS          end the loop after that long instead (headless or not)
//   --data-container DIR       the application's data container (default: DataContainer's)
//   --open-url URL             deliver an opened URL after launch
//   --continue-activity URL    deliver a continued browsing activity with that web address after launch
//   --metric-payload FILE      deliver the metric payload in FILE (MetricKit's JSON form) after launch
// Each also takes the form --option=value. Other arguments belong to the application and are left
// alone. Pure parsing; any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace runtime {

struct IncomingItem {
  enum class Kind { OpenUrl, ContinueActivity, MetricPayload };
  Kind kind = Kind::OpenUrl;
  std::string value;  // the URL, or the payload file's path
  bool operator==(const IncomingItem&) const = default;
};

struct ApplicationOptions {
  bool headless = false;
  std::optional<double> runForSeconds;
  std::optional<std::filesystem::path> dataContainer;
  // In the order given.
  std::vector<IncomingItem> incoming;
};

struct ParsedApplicationOptions {
  std::optional<ApplicationOptions> options;
  std::string error;  // when options is empty
};

ParsedApplicationOptions parseApplicationOptions(int argc, const char* const* argv);

}  // namespace runtime
