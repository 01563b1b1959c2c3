/*
 * Batches layout requests: schedule queues a weak reference and posts at most one run per turn,
 * and run lays out each surviving view that is in a window.
 */
#include "platform/ui/layout_pass.h"

#include "platform/base/shared_instances.h"
#include "platform/dispatch/main_queue.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui {

LayoutPass& LayoutPass::shared() { return platform::SharedInstances::get<LayoutPass>(); }

void LayoutPass::schedule(const std::shared_ptr<View>& view) {
  pending_.push_back(view);
  if (scheduled_) return;
  scheduled_ = true;
  dispatch::MainQueue::main().async([] { LayoutPass::shared().run(); });
}

void LayoutPass::run() {
  scheduled_ = false;
  // The batch is taken and the flag cleared first, so layouts scheduled during this run go to a
  // new batch on a later turn.
  auto views = std::move(pending_);
  pending_.clear();
  for (const auto& weak : views) {
    auto view = weak.lock();
    if (view && view->window()) view->layoutIfNeeded();
  }
}

}  // namespace ui
