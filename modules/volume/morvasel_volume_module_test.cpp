/*
 * Exercises the volume module through the framework's JS driver, with the shared audio session set
 * to an in-process volume. The tests cover the definition's shape, events from volume changes,
 * listeners sharing one session observation, getVolume with no listener, observing handlers run
 * out of turn, a second module instance and a scripted mixer that fails. The fixture's helpers
 * flush the driver after each listener change, so the start or stop handler has run before a test
 * checks the session's observer count. changeVolume flushes the session's reports and then the
 * driver, so that events have reached the JS listeners before anything is checked.
 */
#include "modules/volume/morvasel_volume_module.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio_session.h"
#include "platform/audio/testing/scripted_mixer.h"
#include "platform/environment/environment.h"
#include "platform/native-modules/framework.h"

namespace volume {
namespace {

using Module = MorvaselVolumeModule;

// Payloads that reached one JS listener; the listener runs on the JS thread.
class EventLog {
 public:
  // The listener runs on the JS thread while the test thread reads payloads(), so both go through
  // the mutex.
  framework::EventListener listener() {
    return [this](const framework::Record& payload) {
      std::lock_guard lock(mutex_);
      payloads_.push_back(payload);
    };
  }
  std::vector<framework::Record> payloads() const {
    std::lock_guard lock(mutex_);
    return payloads_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<framework::Record> payloads_;
};

// The payload the module sends for one volume: a single key, with the float widened to double as
// the module does.
framework::Record volumeEvent(float volume) { return {{Module::kVolumeKey, static_cast<double>(volume)}}; }

class MorvaselVolumeModuleTest : public ::testing::Test {
 protected:
  // The in-process volume, so that the tests behave the same on machines with a sound card.
  MorvaselVolumeModuleTest() { session.useInProcessVolume(); }

  framework::ListenerId listen(EventLog& log) {
    auto id = driver.addListener(Module::kModuleName, Module::kSystemVolumeChangeEvent, log.listener());
    driver.flush();  // the start-observing handler has run
    return id;
  }
  void stopListening(framework::ListenerId id) {
    driver.removeListener(id);
    driver.flush();
  }
  // Changes the volume and waits until the change has been reported and its events delivered.
  void changeVolume(float volume) {
    session.setSimulatedOutputVolume(volume);
    session.flushReports();
    driver.flush();
  }
  // Runs an observing handler of the module's definition on the framework's async queue, where the
  // framework runs it.
  void runHandler(framework::ComponentKind kind) {
    // The handler is taken from the registered definition, not reached through a listener, so a
    // test can run start or stop without the framework's listener counting deciding whether it
    // runs.
    const auto* holder = driver.runtime().registry().find(Module::kModuleName);
    ASSERT_NE(holder, nullptr);
    auto handlers = holder->definition.componentsOf(kind);
    ASSERT_EQ(handlers.size(), 1u);
    // sync returns only after the handler has run, so its effect on the session can be checked at
    // once.
    driver.runtime().asyncQueue().sync([&] { handlers.front()->handler(); });
  }

