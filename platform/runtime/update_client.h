#pragma once

// The over-the-air update client. It keeps the bundles it has downloaded in its folder inside the
// application's data container; the one placed there as the launch bundle is what the application
// launches from. Starting it takes a turn of the main queue; until then a root view made with it
// active shows the launch screen. start() runs on the main thread; the rest on any thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace runtime {

class UpdateClient {
 public:
  static constexpr const char* kFolderName = "updates";
  static constexpr const char* kLaunchBundleFileName = "launch.jsbundle";

  static UpdateClient& shared();

  // Inside the data container.
  std::filesystem::path folder() const;
  // The file URL of the launch bundle when one has been placed in the folder.
  std::optional<std::string> launchBundleURL() const;

  bool isActive() const;
  void setActive(bool active);
  bool isStarted() const;
  // Starts the client on the next turn of the main queue, then runs the completion there; once
  // started, the completion runs at once.
  void start(std::function<void()> completion);

 private:
  struct State {
    std::mutex mutex;
    bool active = true;
    bool started = false;
    bool starting = false;
    std::vector<std::function<void()>> completions;
  };
  static void finishStarting(State& state);

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace runtime
