#pragma once

// The "MorvaselVolume" module: the system output volume on request, and each change of it as an
// event while the JS side listens. It only reads and observes the shared audio session, never
// configures or activates it.
//
// Threads: getVolume runs on the JS thread; the observing handlers on the framework's async queue,
// one at a time, and they alone touch `observation`; the change handler on the session's reporting
// thread, where it touches no field.

#include <optional>

#include "platform/foundation/observation.h"
#include "platform/native-modules/module.h"

namespace volume {

class MorvaselVolumeModule : public framework::Module {
 public:
  static constexpr const char* kModuleName = "MorvaselVolume";
  static constexpr const char* kSystemVolumeChangeEvent = "onSystemVolumeChange";
  static constexpr const char* kVolumeKey = "volume";
  static constexpr const char* kGetVolumeFunction = "getVolume";

  using framework::Module::Module;

  framework::Definition definition() override;

 private:
  void startObserving();
  void stopObserving();
  float getVolume() const;

  // The running observation of the session's output volume, present only while observing.
  std::optional<foundation::Observation> observation;
};

}  // namespace volume
