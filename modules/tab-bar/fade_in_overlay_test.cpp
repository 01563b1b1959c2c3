#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "modules/tab-bar/tab_bar_module_fixture.h"
#include "platform/foundation/url.h"
#include "platform/ui/animation.h"
#include "platform/ui/image_view.h"

namespace tabbar {
namespace {

std::string fixturePath(const std::string& name) { return std::string(MORVASEL_TAB_BAR_TESTDATA_DIR) + "/" + name; }
// The 75 × 75 pixel icon: 25 × 25 points on the main screen (scale 3).
std::string iconUrl() { return foundation::fileUrlForPath(fixturePath("icon@2x.png")); }

// An image of the given size in points (ten pixels a point, so sizes like 25.4 are exact enough).
std::shared_ptr<const ui::Image> imageOfPoints(double width, double height) {
  auto bitmap = std::make_shared<const ui::Bitmap>(
      ui::Bitmap::transparent(static_cast<int>(std::lround(width * 10)), static_cast<int>(std::lround(height * 10))));
  return std::make_shared<const ui::Image>(bitmap, 10.0, ui::ImageOrientation::Up);
}

class FadeInTest : public TabBarModuleTest {
 protected:
  void SetUp() override { showTabBar(); }

  static std::shared_ptr<ui::ImageView> iconView(double width = 25, double height = 25) {
    auto icon = std::make_shared<ui::ImageView>(imageOfPoints(width, height));
    icon->setFrame(ui::makeRect(0, 0, width, height));
    return icon;
  }
  // A direct subview of the bar with `buttons` tab buttons, each showing one icon of `iconSize`
  // points; the icons are appended to `icons`.
  std::shared_ptr<ui::View> addTabs(int buttons, double iconSize = 25) {
    auto group = std::make_shared<ui::View>();
    for (int i = 0; i < buttons; ++i) {
      auto tab = button();
      auto icon = iconView(iconSize, iconSize);
      tab->addSubview(icon);
      icons.push_back(icon);
      group->addSubview(tab);
    }
    bar->addSubview(group);
    return group;
  }

  std::int64_t fadeIn(const std::string& uri, double size = 25, double durationMs = 400) {
    const auto result = call("fadeInOverlay", {uri, size, durationMs});
    EXPECT_TRUE(result.ok) << result.message;
    return result.value.isNumber() ? static_cast<std::int64_t>(result.value.asNumber()) : -1;
  }

  // The overlay a fade-in placed over the icon: its last subview when that is an image view.
  static std::shared_ptr<ui::ImageView> overlayOf(const ui::ImageView& icon) {
    if (icon.subviews().empty()) return nullptr;
    return std::dynamic_pointer_cast<ui::ImageView>(icon.subviews().back());
  }
  std::size_t runningFadeIns() { return MorvaselTabBarModuleTestPeer::fadeInCount(*module()); }

  std::vector<std::shared_ptr<ui::ImageView>> icons;
};

TEST_F(FadeInTest, OverlaysEveryMatchingIconAndFadesItIn) {
  addTabs(2);
  icons[0]->setContentMode(ui::ContentMode::ScaleAspectFit);
  ui::AnimationLog::shared().clear();

  EXPECT_EQ(fadeIn(iconUrl()), 2);

  ASSERT_EQ(ui::AnimationLog::shared().records().size(), 2u);
  for (const auto& record : ui::AnimationLog::shared().records()) {
    EXPECT_DOUBLE_EQ(record.duration, 0.4);
    EXPECT_EQ(record.delay, 0);
    EXPECT_EQ(record.options, 0x20000u);
    EXPECT_FALSE(record.hasCompletion);
  }
  for (const auto& icon : icons) {
    ASSERT_EQ(icon->subviews().size(), 1u);
    auto overlay = overlayOf(*icon);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->frame(), icon->bounds());
    EXPECT_EQ(overlay->contentMode(), icon->contentMode());
    EXPECT_EQ(overlay->autoresizingMask(), 18u);
    EXPECT_FALSE(overlay->isUserInteractionEnabled());
    EXPECT_FALSE(overlay->isAccessibilityElement());
    EXPECT_EQ(overlay->alpha(), 1);  // the animation's end value, set at once
    ASSERT_NE(overlay->image(), nullptr);
    EXPECT_EQ(overlay->image()->size(), (ui::Size{25, 25}));
    EXPECT_EQ(overlay->image()->scale(), 3);
  }
  // Both overlays show the one image decoded for the request.
  EXPECT_EQ(overlayOf(*icons[0])->image(), overlayOf(*icons[1])->image());
  EXPECT_EQ(runningFadeIns(), 2u);

