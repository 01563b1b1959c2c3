#pragma once

// The outcome of a call from the JS side, and the promise that an asynchronous function settles.
// A promise may be settled from any thread; the framework delivers the settlement on the JS thread.

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/native-modules/conversion.h"
#include "platform/native-modules/value.h"

namespace framework {

// Error codes of the outcomes that the framework itself produces.
inline constexpr const char* kErrorArgumentCount = "ERR_ARGUMENT_COUNT";
inline constexpr const char* kErrorArgumentType = "ERR_ARGUMENT_TYPE";
// The caller's own argument source refused a value and raised its own error (see ArgumentSource).
inline constexpr const char* kErrorArgumentAbandoned = "ERR_ARGUMENT_ABANDONED";
inline constexpr const char* kErrorModuleNotFound = "ERR_MODULE_NOT_FOUND";
inline constexpr const char* kErrorFunctionNotFound = "ERR_FUNCTION_NOT_FOUND";
inline constexpr const char* kErrorException = "ERR_EXCEPTION";
inline constexpr const char* kErrorPromiseReleased = "ERR_PROMISE_RELEASED";
inline constexpr const char* kErrorRuntimeGone = "ERR_RUNTIME_GONE";

// What the JS side receives from a call: a value, or an error with a code and a message.
struct CallResult {
  bool ok = true;
  Value value;
  std::string code;
  std::string message;

  static CallResult success(Value value) { return {true, std::move(value), {}, {}}; }
  static CallResult failure(std::string code, std::string message) {
    return {false, Value(), std::move(code), std::move(message)};
  }
  bool isError() const { return !ok; }
};

// The completion handle of an asynchronous function. Move-only, so exactly one owner can settle
// it; the first resolve or reject settles it and every later one is a no-op that answers false.
// A promise released without being settled rejects itself with kErrorPromiseReleased, so the JS
// side is never left waiting.
class Promise {
 public:
  using Settle = std::function<void(CallResult)>;

  // `settle` receives the one settlement, on the thread that settles; the framework's hands it
  // over to the JS thread.
  explicit Promise(Settle settle) : settle_(std::move(settle)) {}
  Promise(Promise&& other) noexcept : settle_(std::exchange(other.settle_, nullptr)) {}
  Promise& operator=(Promise&& other) noexcept {
    if (this != &other) {
      releaseUnsettled();
      settle_ = std::exchange(other.settle_, nullptr);
    }
    return *this;
  }
  Promise(const Promise&) = delete;
  Promise& operator=(const Promise&) = delete;
  ~Promise() { releaseUnsettled(); }

  bool resolve(Value value) { return settle(CallResult::success(std::move(value))); }
  bool resolve() { return resolve(Value()); }
  // Resolves with any convertible result type (bool, numbers, strings, records, lists, optionals).
  template <class T>
    requires(!std::is_same_v<std::decay_t<T>, Value>)
  bool resolve(const T& value) {
    return resolve(toJs(value));
  }
  bool reject(std::string code, std::string message) {
    return settle(CallResult::failure(std::move(code), std::move(message)));
  }

  bool isSettled() const { return !settle_; }

 private:
  bool settle(CallResult result) {
    if (!settle_) return false;
    Settle once = std::exchange(settle_, nullptr);
    once(std::move(result));
    return true;
  }
  void releaseUnsettled() {
    if (settle_) settle(CallResult::failure(kErrorPromiseReleased, "the promise was released without being settled"));
  }

  Settle settle_;
};

}  // namespace framework
