/*
 * Tests the PAG view through a driver that plays the JS side. The driver creates views by module
 * name, sets props, flushes pending work and reads the events each view sent, while the player
 * records every command it receives. PagViewTest installs a manual file loader, so a test can
 * complete load requests by index, in any order, with a file, or with null for a failure. The
 * fixture and broken-file tests use the real loader and wait on the main queue instead. Most tests
 * assert both the events and the exact command log.
 */
#include "modules/pag-view/morvasel_pag_view.h"

#include <gtest/gtest.h>

#include <type_traits>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "modules/pag-view/morvasel_pag_module.h"
#include "platform/environment/environment.h"
#include "platform/foundation/notification_center.h"
#include "platform/native-modules/js_driver.h"
#include "platform/pag/testing/manual_file_loader.h"
#include "platform/pag/testing/pag_fixtures.h"
#include "platform/ui/application_notifications.h"
#include "platform/ui/window.h"

namespace pagview {
namespace {

// Only the framework's view creation makes the view, and finishes it at once.
static_assert(!std::is_constructible_v<MorvaselPagView, framework::ViewContext>);
// Together with the check above, this means only a holder of a creation key can construct the
// view, and that key cannot be made by default.
static_assert(!std::is_default_constructible_v<MorvaselPagView>);
static_assert(!std::is_default_constructible_v<framework::ViewCreationKey>);

using framework::Record;
using framework::Value;
using framework::ViewEvent;
using pag::PlayerCommand;

// Builds the onLoad event the view is expected to send, with all figures as doubles.
ViewEvent loadEvent(double width, double height, double durationMs, double frameRate) {
  return {"onLoad", Record{{"width", width}, {"height", height}, {"durationMs", durationMs}, {"frameRate", frameRate}}};
}
ViewEvent errorEvent(const std::string& message) { return {"onError", Record{{"message", message}}}; }

// Keeps only play and pause, for tests that care about playback rather than loading.
std::vector<PlayerCommand> playOrPauseOnly(const std::vector<PlayerCommand>& commands) {
  std::vector<PlayerCommand> picked;
  std::copy_if(commands.begin(), commands.end(), std::back_inserter(picked),
               [](PlayerCommand c) { return c == PlayerCommand::Play || c == PlayerCommand::Pause; });
  return picked;
}

// One use of the view on the JS side, with its player.
struct Use {
  framework::ViewHandle handle;
  std::shared_ptr<MorvaselPagView> view;
  std::shared_ptr<pag::PlayerView> player;
};

class PagViewTestBase : public ::testing::Test {
 protected:
  // The player is taken to be the view's first subview; both stay null if the driver made no view.
  Use create(Record props = {}) {
    Use use;
    use.handle = js.createView(MorvaselPagModule::kModuleName, "", std::move(props));
    use.view = js.nativeView<MorvaselPagView>(use.handle);
    if (use.view && !use.view->subviews().empty()) {
      use.player = std::dynamic_pointer_cast<pag::PlayerView>(use.view->subviews().front());
    }
    return use;
  }
  // Flushes so that the prop handlers have run before the test looks.
  void setProps(const Use& use, Record props) {
    js.setProps(use.handle, std::move(props));
    js.flush();
  }
  // Flushes first so that any pending work that sends events has run.
  std::vector<ViewEvent> events(const Use& use) {
    js.flush();
    return js.viewEvents(use.handle);
  }
  // Commands the player received since `from` (an earlier size of its log).
  static std::vector<PlayerCommand> commandsSince(const Use& use, std::size_t from) {
    const auto& all = use.player->commands();
    return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
  }
  void post(const char* notification) { foundation::NotificationCenter::defaultCenter().post(notification); }

