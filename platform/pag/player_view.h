#pragma once

// The PAG animation player: a view that shows one composition and plays it on the main queue's
// clock. Nothing is rendered; what matters is the timing, which follows the play time (time spent
// playing, not wall time): with a repeat count n > 0 the animation ends after n × its duration of
// play time and tells the listeners; 0 plays forever. pause keeps the position, stop rewinds.
//
// Main thread only, like every view.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/class_name.h"
#include "platform/dispatch/work_item.h"
#include "platform/pag/pag_file.h"
#include "platform/pag/player_listener.h"
#include "platform/ui/view.h"

namespace pag {

enum ScaleMode : int { kScaleModeNone = 0, kScaleModeStretch = 1, kScaleModeLetterBox = 2, kScaleModeZoom = 3 };

// The commands a player view has received, in order; the stand-in keeps them so that callers'
// sequencing can be checked.
enum class PlayerCommand {
  AddListener,
  RemoveListener,
  Play,
  Pause,
  Stop,
  SetComposition,
  ClearComposition,
  SetRepeatCount,
  SetScaleMode,
  FreeCache,
};

class PlayerView : public ui::View {
 public:
  explicit PlayerView(ui::Rect frame = {});
  ~PlayerView() override;

  // Held weakly: a listener that is gone is simply not told.
  void addListener(const std::shared_ptr<PlayerListener>& listener);
  void removeListener(const PlayerListener* listener);

  void play();
  void pause();
  void stop();
  bool isPlaying() const { return playing_; }
  // Play time since the last rewind, in seconds.
  double playTime() const;

  // A new composition (or none) starts from the beginning.
  void setComposition(std::shared_ptr<File> file);
  const std::shared_ptr<File>& composition() const { return composition_; }

  void setRepeatCount(std::int32_t count);
  std::int32_t repeatCount() const { return repeatCount_; }
  void setScaleMode(int mode);
  int scaleMode() const { return scaleMode_; }

  // Releases what is kept for drawing; the stand-in draws nothing, so only the command is kept.
  void freeCache();

  const std::vector<PlayerCommand>& commands() const { return commands_; }

 private:
  // Play time after which the animation ends, or infinity.
  double endTime() const;
  void scheduleEnd();
  void cancelEnd();
  void reachEnd();

  std::vector<std::weak_ptr<PlayerListener>> listeners_;
  bool isListening(const PlayerListener* listener) const;
  std::shared_ptr<File> composition_;
  std::int32_t repeatCount_ = 1;
  int scaleMode_ = kScaleModeLetterBox;
  bool playing_ = false;
  double position_ = 0;       // play time banked before the current run
  double runStartedAt_ = 0;   // queue time at which the current run began
  std::shared_ptr<dispatch::WorkItem> endItem_;
  std::vector<PlayerCommand> commands_;
};
inline const platform::ClassName<PlayerView> kPlayerViewClassName{"PAGView"};

}  // namespace pag
