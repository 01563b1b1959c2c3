#pragma once

namespace pag {

class PlayerView;

// Told of the player's progress, on the main thread. The player holds its listeners weakly.
class PlayerListener {
 public:
  virtual ~PlayerListener() = default;
  // Playback reached the end of its last repeat.
  virtual void animationDidEnd(PlayerView& view) = 0;
};

}  // namespace pag