  platform::Environment env;
  // A 390 by 844 window, to which a view is added when a test needs it in a window.
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::makeRect(0, 0, 390, 844));
  // The driver knows only this module.
  framework::JsDriver js{{framework::moduleEntry<MorvaselPagModule>()}};
};

class PagViewTest : public PagViewTestBase {
 protected:
  // The flush lets the main-queue hop from the loader reach finishLoad.
  void complete(std::size_t request, std::shared_ptr<pag::File> file) {
    loader->complete(request, std::move(file));
    js.flush();
  }
  // A view in the window with a loaded file, playing.
  Use playingView() {
    Use use = create({{"path", "/anim/a.pag"}});
    window->addSubview(use.view);
    // The newest request belongs to this view's path; completing it while the view is in a window
    // must start playback.
    complete(loader->requestCount() - 1, file);
    EXPECT_TRUE(use.player->isPlaying());
    return use;
  }

  // Load requests wait here until a test completes them by index.
  std::shared_ptr<pag::testing::ManualFileLoader> loader = pag::testing::ManualFileLoader::install();
  // 800 x 600, 1,500,000 µs and 25 fps, so its onLoad reads 800, 600, 1500 ms and 25.
  std::shared_ptr<pag::File> file = std::make_shared<pag::File>(800, 600, 1'500'000, 25);
};

TEST_F(PagViewTest, DefinitionDeclaresOneViewWithItsEventsAndPropsInOrder) {
  const auto* holder = js.runtime().registry().find(MorvaselPagModule::kModuleName);
  ASSERT_NE(holder, nullptr);
  const framework::Definition& definition = holder->definition;
  // The definition holds a name, then a view, and declares no module-level events.
  EXPECT_EQ(definition.kinds(), (std::vector<framework::ComponentKind>{framework::ComponentKind::Name,
                                                                        framework::ComponentKind::View}));
  EXPECT_EQ(definition.name(), "MorvaselPag");
  EXPECT_TRUE(definition.events().empty());
  const framework::ViewDefinition* view = definition.findView("");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->name, "MorvaselPagView");
  // One events component plus the four props.
  ASSERT_EQ(view->components.size(), 5u);
  EXPECT_EQ(view->components[0].kind, framework::ViewComponent::Kind::Events);
  EXPECT_EQ(view->events(), (std::vector<std::string>{"onLoad", "onError", "onAnimationEnd"}));
  std::vector<std::pair<std::string, framework::TypeKind>> props;
  for (const auto* prop : view->props()) props.emplace_back(prop->name, prop->type.kind);
  EXPECT_EQ(props, (std::vector<std::pair<std::string, framework::TypeKind>>{
                       {"path", framework::TypeKind::String},
                       {"playing", framework::TypeKind::Bool},
                       {"repeatCount", framework::TypeKind::Int64},
                       {"scaleMode", framework::TypeKind::String}}));
}

TEST_F(PagViewTest, CreationPinsAClearPlayerAndNeitherLoadsNorPlays) {
  Use use = create();
  ASSERT_NE(use.view, nullptr);
  ASSERT_NE(use.player, nullptr);
  EXPECT_EQ(use.view->backgroundColor(), ui::Color::clear());
  EXPECT_FALSE(use.view->isOpaque());
  EXPECT_TRUE(use.view->clipsToBounds());
  EXPECT_EQ(use.player->superview(), use.view);
  EXPECT_FALSE(use.player->translatesAutoresizingMaskIntoConstraints());
  EXPECT_EQ(use.player->backgroundColor(), ui::Color::clear());
  EXPECT_FALSE(use.player->isOpaque());
  // Creation only registers the listener: no stop, no load and no events.
  EXPECT_EQ(use.player->commands(), (std::vector<PlayerCommand>{PlayerCommand::AddListener}));
  EXPECT_EQ(loader->requestCount(), 0u);
  EXPECT_TRUE(events(use).empty());

  window->addSubview(use.view);
  use.view->setFrame(ui::makeRect(20, 40, 300, 200));
  env.mainQueue().runUntilIdle();
  // The player fills its superview from origin 0,0, whatever the view's own origin of 20,40 is.
  EXPECT_EQ(use.player->frame(), ui::makeRect(0, 0, 300, 200));
  use.view->setFrame(ui::makeRect(0, 0, 120, 80));
  env.mainQueue().runUntilIdle();
  // Resizing the view resizes the player, because constraints rather than a one-time frame decide
  // its size.
  EXPECT_EQ(use.player->frame(), ui::makeRect(0, 0, 120, 80));
}

