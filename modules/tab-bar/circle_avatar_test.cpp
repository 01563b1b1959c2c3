/*
 * Tests renderCircleAvatar by calling it directly with images built in memory, then reading back
 * the PNG written into a per-test folder. They check its size, its pixels inside and outside the
 * circle, orientation, and that a second write replaces the first. Each failure case must resolve
 * 0 and leave the folder's one existing file untouched.
 */
#include "modules/tab-bar/circle_avatar.h"

#include <gtest/gtest.h>

#include "modules/tab-bar/render_limits.h"
#include "modules/tab-bar/render_test_support.h"

namespace tabbar {
namespace {

using namespace testing;

constexpr Rgba kClear{0, 0, 0, 0};

// Quarters of a 300 × 200 image: red left, blue right, with green in the top half.
Rgba quarters(int x, int y) {
  // Red is 255 left of x = 150, green is 255 above y = 100, blue is 255 right of x = 150, and
  // alpha is always 255; for example (0, 0) is (255, 255, 0).
  return {static_cast<std::uint8_t>(x < 150 ? 255 : 0), static_cast<std::uint8_t>(y < 100 ? 255 : 0),
          static_cast<std::uint8_t>(x < 150 ? 0 : 255), 255};
}

class CircleAvatar : public ::testing::Test {
 protected:
  // renderCircleAvatar resolves its promise before returning on every path, so the probe can be
  // read at once; 1 means written and 0 means a failure.
  int render(const std::shared_ptr<ui::Image>& image, std::int64_t size, const std::string& output) {
    PromiseProbe probe;
    renderCircleAvatar(image, size, output, probe.promise());
    return probe.resolved();
  }
  // A fresh folder per test; entries() lists what is in it.
  OutputFolder folder;
};

TEST_F(CircleAvatar, SqueezesTheWholeImageIntoTheSquareAndCutsTheCircle) {
  ASSERT_EQ(render(imageOf(300, 200, quarters), 120, folder.url("avatar.png")), 1);
  auto png = graphics::testing::readPngFile(folder.file("avatar.png"));
  ASSERT_TRUE(png);
  ASSERT_EQ(png->width, 120);
  ASSERT_EQ(png->height, 120);
  // Width by 0.4 and height by 0.6: each quarter of the image is a quarter of the square.
  EXPECT_EQ(png->at(40, 40), (Rgba{255, 255, 0, 255}));
  // x = 80 / 0.4 = 200 ≥ 150 with y ≈ 67: green plus blue.
  EXPECT_EQ(png->at(80, 40), (Rgba{0, 255, 255, 255}));
  // y = 80 / 0.6 ≈ 133 ≥ 100: red alone.
  EXPECT_EQ(png->at(40, 80), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(png->at(80, 80), (Rgba{0, 0, 255, 255}));
  // The four corners are outside the circle; where it touches the edges it is opaque.
  for (auto [x, y] : {std::pair{0, 0}, {119, 0}, {0, 119}, {119, 119}, {15, 15}, {104, 104}}) {
    EXPECT_EQ(png->at(x, y), kClear) << x << "," << y;
  }
  // Each of these points is 59 from the centre, just inside the radius.
  for (auto [x, y] : {std::pair{60, 1}, {1, 60}, {118, 60}, {60, 118}}) {
    EXPECT_EQ(png->at(x, y).a, 255) << x << "," << y;
  }
  // The atomic write leaves only the target file behind.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"avatar.png"});
}

TEST_F(CircleAvatar, SideOneGivesOnePixel) {
  // Side 1 is the smallest side accepted.
  ASSERT_EQ(render(imageOf(300, 200, quarters), 1, folder.url("one.png")), 1);
  auto png = graphics::testing::readPngFile(folder.file("one.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 1);
  EXPECT_EQ(png->height, 1);
}

TEST_F(CircleAvatar, HonoursTheImagesOrientation) {
  // Stored 200 × 300 and turned a quarter clockwise to show: upright it is the quarters image.
  auto stored = [](int x, int y) { return quarters(299 - y, x); };
  ASSERT_EQ(render(imageOf(200, 300, stored, ui::ImageOrientation::Right), 120, folder.url("turned.png")), 1);
  auto png = graphics::testing::readPngFile(folder.file("turned.png"));
  ASSERT_TRUE(png);
  // The same colours at the same points as the upright test, so the orientation is applied before
  // the squeeze.
  EXPECT_EQ(png->at(40, 40), (Rgba{255, 255, 0, 255}));
  EXPECT_EQ(png->at(80, 80), (Rgba{0, 0, 255, 255}));
}

TEST_F(CircleAvatar, SecondRenderToTheSameOutputReplacesTheFirst) {
  auto colour = [](Rgba c) { return [c](int, int) { return c; }; };
  ASSERT_EQ(render(imageOf(4, 4, colour({255, 0, 0, 255})), 20, folder.url("same.png")), 1);
  // A different side and a different colour, so the file read back shows which render won.
  ASSERT_EQ(render(imageOf(4, 4, colour({0, 0, 255, 255})), 30, folder.url("same.png")), 1);
  auto png = graphics::testing::readPngFile(folder.file("same.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 30);
  EXPECT_EQ(png->at(15, 15), (Rgba{0, 0, 255, 255}));
  // The replacement leaves no second file.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"same.png"});
}

struct AvatarFailure {
  const char* name;
  bool withImage;
  std::int64_t size;
  // The output's URL text; "{existing}" stands for the file URL of a file already there, "{dir}"
  // for the folder's path.
  std::string output;
};

class CircleAvatarFailure : public CircleAvatar, public ::testing::WithParamInterface<AvatarFailure> {};

TEST_P(CircleAvatarFailure, ResolvesFalseAndLeavesEveryFileAsItWas) {
  const AvatarFailure& c = GetParam();
  // An existing file is written first, so that any write or partial write by a failing render
  // would show.
  writeFile(folder.file("existing.png"), "old contents");
  std::string output = c.output;
  // Replaces only the first occurrence of the key; each output text holds at most one key.
  auto substitute = [&](const std::string& key, const std::string& value) {
    if (auto at = output.find(key); at != std::string::npos) output.replace(at, key.size(), value);
  };
  substitute("{existing}", folder.url("existing.png"));
  substitute("{dir}", folder.path().string());
  // An 8 × 8 image only when withImage is set; otherwise null, for the noImage case.
  auto image = c.withImage ? imageOf(8, 8, [](int, int) { return Rgba{1, 2, 3, 255}; }) : nullptr;
  EXPECT_EQ(render(image, c.size, output), 0);
  EXPECT_EQ(readFile(folder.file("existing.png")), "old contents");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"existing.png"});
}

// The first four cases fail at the image or side check, before any drawing. The output cases fail
// either at parsing or at the write, and each must still leave existing.png as it was.
INSTANTIATE_TEST_SUITE_P(
    Failures, CircleAvatarFailure,
    ::testing::Values(AvatarFailure{"noImage", false, 120, "{existing}"},
                      AvatarFailure{"sideZero", true, 0, "{existing}"},
                      AvatarFailure{"sideNegative", true, -7, "{existing}"},
                      AvatarFailure{"sideAboveTheCap", true, kMaxRenderSide + 1, "{existing}"},
                      AvatarFailure{"outputDoesNotParse", true, 120, ""},
                      AvatarFailure{"outputWithSpacesDoesNotParse", true, 120, "not a url"},
                      AvatarFailure{"outputIsABarePath", true, 120, "{dir}/existing.png"},
                      AvatarFailure{"outputIsNoFileUrl", true, 120, "http://localhost{dir}/existing.png"},
                      AvatarFailure{"outputFolderMissing", true, 120, "file://{dir}/missing/avatar.png"},
                      AvatarFailure{"outputIsAFolder", true, 120, "file://{dir}"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tabbar
