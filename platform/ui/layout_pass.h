#pragma once

#include <memory>
#include <vector>

namespace ui {

class View;

// Collects views that need layout and lays them out on the next turn of the main queue.
class LayoutPass {
 public:
  static LayoutPass& shared();
  void schedule(const std::shared_ptr<View>& view);
  void run();

 private:
  std::vector<std::weak_ptr<View>> pending_;
  bool scheduled_ = false;
};

}  // namespace ui
