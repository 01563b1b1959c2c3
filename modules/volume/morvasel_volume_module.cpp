#include "modules/volume/morvasel_volume_module.h"

#include <memory>

#include "platform/audio/audio_session.h"
#include "platform/native-modules/definition.h"

namespace volume {

framework::Definition MorvaselVolumeModule::definition() {
  auto self = std::static_pointer_cast<MorvaselVolumeModule>(shared_from_this());
  return framework::DefinitionBuilder()
      .name(kModuleName)
      .events({kSystemVolumeChangeEvent})
      .onStartObserving([self] { self->startObserving(); })
      .onStopObserving([self] { self->stopObserving(); })
      .function(kGetVolumeFunction, [self] { return self->getVolume(); })
      .build();
}

void MorvaselVolumeModule::startObserving() {
  auto& session = audio::AudioSession::sharedInstance();
  std::weak_ptr<MorvaselVolumeModule> weakSelf = std::static_pointer_cast<MorvaselVolumeModule>(shared_from_this());
  // Replacing a stored token ends the earlier observation, so exactly one is left.
  observation = session.observeOutputVolume(
      foundation::ObservingOptions::New, [weakSelf](const foundation::ObservedChange<float>& change) {
        // The reported value, not a fresh read: it is the one this change is about.
        if (!change.newValue) return;
        auto self = weakSelf.lock();
        if (!self) return;
        self->sendEvent(kSystemVolumeChangeEvent, framework::Record{{kVolumeKey, *change.newValue}});
      });
}

void MorvaselVolumeModule::stopObserving() { observation.reset(); }

float MorvaselVolumeModule::getVolume() const { return audio::AudioSession::sharedInstance().outputVolume(); }

}  // namespace volume