struct PathCase {
  const char* name;
  std::string path;
  std::string loaded;  // what the loader is asked for; empty: no load, "PAG path is empty"
};

class PagViewPathTest : public PagViewTest, public ::testing::WithParamInterface<PathCase> {};

// Cases with no resolved path expect no load request and an empty-path error. The rest expect one
// request for the resolved text and no events until it completes, then a failure message quoting
// the prop's text. Either way the player sees only listener, stop and clear, never play or pause.
TEST_P(PagViewPathTest, ResolvesFileUrlsOnlyAndQuotesThePropsText) {
  const PathCase& c = GetParam();
  Use use = create({{"path", c.path}});
  if (c.loaded.empty()) {
    EXPECT_EQ(loader->requestCount(), 0u);
    EXPECT_EQ(events(use), (std::vector<ViewEvent>{errorEvent("PAG path is empty")}));
  } else {
    ASSERT_EQ(loader->requestCount(), 1u);
    EXPECT_EQ(loader->path(0), c.loaded);
    EXPECT_TRUE(events(use).empty());
    // Null completes the request as a failed load.
    complete(0, nullptr);
    EXPECT_EQ(events(use), (std::vector<ViewEvent>{errorEvent("Unable to load PAG file at " + c.path)}));
  }
  EXPECT_EQ(use.player->composition(), nullptr);
  EXPECT_EQ(use.player->commands(), (std::vector<PlayerCommand>{PlayerCommand::AddListener, PlayerCommand::Stop,
                                                                PlayerCommand::ClearComposition}))
      << "a failed or empty load is not followed by play or pause";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PagViewPathTest,
    ::testing::Values(PathCase{"Empty", "", ""},
                      PathCase{"FileUrlWithoutPath", "file://", ""},
                      PathCase{"FileUrl", "file:///var/anim/a%20b%C3%A9.pag", "/var/anim/a b\xC3\xA9.pag"},
                      PathCase{"FileUrlLocalhost", "file://localhost/var/a.pag", "/var/a.pag"},
                      PathCase{"PlainAbsolutePath", "/var/anim/a.pag", "/var/anim/a.pag"},
                      PathCase{"PlainPathThatIsNoUrl", "/var/my anim/a.pag", "/var/my anim/a.pag"},
                      PathCase{"PercentInPlainPath", "/var/a%20b.pag", "/var/a%20b.pag"},
                      PathCase{"OtherScheme", "https://cdn.example/a%20b.pag", "https://cdn.example/a%20b.pag"},
                      PathCase{"SchemeWithoutAuthority", "asset:a.pag", "asset:a.pag"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DurationCase {
  const char* name;
  std::int64_t durationUs;
  double durationMs;
};

class PagViewDurationTest : public PagViewTest, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(PagViewDurationTest, OnLoadCarriesTheFiguresWithMillisecondFractions) {
  Use use = create({{"path", "/a.pag"}});
  // The 29.97f frame rate is compared as the float value widened to double.
  complete(0, std::make_shared<pag::File>(320, 240, GetParam().durationUs, 29.97f));
  EXPECT_EQ(events(use), (std::vector<ViewEvent>{loadEvent(320, 240, GetParam().durationMs,
                                                           static_cast<double>(29.97f))}));
}

INSTANTIATE_TEST_SUITE_P(Durations, PagViewDurationTest,
                         ::testing::Values(DurationCase{"WholeMilliseconds", 1'500'000, 1500.0},
                                           DurationCase{"Fraction", 1'234, 1.234},
                                           DurationCase{"Zero", 0, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RaceCase {
  const char* name;
  std::vector<std::size_t> completionOrder;
  bool olderLoads;
  bool newerLoads;
};

class PagViewRaceTest : public PagViewTest, public ::testing::WithParamInterface<RaceCase> {};

// Two loads are started by changing the path. Whatever order they finish in, and even if the older
// one fails, only the newer one's result reaches the view.
TEST_P(PagViewRaceTest, OnlyTheLatestPathProducesAnEvent) {
  const RaceCase& c = GetParam();
  Use use = create({{"path", "/older.pag"}});
  setProps(use, {{"path", "/newer.pag"}});
  ASSERT_EQ(loader->requestCount(), 2u);
  auto older = std::make_shared<pag::File>(1, 1, 1000, 1);
  auto newer = std::make_shared<pag::File>(2, 2, 2000, 2);
  for (std::size_t request : c.completionOrder) {
    if (request == 0) complete(0, c.olderLoads ? older : nullptr);
    if (request == 1) complete(1, c.newerLoads ? newer : nullptr);
  }
  // The newer file's 2000 µs reads as 2 ms.
  const ViewEvent expected = c.newerLoads ? loadEvent(2, 2, 2, 2) : errorEvent("Unable to load PAG file at /newer.pag");
  EXPECT_EQ(events(use), (std::vector<ViewEvent>{expected}));
  EXPECT_EQ(use.player->composition(), c.newerLoads ? newer : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Orders, PagViewRaceTest,
                         ::testing::Values(RaceCase{"OlderFinishesFirst", {0, 1}, true, true},
                                           RaceCase{"OlderFinishesLast", {1, 0}, true, true},
                                           RaceCase{"OlderFailsFirst", {0, 1}, false, true},
                                           RaceCase{"NewerFailsOlderLoadsLast", {1, 0}, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// While playing, a new path stops and clears the player at once, so the old file is not shown
// while the new one loads.
TEST_F(PagViewTest, APathChangeWhilePlayingClearsAtOnceAndLoadsLater) {
  Use use = playingView();
  const std::size_t mark = use.player->commands().size();
  setProps(use, {{"path", "/anim/b.pag"}});
  EXPECT_FALSE(use.player->isPlaying());
  EXPECT_EQ(use.player->composition(), nullptr);
  EXPECT_EQ(commandsSince(use, mark), (std::vector<PlayerCommand>{PlayerCommand::Stop, PlayerCommand::ClearComposition}));
  EXPECT_EQ(events(use).size(), 1u) << "only the first file's onLoad so far";

  auto next = std::make_shared<pag::File>(10, 10, 100'000, 10);
  complete(1, next);
  // 100,000 µs gives 100 ms, and the new file plays because all four conditions still hold.
  EXPECT_EQ(events(use).back(), loadEvent(10, 10, 100, 10));
  EXPECT_EQ(use.player->composition(), next);
  EXPECT_TRUE(use.player->isPlaying());
}

// Destroying the view during a load frees it, runs the four teardown commands in order and removes
// both application observers. A late load result and a later notification then change nothing.
TEST_F(PagViewTest, TeardownDuringALoadSendsNothingAndEndsInOrder) {
  Use use = create({{"path", "/anim/a.pag"}});
  const std::size_t registrations = foundation::NotificationCenter::defaultCenter().registrationCount();
  const std::size_t mark = use.player->commands().size();
  std::weak_ptr<MorvaselPagView> weakView = use.view;
  use.view.reset();
  js.destroyView(use.handle);
  js.flush();
  EXPECT_TRUE(weakView.expired()) << "nothing but the framework keeps the view";
  EXPECT_EQ(commandsSince(use, mark), (std::vector<PlayerCommand>{PlayerCommand::Stop, PlayerCommand::RemoveListener,
                                                                  PlayerCommand::ClearComposition,
                                                                  PlayerCommand::FreeCache}));
  // Two fewer registrations, one for each application observer added in didCreate.
  EXPECT_EQ(foundation::NotificationCenter::defaultCenter().registrationCount(), registrations - 2);

  complete(0, file);
  post(ui::kApplicationDidEnterBackgroundNotification);
  EXPECT_TRUE(events(use).empty());
  EXPECT_EQ(use.player->composition(), nullptr);
  // Still only the four teardown commands: neither the late result nor the notification reached
  // the player.
  EXPECT_EQ(commandsSince(use, mark).size(), 4u);
}

// tearDown is called while the view is still alive, so the generation bump alone is what drops the
// result.
TEST_F(PagViewTest, AResultForATornDownButLivingViewIsDropped) {
  Use use = create({{"path", "/anim/a.pag"}});
  use.view->tearDown();
  complete(0, file);
  EXPECT_TRUE(events(use).empty());
  EXPECT_EQ(use.player->composition(), nullptr);
}

TEST_F(PagViewTest, PlayingFalseThenALoadSendsOnLoadAndPauses) {
  Use use = create({{"playing", false}, {"path", "/anim/a.pag"}});
  window->addSubview(use.view);
  const std::size_t mark = use.player->commands().size();
  complete(0, file);
  EXPECT_EQ(events(use), (std::vector<ViewEvent>{loadEvent(800, 600, 1500, 25)}));
  // The file is set, then updatePlayback pauses because playing is false.
  EXPECT_EQ(commandsSince(use, mark), (std::vector<PlayerCommand>{PlayerCommand::SetComposition, PlayerCommand::Pause}));
  EXPECT_FALSE(use.player->isPlaying());
}

// Outside a window a loaded file is paused. Entering a window plays it and leaving pauses it
// again, each time through didMoveToWindow.
TEST_F(PagViewTest, ALoadOutsideAWindowPausesUntilTheViewEntersOne) {
  Use use = create({{"path", "/anim/a.pag"}});
  complete(0, file);
  EXPECT_EQ(events(use).size(), 1u);
  EXPECT_EQ(playOrPauseOnly(use.player->commands()), (std::vector<PlayerCommand>{PlayerCommand::Pause}));
  EXPECT_FALSE(use.player->isPlaying());

  window->addSubview(use.view);
  EXPECT_TRUE(use.player->isPlaying());
  use.view->removeFromSuperview();
  EXPECT_FALSE(use.player->isPlaying());
  EXPECT_EQ(playOrPauseOnly(use.player->commands()),
            (std::vector<PlayerCommand>{PlayerCommand::Pause, PlayerCommand::Play, PlayerCommand::Pause}));
}

// Only entering the background pauses and only becoming active resumes; resigning active and
// entering the foreground send nothing.
TEST_F(PagViewTest, BackgroundPausesBecomingActiveResumesAndResigningAloneKeepsPlaying) {
  Use use = playingView();
  const std::size_t mark = use.player->commands().size();
  post(ui::kApplicationWillResignActiveNotification);
  EXPECT_TRUE(use.player->isPlaying());
  EXPECT_TRUE(commandsSince(use, mark).empty());

  post(ui::kApplicationDidEnterBackgroundNotification);
  EXPECT_FALSE(use.player->isPlaying());
  setProps(use, {{"playing", true}});
  EXPECT_FALSE(use.player->isPlaying()) << "still in the background";
  post(ui::kApplicationWillEnterForegroundNotification);
  EXPECT_FALSE(use.player->isPlaying());
  post(ui::kApplicationDidBecomeActiveNotification);
  EXPECT_TRUE(use.player->isPlaying());
  // A pause on entering the background, a pause again for the playing prop while still in the
  // background, then a play on becoming active.
  EXPECT_EQ(commandsSince(use, mark),
            (std::vector<PlayerCommand>{PlayerCommand::Pause, PlayerCommand::Pause, PlayerCommand::Play}));

  setProps(use, {{"playing", false}});
  post(ui::kApplicationDidBecomeActiveNotification);
  EXPECT_FALSE(use.player->isPlaying()) << "becoming active resumes only when the rest still holds";
}

// After a failed load there is no file, so even playing true gives a pause.
TEST_F(PagViewTest, AFailedLoadAfterAGoodOneLeavesTheViewEmpty) {
  Use use = playingView();
  setProps(use, {{"path", "/anim/missing.pag"}});
  complete(1, nullptr);
  EXPECT_EQ(events(use), (std::vector<ViewEvent>{loadEvent(800, 600, 1500, 25),
                                                 errorEvent("Unable to load PAG file at /anim/missing.pag")}));
  EXPECT_EQ(use.player->composition(), nullptr);
  const std::size_t mark = use.player->commands().size();
  setProps(use, {{"playing", true}});
  EXPECT_EQ(commandsSince(use, mark), (std::vector<PlayerCommand>{PlayerCommand::Pause}));
  EXPECT_FALSE(use.player->isPlaying());
}

// updatePlayback does not compare with the player's state, so a repeated prop repeats the command.
TEST_F(PagViewTest, EveryPlayingPropSendsPlayOrPauseEvenWhenUnchanged) {
  Use use = playingView();
  const std::size_t mark = use.player->commands().size();
  for (bool playing : {true, true, false, false, true}) setProps(use, {{"playing", playing}});
  EXPECT_EQ(commandsSince(use, mark), (std::vector<PlayerCommand>{PlayerCommand::Play, PlayerCommand::Play,
                                                                  PlayerCommand::Pause, PlayerCommand::Pause,
                                                                  PlayerCommand::Play}));
  EXPECT_TRUE(use.player->isPlaying());
}

// Two plays of the 1.5 s file end at 3 s: nothing has happened at 2.999 s, and the end event
// arrives at 3 s.
TEST_F(PagViewTest, TheEndOfTheAnimationSendsAnEmptyOnAnimationEnd) {
  Use use = playingView();
  setProps(use, {{"repeatCount", 2}});
  env.mainQueue().advanceBy(2.999);
  EXPECT_EQ(events(use).size(), 1u);
  env.mainQueue().advanceBy(0.001);
  EXPECT_EQ(events(use).back(), (ViewEvent{"onAnimationEnd", Record{}}));
  EXPECT_EQ(events(use).size(), 2u);
}

struct RepeatCase {
  const char* name;
  double prop;
  std::int32_t player;
};

class PagViewRepeatTest : public PagViewTest, public ::testing::WithParamInterface<RepeatCase> {};

// The prop arrives as a double and is clamped into the int32 range; setting it sends no play or
// pause.
TEST_P(PagViewRepeatTest, ClampsIntoThePlayersRangeWithoutTouchingPlayback) {
  Use use = create();
  setProps(use, {{"repeatCount", GetParam().prop}});
  EXPECT_EQ(use.player->repeatCount(), GetParam().player);
  EXPECT_EQ(use.player->commands(), (std::vector<PlayerCommand>{PlayerCommand::AddListener,
                                                                PlayerCommand::SetRepeatCount}));
}

INSTANTIATE_TEST_SUITE_P(Counts, PagViewRepeatTest,
                         ::testing::Values(RepeatCase{"Negative", -5, 0}, RepeatCase{"MostNegative", -9.2e18, 0},
                                           RepeatCase{"Zero", 0, 0}, RepeatCase{"Three", 3, 3},
                                           RepeatCase{"Int32Max", 2147483647, 2147483647},
                                           RepeatCase{"JustAboveInt32", 2147483648.0, 2147483647},
                                           RepeatCase{"LargestSafeInteger", 9007199254740991.0, 2147483647}),
                         [](const auto& info) { return std::string(info.param.name); });

// Repeat count and scale mode are each sent once, when their props are set, and a new file does
// not reset them.
TEST_F(PagViewTest, RepeatCountAndScaleModeAreKeptAcrossLoads) {
  Use use = create({{"repeatCount", 4}, {"scaleMode", "zoom"}, {"path", "/a.pag"}});
  complete(0, file);
  setProps(use, {{"path", "/b.pag"}});
  complete(1, file);
  EXPECT_EQ(use.player->repeatCount(), 4);
  EXPECT_EQ(use.player->scaleMode(), pag::kScaleModeZoom);
  const auto& commands = use.player->commands();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), PlayerCommand::SetRepeatCount), 1);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), PlayerCommand::SetScaleMode), 1);
}

struct ScaleCase {
  const char* name;
  std::string text;
  int mode;
};

class PagViewScaleModeTest : public PagViewTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(PagViewScaleModeTest, MatchesTheWordsExactly) {
  Use use = create();
  setProps(use, {{"scaleMode", "stretch"}});  // a different mode first, so the word's own value shows
  setProps(use, {{"scaleMode", GetParam().text}});
  EXPECT_EQ(use.player->scaleMode(), GetParam().mode);
  EXPECT_TRUE(playOrPauseOnly(use.player->commands()).empty());
}

// Only the exact lower-case words select zoom or stretch. Capitals, padding, other words and empty
// text all give the default letterbox value.
INSTANTIATE_TEST_SUITE_P(Words, PagViewScaleModeTest,
                         ::testing::Values(ScaleCase{"Zoom", "zoom", 3}, ScaleCase{"Stretch", "stretch", 1},
                                           ScaleCase{"CapitalZoom", "Zoom", 2},
                                           ScaleCase{"CapitalStretch", "Stretch", 2},
                                           ScaleCase{"OtherWord", "fit", 2}, ScaleCase{"Letterbox", "letterbox", 2},
                                           ScaleCase{"Empty", "", 2}, ScaleCase{"Padded", " zoom", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The real loader, on its own thread, with the real fixture files.
class PagViewFixtureTest : public PagViewTestBase,
                           public ::testing::WithParamInterface<pag::testing::FixtureFigures> {};

// Loads each real fixture twice, once by plain path and once as a file URL, and expects onLoad
// with the fixture's listed figures.
TEST_P(PagViewFixtureTest, LoadsWithItsFigures) {
  const auto& fixture = GetParam();
  for (const std::string& path : {pag::testing::fixturePath(fixture.name), "file://" + pag::testing::fixturePath(fixture.name)}) {
    Use use = create({{"path", path}});
    // Runs the main queue until the loader thread's result has arrived, either as a composition or
    // as an event.
    ASSERT_TRUE(env.mainQueue().runUntil(
        [&] { return use.player->composition() != nullptr || !js.viewEvents(use.handle).empty(); }))
        << path;
    EXPECT_EQ(events(use), (std::vector<ViewEvent>{loadEvent(fixture.width, fixture.height,
                                                             static_cast<double>(fixture.durationUs) / 1000.0,
                                                             fixture.frameRate)}))
        << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PagViewFixtureTest, ::testing::ValuesIn(pag::testing::fixtureFigures()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           // Test names may contain only letters, digits and underscores, so any
                           // other character in a fixture name is replaced.
                           std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });

using PagViewRealLoaderTest = PagViewTestBase;

// A path that does not exist and a fixture cut to its first 100 bytes both end in the load-failed
// error.
TEST_F(PagViewRealLoaderTest, AMissingOrBrokenFileIsAnError) {
  const std::string truncated = ::testing::TempDir() + "pag-view-truncated.pag";
  {
    const auto bytes = pag::testing::readBytes(pag::testing::fixturePath("1.pag"));
    std::ofstream(truncated, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 100);
  }
  for (const std::string& path : {std::string("/nonexistent/dir/x.pag"), truncated}) {
    Use use = create({{"path", path}});
    ASSERT_TRUE(env.mainQueue().runUntil([&] { return !js.viewEvents(use.handle).empty(); })) << path;
    EXPECT_EQ(events(use), (std::vector<ViewEvent>{errorEvent("Unable to load PAG file at " + path)}));
  }
  // Deletes the truncated file written to the temporary directory.
  std::remove(truncated.c_str());
}

}  // namespace
}  // namespace pagview
