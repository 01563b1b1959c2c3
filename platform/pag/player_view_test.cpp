/*
 * Drives PlayerView on the environment's main queue, moving its clock forward by exact amounts to
 * land just before and just at each expected end. RecordingListener records each end it is told
 * of, and can run a callback from inside the notification to remove listeners or release the
 * player. The fixture's file lasts 1.5 s, and its listener is registered before each test body
 * runs.
 */
#include "platform/pag/player_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/environment/environment.h"

namespace pag {
namespace {

class RecordingListener : public PlayerListener {
 public:
  // The callback runs after the end is recorded, while the player is still inside reachEnd.
  void animationDidEnd(PlayerView& view) override {
    ends.push_back(&view);
    if (then) then();
  }
  std::vector<PlayerView*> ends;
  std::function<void()> then;
};

class PlayerViewTest : public ::testing::Test {
 protected:
  // Added in the constructor, this listener comes first in the list, so it is told before any
  // listener a test adds later.
  PlayerViewTest() { player->addListener(listener); }
  void advance(double seconds) { env.mainQueue().advanceBy(seconds); }

  platform::Environment env;
  std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
  std::shared_ptr<PlayerView> player = std::make_shared<PlayerView>();
  // 1.5 s
  std::shared_ptr<File> file = std::make_shared<File>(10, 20, 1'500'000, 2);
};

TEST_F(PlayerViewTest, EndsAfterDurationTimesRepeatCountOfPlayTime) {
  player->setComposition(file);
  player->setRepeatCount(2);
  player->play();
  // The end falls at 1.5 s × 2 = 3.0 s of play time, so 2.999 s is 1 ms short and the next 0.001 s
  // reaches it.
  advance(2.999);
  EXPECT_TRUE(listener->ends.empty());
  EXPECT_TRUE(player->isPlaying());
  advance(0.001);
  EXPECT_EQ(listener->ends, (std::vector<PlayerView*>{player.get()}));
  EXPECT_FALSE(player->isPlaying());
  // A hundred more seconds bring no second end, because reaching the end stops playback.
  advance(100);
  EXPECT_EQ(listener->ends.size(), 1u);
}

TEST_F(PlayerViewTest, PauseKeepsThePositionAndStopRewinds) {
  player->setComposition(file);
  player->play();
  advance(1.0);
  player->pause();
  EXPECT_DOUBLE_EQ(player->playTime(), 1.0);
  // The 50 s spent paused add no play time, so 0.49 s more leaves it at 1.49 s, just short of 1.5
  // s.
  advance(50);
  EXPECT_TRUE(listener->ends.empty());
  player->play();
  advance(0.49);
  EXPECT_TRUE(listener->ends.empty());
  player->stop();
  EXPECT_EQ(player->playTime(), 0);
  // After stop, a full 1.5 s of play is needed again: 1.49 s is not enough, and 0.01 s more
  // completes it.
  player->play();
  advance(1.49);
  EXPECT_TRUE(listener->ends.empty());
  advance(0.01);
  EXPECT_EQ(listener->ends.size(), 1u);
}

TEST_F(PlayerViewTest, RepeatCountZeroPlaysForever) {
  player->setComposition(file);
  player->setRepeatCount(0);
  player->play();
  advance(1e6);
  EXPECT_TRUE(listener->ends.empty());
  EXPECT_TRUE(player->isPlaying());
}

TEST_F(PlayerViewTest, ChangingRepeatCountOrCompositionWhilePlayingMovesTheEnd) {
  player->setComposition(file);
  player->setRepeatCount(3);
  player->play();
  advance(2.0);
  player->setRepeatCount(1);  // already past 1.5 s of play time: ends now
  // Advancing by zero runs the end that was armed with a zero delay.
  advance(0);
  EXPECT_EQ(listener->ends.size(), 1u);

  player->play();
  advance(1.0);
  // The player rewound at the first end, so this comes 1.0 s into a fresh run; the new 0.25 s file
  // restarts the time, and the end falls 0.25 s later.
  player->setComposition(std::make_shared<File>(1, 1, 250'000, 4));  // starts over
  advance(0.249);
  EXPECT_EQ(listener->ends.size(), 1u);
  advance(0.001);
  EXPECT_EQ(listener->ends.size(), 2u);

  player->play();
  // A null composition cancels the end that play had just armed.
  player->setComposition(nullptr);
  advance(100);
  EXPECT_EQ(listener->ends.size(), 2u);
  EXPECT_EQ(player->composition(), nullptr);
}

TEST_F(PlayerViewTest, PlayingWithoutACompositionNeverEnds) {
  player->play();
  advance(100);
  EXPECT_TRUE(listener->ends.empty());
}

TEST_F(PlayerViewTest, OnlyRegisteredListenersAreTold) {
  auto second = std::make_shared<RecordingListener>();
  auto released = std::make_shared<RecordingListener>();
  player->addListener(second);
  // The duplicate add is ignored, and `released` expires before the end comes, so it is never
  // told.
  player->addListener(second);
  player->addListener(released);
  released.reset();
  listener->then = [&] { player->removeListener(second.get()); };  // removed while the end is being told
  player->setComposition(file);
  player->play();
  // The first listener removes `second` while the end is being told, so `second` is skipped even
  // though it is in the copied list.
  advance(1.5);
  EXPECT_EQ(listener->ends.size(), 1u);
  EXPECT_TRUE(second->ends.empty());

  player->removeListener(listener.get());
  player->play();
  advance(1.5);
  EXPECT_EQ(listener->ends.size(), 1u);
}

TEST_F(PlayerViewTest, AListenerMayReleaseThePlayerWhileBeingTold) {
  std::weak_ptr<PlayerView> weak = player;
  // The player's keepAlive holds the view until reachEnd returns, so removing the listener and
  // dropping the last outside reference here is allowed.
  listener->then = [&] {
    player->removeListener(listener.get());
    player.reset();
  };
  weak.lock()->setComposition(file);
  weak.lock()->play();
  advance(1.5);
  EXPECT_EQ(listener->ends.size(), 1u);
  EXPECT_TRUE(weak.expired());
}

TEST_F(PlayerViewTest, AReleasedPlayerNeverEnds) {
  player->setComposition(file);
  player->play();
  player->removeListener(listener.get());
  player.reset();
  // With the view gone, its end item finds no view to lock and does nothing.
  advance(10);
  EXPECT_TRUE(listener->ends.empty());
}

TEST_F(PlayerViewTest, KeepsRepeatCountAndScaleModeAcrossCompositionsAndLogsEveryCommand) {
  EXPECT_EQ(player->repeatCount(), 1);
  EXPECT_EQ(player->scaleMode(), kScaleModeLetterBox);
  player->setRepeatCount(7);
  player->setScaleMode(kScaleModeZoom);
  player->setComposition(file);
  player->play();
  player->play();
  player->pause();
  player->stop();
  player->setComposition(nullptr);
  player->freeCache();
  EXPECT_EQ(player->repeatCount(), 7);
  EXPECT_EQ(player->scaleMode(), kScaleModeZoom);
  using C = PlayerCommand;
  // Every call is logged, including the redundant second play and the fixture's AddListener; a
  // null composition logs as ClearComposition.
  EXPECT_EQ(player->commands(), (std::vector<C>{C::AddListener, C::SetRepeatCount, C::SetScaleMode, C::SetComposition,
                                                C::Play, C::Play, C::Pause, C::Stop, C::ClearComposition,
                                                C::FreeCache}));
}

}  // namespace
}  // namespace pag
