#pragma once

// A task queued for the JS thread: a move-only callable whose closure is kept inline when it fits
// (an event, which points at its declared name, and a promise settlement do), so that posting one
// allocates nothing of its own. Larger closures go to the heap. Made on any thread, run and
// destroyed on the JS thread.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace framework {

class JsTask {
 public:
  // With the operations pointer a task is one 64-byte cache line: every task a sender queues is a
  // line that moves to the JS thread's core, so a smaller task is a cheaper event.
  static constexpr std::size_t kInlineSize = 48;

  JsTask() = default;
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, JsTask>>>
  JsTask(F&& body) {  // NOLINT: implicit, like std::function
    using Body = std::decay_t<F>;
    if constexpr (sizeof(Body) <= kInlineSize && alignof(Body) <= alignof(std::max_align_t) &&
                  std::is_nothrow_move_constructible_v<Body>) {
      ::new (storage_) Body(std::forward<F>(body));
      ops_ = &kInlineOps<Body>;
    } else {
      ::new (storage_) Body*(new Body(std::forward<F>(body)));
      ops_ = &kHeapOps<Body>;
    }
  }
  JsTask(JsTask&& other) noexcept { take(other); }
  JsTask& operator=(JsTask&& other) noexcept {
    if (this != &other) {
      reset();
      take(other);
    }
    return *this;
  }
  JsTask(const JsTask&) = delete;
  JsTask& operator=(const JsTask&) = delete;
  ~JsTask() { reset(); }

  void operator()() { ops_->invoke(storage_); }
  explicit operator bool() const { return ops_ != nullptr; }
  // Destroys the closure now.
  void reset() {
    if (ops_) std::exchange(ops_, nullptr)->destroy(storage_);
  }

 private:
  struct Ops {
    void (*invoke)(void* storage);
    void (*move)(void* from, void* to);  // move-constructs into `to` and destroys `from`
    void (*destroy)(void* storage);
  };

  template <class Body>
  static constexpr Ops kInlineOps{
      [](void* storage) { (*std::launder(static_cast<Body*>(storage)))(); },
      [](void* from, void* to) {
        Body* source = std::launder(static_cast<Body*>(from));
        ::new (to) Body(std::move(*source));
        source->~Body();
      },
      [](void* storage) { std::launder(static_cast<Body*>(storage))->~Body(); }};

  template <class Body>
  static constexpr Ops kHeapOps{
      [](void* storage) { (**std::launder(static_cast<Body**>(storage)))(); },
      [](void* from, void* to) { ::new (to) Body*(*std::launder(static_cast<Body**>(from))); },
      [](void* storage) { delete *std::launder(static_cast<Body**>(storage)); }};

  void take(JsTask& other) noexcept {
    if (!other.ops_) return;
    other.ops_->move(other.storage_, storage_);
    ops_ = std::exchange(other.ops_, nullptr);
  }

  alignas(std::max_align_t) unsigned char storage_[kInlineSize];
  const Ops* ops_ = nullptr;
};

static_assert(sizeof(JsTask) == 64);

}  // namespace framework