  platform::Environment env;
  audio::AudioSession& session = audio::AudioSession::sharedInstance();
  framework::JsDriver driver{{framework::moduleEntry<Module>()}};
};

TEST_F(MorvaselVolumeModuleTest, DefinitionListsItsFiveComponentsInOrder) {
  const auto* holder = driver.runtime().registry().find(Module::kModuleName);
  ASSERT_NE(holder, nullptr);
  const auto& definition = holder->definition;
  using Kind = framework::ComponentKind;
  EXPECT_EQ(definition.kinds(),
            (std::vector<Kind>{Kind::Name, Kind::Events, Kind::StartObserving, Kind::StopObserving, Kind::Function}));
  EXPECT_EQ(definition.name(), "MorvaselVolume");
  EXPECT_EQ(definition.events(), (std::vector<std::string>{"onSystemVolumeChange"}));
  // Neither observing handler is tied to a single event.
  for (auto kind : {Kind::StartObserving, Kind::StopObserving}) EXPECT_EQ(definition.componentsOf(kind)[0]->event, std::nullopt);
  const auto* getVolume = definition.findFunction("getVolume");
  ASSERT_NE(getVolume, nullptr);
  EXPECT_FALSE(getVolume->isAsync);
  EXPECT_TRUE(getVolume->arguments.empty());
  EXPECT_EQ(getVolume->result.kind, framework::TypeKind::Float);
}

TEST_F(MorvaselVolumeModuleTest, FirstListenerSendsNothingAndTheFirstChangeOneEvent) {
  EventLog log;
  listen(log);
  EXPECT_EQ(session.outputVolumeObservers(), 1u);
  EXPECT_TRUE(log.payloads().empty());

  changeVolume(0.3f);
  const auto payloads = log.payloads();
  ASSERT_EQ(payloads.size(), 1u);
  ASSERT_EQ(payloads[0].size(), 1u);
  const auto* volume = payloads[0].find("volume");
  ASSERT_NE(volume, nullptr);
  // The float widened exactly, not the decimal 0.3.
  EXPECT_EQ(volume->asNumber(), 0.30000001192092896);
}

TEST_F(MorvaselVolumeModuleTest, EachChangeSendsOneEventWithTheReportedValue) {
  EventLog log;
  listen(log);
  // Setting the value the volume already has is no change.
  const std::vector<float> changes = {0.7f, 0.7f, 0.0f, 1.0f, 0.1f};
  std::vector<framework::Record> expected;
  for (float volume : changes) {
    session.setSimulatedOutputVolume(volume);
    // Mirrors the session's rule that a repeated value reports nothing: for 0.7, 0.7, 0.0, 1.0,
    // 0.1 the expected list holds four events, without the second 0.7.
    if (expected.empty() || expected.back() != volumeEvent(volume)) expected.push_back(volumeEvent(volume));
  }
  // All five sets come before one flush, so the order of the reports is checked as well as their
  // count.
  session.flushReports();
  driver.flush();
  EXPECT_EQ(log.payloads(), expected);
}

TEST_F(MorvaselVolumeModuleTest, ListenersShareOneObservationThatEndsWithTheLast) {
  EventLog first, second;
  auto firstId = listen(first);
  auto secondId = listen(second);
  // The second listener starts no second observation.
  EXPECT_EQ(session.outputVolumeObservers(), 1u);
  changeVolume(0.2f);

  stopListening(firstId);
  // Removing one of two listeners leaves the observation running; only the last removal stops it,
  // so the 0.6 change reaches nobody.
  EXPECT_EQ(session.outputVolumeObservers(), 1u);
  changeVolume(0.4f);

  stopListening(secondId);
  EXPECT_EQ(session.outputVolumeObservers(), 0u);
  changeVolume(0.6f);

  EXPECT_EQ(first.payloads(), (std::vector<framework::Record>{volumeEvent(0.2f)}));
  EXPECT_EQ(second.payloads(), (std::vector<framework::Record>{volumeEvent(0.2f), volumeEvent(0.4f)}));
}

TEST_F(MorvaselVolumeModuleTest, GetVolumeReadsTheSessionWithoutAnyListener) {
  for (float volume : {0.0f, 0.3f, 0.9f, 1.0f}) {
    SCOPED_TRACE(volume);
    session.setSimulatedOutputVolume(volume);
    auto result = driver.callSync(Module::kModuleName, Module::kGetVolumeFunction);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.value, framework::Value(static_cast<double>(volume)));
  }
  // getVolume reads the session directly and starts no observation.
  EXPECT_EQ(session.outputVolumeObservers(), 0u);
}

TEST_F(MorvaselVolumeModuleTest, SecondStartWithoutStopLeavesOnlyTheNewObservation) {
  EventLog log;
  listen(log);
  // A start while already observing replaces the stored token, which ends the old observation, so
  // the count stays one and a change yields one event, not two.
  runHandler(framework::ComponentKind::StartObserving);
  EXPECT_EQ(session.outputVolumeObservers(), 1u);
  changeVolume(0.8f);
  EXPECT_EQ(log.payloads(), (std::vector<framework::Record>{volumeEvent(0.8f)}));
}

TEST_F(MorvaselVolumeModuleTest, StopWithoutObservationDoesNothing) {
  // Resetting an empty optional does nothing, and listening afterwards works as usual.
  runHandler(framework::ComponentKind::StopObserving);
  EXPECT_EQ(session.outputVolumeObservers(), 0u);

  EventLog log;
  listen(log);
  changeVolume(0.6f);
  EXPECT_EQ(log.payloads(), (std::vector<framework::Record>{volumeEvent(0.6f)}));
}

TEST_F(MorvaselVolumeModuleTest, SessionIsNeverConfiguredOrActivated) {
  EventLog log;
  auto first = listen(log);
  auto second = listen(log);
  changeVolume(0.25f);
  EXPECT_TRUE(driver.callSync(Module::kModuleName, Module::kGetVolumeFunction).ok);
  stopListening(first);
  stopListening(second);
  EXPECT_TRUE(driver.callSync(Module::kModuleName, Module::kGetVolumeFunction).ok);
  // Both counts stay zero across listening, a change, getVolume and stopping.
  EXPECT_EQ(session.configurationRequests(), 0);
  EXPECT_EQ(session.activationRequests(), 0);
}

// A second instance sends into the same runtime, so its events reach the listener of the
// registered module: two events per change while both observe, one once it is gone.
TEST_F(MorvaselVolumeModuleTest, ChangeAfterTheModuleIsGoneSendsNothing) {
  EventLog log;
  listen(log);
  auto extra = std::make_shared<Module>(driver.runtime().context());
  {
    // The definition and the copied start handler hold the instance strongly, so they are kept
    // inside this block; after it, extra is the only owner.
    auto definition = extra->definition();
    auto start = definition.componentsOf(framework::ComponentKind::StartObserving).front()->handler;
    driver.runtime().asyncQueue().sync([&] { start(); });
  }
  changeVolume(0.1f);
  EXPECT_EQ(log.payloads().size(), 2u);

  // Dropping the last owner destroys the instance and its observation on the async queue, the same
  // queue that runs the observing handlers. The registered module's observation remains, so one
  // observer is left and 0.9 arrives once.
  driver.runtime().asyncQueue().sync([&] { extra.reset(); });
  EXPECT_EQ(session.outputVolumeObservers(), 1u);
  changeVolume(0.9f);
  EXPECT_EQ(log.payloads(), (std::vector<framework::Record>{volumeEvent(0.1f), volumeEvent(0.1f), volumeEvent(0.9f)}));
}

// A mixer that fails keeps the volume where it was (no event, getVolume unchanged); when it comes
// back with another value the listener hears it.
TEST_F(MorvaselVolumeModuleTest, MixerFailingAndComingBackReachesTheListenerOnlyAsARealChange) {
  auto mixer = std::make_shared<audio::testing::ScriptedMixer>(0.3f);
  session.useMixer(mixer);
  EventLog log;
  listen(log);
  ASSERT_TRUE(mixer->waitUntilWatched());
  auto getVolume = [&] { return driver.callSync(Module::kModuleName, Module::kGetVolumeFunction).value; };
  // 0.3f widened to double, not the decimal 0.3.
  EXPECT_EQ(getVolume(), framework::Value(static_cast<double>(0.3f)));

  mixer->fail();
  EXPECT_EQ(getVolume(), framework::Value(static_cast<double>(0.3f)));
  mixer->setVolume(0.75f);
  mixer->setReachable(true);
  // The second wait must succeed before the reports are flushed; the log then holds only 0.75,
  // because the failure itself sent no event.
  ASSERT_TRUE(mixer->waitUntilWatched());
  session.flushReports();
  driver.flush();
  EXPECT_EQ(log.payloads(), (std::vector<framework::Record>{volumeEvent(0.75f)}));
  EXPECT_EQ(getVolume(), framework::Value(static_cast<double>(0.75f)));
}

}  // namespace
}  // namespace volume
