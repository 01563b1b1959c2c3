#include "platform/foundation/process_info.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/environment/environment.h"
#include "platform/foundation/notification_center.h"

namespace foundation {
namespace {

class ProcessInfoTest : public ::testing::Test {
 protected:
  ProcessInfoTest() {
    for (const char* name : {kThermalStateDidChangeNotification, kPowerStateDidChangeNotification}) {
      tokens_.push_back(NotificationCenter::defaultCenter().addObserver(
          name, nullptr, mainOperationQueue(), [this](const Notification& n) {
            posts_.push_back(n.name);
            senders_.push_back(n.object);
            thermal_.push_back(ProcessInfo::processInfo().thermalState());
          }));
    }
  }

  platform::Environment env_;
  std::vector<NotificationCenter::ObserverToken> tokens_;
  std::vector<std::string> posts_;  // main thread only
  std::vector<const void*> senders_;
  std::vector<ThermalState> thermal_;
};

TEST_F(ProcessInfoTest, StartsNominalWithoutLowPowerMode) {
  EXPECT_EQ(ProcessInfo::processInfo().thermalState(), ThermalState::Nominal);
  EXPECT_FALSE(ProcessInfo::processInfo().isLowPowerModeEnabled());
}

TEST_F(ProcessInfoTest, EachChangePostsItsNotificationOnce) {
  auto& info = ProcessInfo::processInfo();
  info.setThermalState(ThermalState::Serious);
  info.setThermalState(ThermalState::Serious);
  info.setLowPowerModeEnabled(true);
  info.setLowPowerModeEnabled(true);
  info.setThermalState(static_cast<ThermalState>(7));
  env_.mainQueue().runUntilIdle();

  EXPECT_EQ(posts_, (std::vector<std::string>{kThermalStateDidChangeNotification, kPowerStateDidChangeNotification,
                                              kThermalStateDidChangeNotification}));
  EXPECT_EQ(senders_, (std::vector<const void*>{&info, &info, &info}));
  EXPECT_EQ(thermal_, (std::vector<ThermalState>{ThermalState::Serious, ThermalState::Serious, static_cast<ThermalState>(7)}));
  EXPECT_TRUE(info.isLowPowerModeEnabled());
}

TEST_F(ProcessInfoTest, ChangesFromAnotherThreadReachMainQueueObservers) {
  std::thread([] { ProcessInfo::processInfo().setLowPowerModeEnabled(true); }).join();
  EXPECT_TRUE(posts_.empty());
  env_.mainQueue().runUntilIdle();
  EXPECT_EQ(posts_, (std::vector<std::string>{kPowerStateDidChangeNotification}));
}

}  // namespace
}  // namespace foundation
