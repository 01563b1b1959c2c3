/*
 * Checks that the linking service delivers URLs to every registered listener and answers by its
 * default rules. The fixture makes an environment and registers two listeners that record what
 * they hear, each one subscribed for as long as its Observation member lives.
 */
#include "platform/runtime/linking_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/environment/environment.h"
#include "platform/runtime/url_listeners.h"

namespace runtime {
namespace {

class LinkingServiceTest : public ::testing::Test {
 protected:
  platform::Environment environment_;
  ui::Application& application_ = ui::Application::shared();
  std::vector<std::string> first_, second_;
  // Members are built in declaration order, so both listeners are added after the environment
  // member and are released with the fixture.
  foundation::Observation firstListener_ =
      UrlListeners::shared().addListener([this](const std::string& url) { first_.push_back(url); });
  foundation::Observation secondListener_ =
      UrlListeners::shared().addListener([this](const std::string& url) { second_.push_back(url); });
};

TEST_F(LinkingServiceTest, AnOpenedUrlReachesEveryListenerAndIsHandled) {
  EXPECT_TRUE(LinkingService::openURL(application_, "app://open", {}));
  EXPECT_THAT(first_, ::testing::ElementsAre("app://open"));
  EXPECT_THAT(second_, ::testing::ElementsAre("app://open"));
}

TEST_F(LinkingServiceTest, OnlyABrowsingActivityWithAWebAddressIsPassedOn) {
  struct Case {
    const char* name;
    framework::UserActivity activity;
    bool handled;
  };
  const Case cases[] = {
      {"browsing", {kBrowsingWebActivityType, "https://example.com/a", {}}, true},
      {"browsing without address", {kBrowsingWebActivityType, std::nullopt, {}}, false},
      {"other type with address", {"com.example.handoff", "https://example.com/b", {}}, false},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    // The service must never call the restoration handler, so restored stays false in every case.
    bool restored = false;
    EXPECT_EQ(LinkingService::continueUserActivity(application_, c.activity,
                                                   [&restored](auto) { restored = true; }),
              c.handled)
        << c.name;
    EXPECT_FALSE(restored) << c.name;
    // Only handled cases are expected at a listener, so first_ ends up with the one browsing
    // address.
    if (c.handled) expected.push_back(*c.activity.webpageURL);
  }
  EXPECT_EQ(first_, expected);
}

TEST_F(LinkingServiceTest, AReleasedListenerHearsNoMore) {
  // Assigning an empty Observation releases the first listener; the second one keeps hearing.
  firstListener_ = {};
  LinkingService::openURL(application_, "app://later", {});
  EXPECT_TRUE(first_.empty());
  EXPECT_THAT(second_, ::testing::ElementsAre("app://later"));
}

}  // namespace
}  // namespace runtime