  // The overlay keeps filling its icon when the icon is resized.
  icons[0]->setFrame(ui::makeRect(0, 0, 40, 30));
  EXPECT_EQ(overlayOf(*icons[0])->frame(), ui::makeRect(0, 0, 40, 30));
}

struct SizeCase {
  const char* name;
  double iconWidth;
  double iconHeight;
  double size;
  bool covered;
  friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

class FadeInSizeTest : public FadeInTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FadeInSizeTest, BothSidesWithinHalfAPoint) {
  const SizeCase& c = GetParam();
  auto group = std::make_shared<ui::View>();
  for (int i = 0; i < 2; ++i) group->addSubview(button());
  auto icon = iconView(c.iconWidth, c.iconHeight);
  group->subviews()[0]->addSubview(icon);
  bar->addSubview(group);

  EXPECT_EQ(fadeIn(iconUrl(), c.size), c.covered ? 1 : 0);
  EXPECT_EQ(overlayOf(*icon) != nullptr, c.covered);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FadeInSizeTest,
                         ::testing::Values(SizeCase{"Exact", 25, 25, 25, true},
                                           SizeCase{"FourTenthsLarger", 25.4, 25.4, 25, true},
                                           SizeCase{"FourTenthsSmaller", 24.6, 24.6, 25, true},
                                           SizeCase{"HalfAPointWider", 25.5, 25, 25, false},
                                           SizeCase{"OnlyTheWidthMatches", 25, 30, 25, false},
                                           SizeCase{"SizeNotANumber", 25, 25, std::numeric_limits<double>::quiet_NaN(), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Groups of two or more buttons are searched, whatever their own alpha; hidden ones and
// single buttons are not.
TEST_F(FadeInTest, SearchesOnlyShownGroupsOfTwoOrMoreButtons) {
  addTabs(1);
  auto hidden = addTabs(2);
  hidden->setHidden(true);
  auto faded = addTabs(2);
  faded->setAlpha(0);

  EXPECT_EQ(fadeIn(iconUrl()), 2);
  EXPECT_EQ(overlayOf(*icons[0]), nullptr);
  EXPECT_EQ(overlayOf(*icons[1]), nullptr);
  EXPECT_EQ(overlayOf(*icons[2]), nullptr);
  EXPECT_NE(overlayOf(*icons[3]), nullptr);
  EXPECT_NE(overlayOf(*icons[4]), nullptr);
}

// Image views nested in image views are candidates; image views directly in the bar, and
// anything in the probe, are not; overlays of this request are never covered themselves.
TEST_F(FadeInTest, CandidatesAreTheImageViewsBelowTheGroups) {
  listen();  // attaches the probe
  ASSERT_TRUE(barHasProbe());
  addTabs(2);
  auto nested = iconView();
  icons[0]->addSubview(nested);
  auto direct = iconView();
  bar->addSubview(direct);
  std::shared_ptr<ui::View> probe;
  for (const auto& subview : bar->subviews()) {
    if (isProbe(*subview)) probe = subview;
  }
  ASSERT_NE(probe, nullptr);
  auto inProbe = iconView();
  probe->addSubview(button());
  probe->addSubview(button());
  probe->subviews()[0]->addSubview(inProbe);

  EXPECT_EQ(fadeIn(iconUrl()), 3);
  EXPECT_NE(overlayOf(*icons[0]), nullptr);
  EXPECT_NE(overlayOf(*nested), nullptr);
  EXPECT_NE(overlayOf(*icons[1]), nullptr);
  EXPECT_EQ(icons[0]->subviews().size(), 2u);  // the nested icon and one overlay, not an overlay of an overlay
  EXPECT_EQ(overlayOf(*direct), nullptr);
  EXPECT_EQ(overlayOf(*inProbe), nullptr);
}

TEST_F(FadeInTest, SecondRequestReplacesTheFirstWhoseTimeOutsThenDoNothing) {
  addTabs(2);
  ASSERT_EQ(fadeIn(iconUrl()), 2);
  const auto first = overlayOf(*icons[0]);
  advanceBy(1.0);

  EXPECT_EQ(fadeIn(iconUrl()), 2);
  const auto second = overlayOf(*icons[0]);
  EXPECT_NE(second, first);
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(icons[0]->subviews().size(), 1u);

  advanceBy(1.0);  // past the first request's time-outs (1.9 s after it)
  EXPECT_EQ(overlayOf(*icons[0]), second);
  EXPECT_EQ(runningFadeIns(), 2u);
  advanceBy(0.95);  // past the second's
  EXPECT_EQ(overlayOf(*icons[0]), nullptr);
  EXPECT_EQ(runningFadeIns(), 0u);
}

// Requests that stop before the icon search leave running fade-ins alone.
TEST_F(FadeInTest, UnusableRequestsLeaveRunningOverlaysAlone) {
  addTabs(2);
  ASSERT_EQ(fadeIn(iconUrl()), 2);
  const auto running = overlayOf(*icons[0]);

  EXPECT_EQ(fadeIn(foundation::fileUrlForPath(fixturePath("missing.png"))), 0);
  EXPECT_EQ(fadeIn(foundation::fileUrlForPath(fixturePath("not-an-image.png"))), 0);
  EXPECT_EQ(fadeIn(""), 0);  // not a URL
  EXPECT_EQ(fadeIn(foundation::fileUrlForPath(fixturePath(""))), 0);  // a folder
  bar->setAlpha(0);  // concealed
  EXPECT_EQ(fadeIn(iconUrl()), 0);
  bar->setAlpha(1);
  bar->setHidden(true);
  EXPECT_EQ(fadeIn(iconUrl()), 0);
  bar->setHidden(false);

  EXPECT_EQ(overlayOf(*icons[0]), running);
  EXPECT_EQ(runningFadeIns(), 2u);
}

TEST_F(FadeInTest, RequestMatchingNoIconRemovesRunningOverlays) {
  addTabs(2);
  ASSERT_EQ(fadeIn(iconUrl()), 2);
  EXPECT_EQ(fadeIn(iconUrl(), 30), 0);
  EXPECT_EQ(overlayOf(*icons[0]), nullptr);
  EXPECT_EQ(overlayOf(*icons[1]), nullptr);
  EXPECT_EQ(runningFadeIns(), 0u);
}

struct BarStateCase {
  const char* name;
  bool inWindow;
  bool hidden;
  double alpha;
  friend void PrintTo(const BarStateCase& c, std::ostream* os) { *os << c.name; }
};

class FadeInBarStateTest : public FadeInTest, public ::testing::WithParamInterface<BarStateCase> {};

TEST_P(FadeInBarStateTest, BarThatCannotShowIconsGetsNone) {
  const BarStateCase& c = GetParam();
  addTabs(2);
  if (!c.inWindow) window->setRootViewController(nullptr);
  bar->setHidden(c.hidden);
  bar->setAlpha(c.alpha);
  EXPECT_EQ(fadeIn(iconUrl()), 0);
  EXPECT_EQ(overlayOf(*icons[0]), nullptr);
}

INSTANTIATE_TEST_SUITE_P(States, FadeInBarStateTest,
                         ::testing::Values(BarStateCase{"InNoWindow", false, false, 1},
                                           BarStateCase{"Hidden", true, true, 1},
                                           BarStateCase{"AlphaAtTheThreshold", true, false, 0.01},
                                           BarStateCase{"Concealed", true, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FadeInTest, NoTabBarControllerGetsNone) {
  window->setRootViewController(std::make_shared<ui::ViewController>());
  EXPECT_EQ(fadeIn(iconUrl()), 0);
}

struct TimeOutCase {
  const char* name;
  double durationMs;
  double fadeSeconds;
  double timeOutSeconds;
  friend void PrintTo(const TimeOutCase& c, std::ostream* os) { *os << c.name; }
};

class FadeInTimeOutTest : public FadeInTest, public ::testing::WithParamInterface<TimeOutCase> {};

TEST_P(FadeInTimeOutTest, EndsAFadeAndAHalfSecondsAfterPlacement) {
  const TimeOutCase& c = GetParam();
  addTabs(2);
  ui::AnimationLog::shared().clear();
  ASSERT_EQ(fadeIn(iconUrl(), 25, c.durationMs), 2);
  EXPECT_DOUBLE_EQ(ui::AnimationLog::shared().records().at(0).duration, c.fadeSeconds);

  advanceBy(c.timeOutSeconds - 0.01);
  EXPECT_NE(overlayOf(*icons[0]), nullptr);
  advanceBy(0.02);
  EXPECT_EQ(overlayOf(*icons[0]), nullptr);
  EXPECT_EQ(overlayOf(*icons[1]), nullptr);
  EXPECT_EQ(runningFadeIns(), 0u);
  // The observation ended with the fade-in: a later image change does nothing.
  icons[0]->setImage(imageOfPoints(25, 25));
  EXPECT_EQ(runningFadeIns(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Durations, FadeInTimeOutTest,
                         ::testing::Values(TimeOutCase{"FourHundredMilliseconds", 400, 0.4, 1.9},
                                           TimeOutCase{"Zero", 0, 0, 1.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FadeInTest, ImageSetDuringTheFadeEndsItAndDisarmsTheTimeOut) {
  addTabs(2);
  ASSERT_EQ(fadeIn(iconUrl()), 2);
  advanceBy(0.2);

  icons[0]->setImage(imageOfPoints(25, 25));
  EXPECT_EQ(overlayOf(*icons[0]), nullptr);
  EXPECT_NE(overlayOf(*icons[1]), nullptr);
  EXPECT_EQ(runningFadeIns(), 1u);

  icons[1]->setImage(nullptr);
  EXPECT_EQ(runningFadeIns(), 0u);
  // Both time-outs are cancelled: nothing is left for the main queue.
  EXPECT_FALSE(env.mainQueue().hasPendingWork());
}

TEST_F(FadeInTest, FileUrlAndPlainPathLoadTheSameIcon) {
  addTabs(2);
  ASSERT_EQ(fadeIn(iconUrl()), 2);
  const auto fromUrl = overlayOf(*icons[0])->image();
  ASSERT_EQ(fadeIn(fixturePath("icon@2x.png")), 2);
  const auto fromPath = overlayOf(*icons[0])->image();
  ASSERT_NE(fromUrl, fromPath);
  EXPECT_EQ(fromPath->size(), fromUrl->size());
  EXPECT_EQ(fromPath->bitmap()->pixels, fromUrl->bitmap()->pixels);
}

// Destroying the module releases its fade-ins and removes nothing: the overlays stay, and their
// time-outs find the module gone.
TEST_F(FadeInTest, DestroyedModuleLeavesItsOverlaysInPlace) {
  addTabs(2);
  auto other = std::make_unique<framework::JsDriver>(std::vector{framework::moduleEntry<MorvaselTabBarModule>()});
  const auto result = other->callSync(kModuleName, "fadeInOverlay", {iconUrl(), 25.0, 400.0});
  ASSERT_TRUE(result.ok) << result.message;
  ASSERT_EQ(result.value, framework::Value(2));
  std::weak_ptr<MorvaselTabBarModule> destroyed = other->module<MorvaselTabBarModule>(kModuleName);
  const auto overlay = overlayOf(*icons[0]);
  ASSERT_NE(overlay, nullptr);

  other.reset();
  ASSERT_TRUE(destroyed.expired());
  EXPECT_EQ(overlayOf(*icons[0]), overlay);
  advanceBy(5);
  EXPECT_EQ(overlayOf(*icons[0]), overlay);
  icons[1]->setImage(imageOfPoints(25, 25));  // the observation ended with the entry
  EXPECT_NE(overlayOf(*icons[1]), nullptr);
}

// The file's orientation is dropped: the bitmap as stored, upright, at the screen's scale.
TEST(LoadLocalImage, DropsTheFilesOrientationAndScale) {
  platform::Environment env;
  auto image = MorvaselTabBarModuleTestPeer::loadLocalImage(fixturePath("wide-exif6.jpg"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->orientation(), ui::ImageOrientation::Up);
  EXPECT_EQ(image->scale(), 3);
  EXPECT_DOUBLE_EQ(image->size().width, 16.0 / 3);
  EXPECT_DOUBLE_EQ(image->size().height, 8.0 / 3);
  EXPECT_EQ(image->bitmap()->width, 16);
  // Any scheme: only the path is looked up.
  EXPECT_NE(MorvaselTabBarModuleTestPeer::loadLocalImage("https://example.invalid" + fixturePath("icon@2x.png")), nullptr);
  EXPECT_EQ(MorvaselTabBarModuleTestPeer::loadLocalImage("not a url"), nullptr);
}

}  // namespace
}  // namespace tabbar
