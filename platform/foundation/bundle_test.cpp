#include "platform/foundation/bundle.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "platform/environment/environment.h"

namespace foundation {
namespace {

class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "bundle_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void write(const std::string& name) { std::ofstream(folder_ / name) << "x"; }

  platform::Environment environment_;
  std::filesystem::path folder_;
};

TEST_F(BundleTest, AnswersTheFileUrlOfAPresentResource) {
  write("main.jsbundle");
  Bundle bundle(folder_);
  auto url = bundle.URLForResource("main", "jsbundle");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(*url, "file://" + (folder_ / "main.jsbundle").string());
  EXPECT_EQ(pathForFileUrl(*url), folder_ / "main.jsbundle");
}

TEST_F(BundleTest, AnswersNothingForAMissingResourceOrAFolderOfThatName) {
  Bundle bundle(folder_);
  EXPECT_EQ(bundle.URLForResource("main", "jsbundle"), std::nullopt);
  std::filesystem::create_directory(folder_ / "main.jsbundle");
  EXPECT_EQ(bundle.URLForResource("main", "jsbundle"), std::nullopt);
  EXPECT_EQ(Bundle(folder_ / "absent").URLForResource("main", "jsbundle"), std::nullopt);
}

TEST_F(BundleTest, MainBundleLooksBesideTheExecutableAndCanBeRepointed) {
  auto& main = Bundle::main();
  EXPECT_EQ(main.resourcePath().filename(), Bundle::kResourceFolderName);
  write("main.jsbundle");
  main.setResourcePath(folder_);
  EXPECT_TRUE(main.URLForResource("main", "jsbundle").has_value());
}

TEST(FileUrlTest, EncodesWhatAPathMayHoldAndDecodesItBack) {
  std::filesystem::path path = "/data/my app/100%#?é.jsbundle";
  auto url = fileUrlForPath(path);
  EXPECT_EQ(url, "file:///data/my%20app/100%25%23%3F%C3%A9.jsbundle");
  EXPECT_EQ(pathForFileUrl(url), path);
}

TEST(FileUrlTest, RefusesWhatIsNotALocalAbsoluteFileUrl) {
  struct Case {
    const char* url;
    std::optional<std::filesystem::path> path;
  };
  const Case cases[] = {
      {"file:///a/b", "/a/b"},
      {"file://localhost/a/b", "/a/b"},
      {"file:///a/b?query#fragment", "/a/b"},
      {"https://example.com/a", std::nullopt},
      {"file://host/a", std::nullopt},
      {"file://", std::nullopt},
      {"file:///a%2", std::nullopt},
      {"file:///a%zz", std::nullopt},
      {"file:///a%00b", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pathForFileUrl(c.url), c.path) << c.url;
}

}  // namespace
}  // namespace foundation
