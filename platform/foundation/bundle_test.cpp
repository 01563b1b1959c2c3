/*
 * Tests resource lookups against files written into a temporary folder, both for a bundle given
 * that folder and for the main bundle repointed to it, and checks that a path's special characters
 * are escaped in the file URL so that it parses back. The fixture holds an environment so that the
 * main bundle, a shared instance, is torn down when each test ends.
 */
#include "platform/foundation/bundle.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/testing/temp_folder.h"
#include "platform/environment/environment.h"
#include "platform/foundation/url.h"

namespace foundation {
namespace {

class BundleTest : public ::testing::Test {
 protected:
  void write(const std::string& name) const { folder_.write(name, "x"); }

  // environment_ is declared first, so it is built before the folder and destroyed after it, which
  // also ends the repointed main bundle before the next test.
  platform::Environment environment_;
  platform::testing::TempFolder folder_;
};

TEST_F(BundleTest, AnswersTheFileUrlOfAPresentResource) {
  write("main.jsbundle");
  Bundle bundle(folder_.path());
  auto url = bundle.URLForResource("main", "jsbundle");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(*url, "file://" + (folder_.path() / "main.jsbundle").string());
  EXPECT_EQ(Url::parse(*url)->path(), (folder_.path() / "main.jsbundle").string());
}

TEST_F(BundleTest, AnswersNothingForAMissingResourceOrAFolderOfThatName) {
  Bundle bundle(folder_.path());
  EXPECT_EQ(bundle.URLForResource("main", "jsbundle"), std::nullopt);
  std::filesystem::create_directory(folder_.path() / "main.jsbundle");
  EXPECT_EQ(bundle.URLForResource("main", "jsbundle"), std::nullopt);
  // A resource folder that does not exist also answers nothing rather than failing.
  EXPECT_EQ(Bundle(folder_.path() / "absent").URLForResource("main", "jsbundle"), std::nullopt);
}

TEST_F(BundleTest, MainBundleLooksBesideTheExecutableAndCanBeRepointed) {
  auto& main = Bundle::main();
  EXPECT_EQ(main.resourcePath().filename(), Bundle::kResourceFolderName);
  write("main.jsbundle");
  main.setResourcePath(folder_.path());
  EXPECT_TRUE(main.URLForResource("main", "jsbundle").has_value());
}

TEST(FileUrlTest, EncodesWhatAPathMayHoldSoThatItParsesBack) {
  // The path holds a space, a percent sign, '#', '?' and two bytes above 0x7F; each is
  // percent-encoded below and the parsed path decodes back to the same bytes.
  std::filesystem::path path = "/data/my app/100%#?\xC3\xA9.jsbundle";
  auto url = fileUrlForPath(path);
  EXPECT_EQ(url, "file:///data/my%20app/100%25%23%3F%C3%A9.jsbundle");
  auto parsed = Url::parse(url);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_TRUE(parsed->isFileURL());
  EXPECT_EQ(parsed->path(), path.string());
}

}  // namespace
}  // namespace foundation
