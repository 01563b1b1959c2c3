/*
 * Tests the delegate against a temporary resource folder set as the main bundle's resource path;
 * the bundle file is written only when a case asks for it.
 */
#include "host/runtime_delegate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base/testing/temp_folder.h"
#include "platform/environment/environment.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/url.h"

namespace host {
namespace {

class RuntimeDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override { foundation::Bundle::main().setResourcePath(resources_.path()); }
  // Writes main.jsbundle and answers its file URL, the value bundleURL() should then give.
  std::string placeResource() {
    return foundation::fileUrlForPath(resources_.write("main.jsbundle", "bundle"));
  }

  platform::Environment environment_;
  platform::testing::TempFolder resources_;
  RuntimeDelegate delegate_;
};

TEST_F(RuntimeDelegateTest, BundleUrlIsTheEmbeddedResourceOrNothing) {
  // Nothing has been written yet, so the lookup finds no resource.
  EXPECT_EQ(delegate_.bundleURL(), std::nullopt);
  auto url = placeResource();
  auto answer = delegate_.bundleURL();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, url);
  EXPECT_TRUE(answer->starts_with("file://" + resources_.path().string() + "/"));
  EXPECT_TRUE(answer->ends_with("main.jsbundle"));
}

TEST_F(RuntimeDelegateTest, BridgeSourceUrlPrefersTheBridgesOwn) {
  struct Case {
    const char* name;
    bool resource;
    std::optional<std::string> bridgeUrl;
    bool expectResource;  // else the bridge's own, or nothing
  };
  const Case cases[] = {
      {"own URL with the resource present", true, "https://bundles.example/app.jsbundle", false},
      {"own URL without the resource", false, "file:///elsewhere/app.jsbundle", false},
      {"no own URL, resource present", true, std::nullopt, true},
      {"no own URL, no resource", false, std::nullopt, false},
  };
  for (const auto& c : cases) {
    // Each case starts without the file, so one case's resource cannot carry over into the next.
    std::filesystem::remove(resources_.path() / "main.jsbundle");
    std::optional<std::string> resource;
    if (c.resource) resource = placeResource();
    // In the last case expectResource is false and bridgeUrl is empty, so nullopt is expected even
    // though the fallback is asked.
    auto expected = c.expectResource ? resource : c.bridgeUrl;
    EXPECT_EQ(delegate_.sourceURLForBridge(runtime::Bridge(c.bridgeUrl)), expected) << c.name;
  }
}

TEST_F(RuntimeDelegateTest, BridgeWithoutUrlAsksTheSubclassesBundleUrl) {
  class Subclass : public RuntimeDelegate {
   public:
    std::optional<std::string> bundleURL() override { return "file:///subclass.jsbundle"; }
  };
  // The real resource exists, yet sourceURLForBridge answers with the subclass's override.
  placeResource();
  Subclass subclass;
  EXPECT_EQ(subclass.sourceURLForBridge(runtime::Bridge()), "file:///subclass.jsbundle");
}

}  // namespace
}  // namespace host
