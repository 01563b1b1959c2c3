#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace foundation {

// Which parts of a change an observer wants: the new value, and a first call at once with the
// current value.
enum class ObservingOptions : unsigned { None = 0, New = 1, Initial = 4 };
constexpr ObservingOptions operator|(ObservingOptions a, ObservingOptions b) {
  return static_cast<ObservingOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool contains(ObservingOptions set, ObservingOptions option) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(option)) != 0;
}

template <class T>
struct ObservedChange {
  std::optional<T> newValue;  // present only when the observer asked for new values
};

// A key-value observation: it lasts until the token is released, reset or invalidated.
// A token that outlives the observed object does nothing.
class [[nodiscard]] Observation {
 public:
  Observation() = default;
  explicit Observation(std::function<void()> end) : end_(std::move(end)) {}
  Observation(Observation&& other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
  Observation& operator=(Observation&& other) noexcept {
    if (this != &other) {
      invalidate();
      end_ = std::exchange(other.end_, nullptr);
    }
    return *this;
  }
  Observation(const Observation&) = delete;
  Observation& operator=(const Observation&) = delete;
  ~Observation() { invalidate(); }

  void invalidate() {
    if (auto end = std::exchange(end_, nullptr)) end();
  }
  bool isActive() const { return static_cast<bool>(end_); }

 private:
  std::function<void()> end_;
};

// A mutex for properties that only one thread ever touches (the main thread's views).
struct NoLock {
  void lock() {}
  void unlock() {}
};

// The observers of one property, without its value: notify() calls each with the new value.
// Callbacks run synchronously on the notifying thread, inside notify(); an observation added during
// a notification first hears the next one, and one ended during it is not called again (a callback
// that is already running finishes its work).
template <class T, class Mutex = std::mutex>
class ObserverList {
 public:
  using Callback = std::function<void(const ObservedChange<T>&)>;

  ObserverList() = default;
  ObserverList(const ObserverList&) = delete;
  ObserverList& operator=(const ObserverList&) = delete;

  // With the initial option the callback hears `current` at once.
  Observation add(ObservingOptions options, Callback callback, const T& current) {
    auto entry = std::make_shared<Entry>(std::move(callback), options);
    {
      std::lock_guard<Mutex> lock(state_->mutex);
      state_->entries.push_back(entry);
    }
    if (contains(options, ObservingOptions::Initial)) call(*entry, current);
    return Observation([weakState = std::weak_ptr<State>(state_), entry] {
      entry->active.store(false, std::memory_order_release);
      if (auto state = weakState.lock()) {
        std::lock_guard<Mutex> lock(state->mutex);
        std::erase(state->entries, entry);
      }
    });
  }

  void notify(const T& value) const {
    std::vector<std::shared_ptr<Entry>> entries;
    {
      std::lock_guard<Mutex> lock(state_->mutex);
      if (state_->entries.empty()) return;
      entries = state_->entries;
    }
    for (const auto& entry : entries) {
      if (entry->active.load(std::memory_order_acquire)) call(*entry, value);
    }
  }

  std::size_t size() const {
    std::lock_guard<Mutex> lock(state_->mutex);
    return state_->entries.size();
  }

 private:
  struct Entry {
    Entry(Callback c, ObservingOptions o) : callback(std::move(c)), options(o) {}
    Callback callback;
    ObservingOptions options;
    std::atomic<bool> active{true};
  };
  struct State {
    mutable Mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;
  };

  static void call(const Entry& entry, const T& value) {
    ObservedChange<T> change;
    if (contains(entry.options, ObservingOptions::New)) change.newValue = value;
    entry.callback(change);
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// An observable property. Every set notifies, also when the value does not change, with the
// observer semantics of ObserverList.
template <class T, class Mutex = std::mutex>
class Observable {
 public:
  using Callback = typename ObserverList<T, Mutex>::Callback;

  explicit Observable(T initial = T{}) : value_(std::move(initial)) {}
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  T get() const {
    std::lock_guard<Mutex> lock(mutex_);
    return value_;
  }
  // Reads without copying; only for single-threaded properties.
  const T& ref() const
    requires std::is_same_v<Mutex, NoLock>
  {
    return value_;
  }

  void set(T value) {
    {
      std::lock_guard<Mutex> lock(mutex_);
      value_ = value;
    }
    observers_.notify(value);
  }

  Observation observe(ObservingOptions options, Callback callback) {
    return observers_.add(options, std::move(callback), get());
  }

  std::size_t observerCount() const { return observers_.size(); }

 private:
  mutable Mutex mutex_;
  T value_;
  ObserverList<T, Mutex> observers_;
};

}  // namespace foundation
