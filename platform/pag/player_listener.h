#pragma once

namespace pag {

class PlayerView;

// Told of the player's progress, on the main thread. The player does not own its listeners: a
// listener removes itself before it goes away.
class PlayerListener {
 public:
  virtual ~PlayerListener() = default;
  // Playback reached the end of its last repeat.
  virtual void onAnimationEnd(PlayerView& view) = 0;
};

}  // namespace pag
