#pragma once

// Where the process's memory figures come from: this machine's kernel, or a settable source that
// tests fill in. Sources are read from any thread.

#include <cstdint>
#include <mutex>

namespace device {

// Result codes of taskVmInfo, as the kernel's task-information call gives them.
inline constexpr int kKernSuccess = 0;
inline constexpr int kKernFailure = 5;

struct TaskVmInfo {
  std::int64_t physicalFootprint = 0;  // bytes
};

class MemorySource {
 public:
  virtual ~MemorySource() = default;
  // Fills `info` and answers kKernSuccess, or another code when the figures cannot be read.
  virtual int taskVmInfo(TaskVmInfo& info) const = 0;
  // Bytes the process may still allocate before it reaches its memory limit; 0 where no limit applies.
  virtual std::uint64_t availableMemory() const = 0;
};

class SettableMemorySource : public MemorySource {
 public:
  int taskVmInfo(TaskVmInfo& info) const override {
    std::lock_guard lock(mutex_);
    if (code_ == kKernSuccess) info.physicalFootprint = footprint_;
    return code_;
  }
  std::uint64_t availableMemory() const override {
    std::lock_guard lock(mutex_);
    return available_;
  }
  void setTaskVmInfo(int code, std::int64_t physicalFootprint) {
    std::lock_guard lock(mutex_);
    code_ = code;
    footprint_ = physicalFootprint;
  }
  void setAvailableMemory(std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    available_ = bytes;
  }

 private:
  mutable std::mutex mutex_;
  int code_ = kKernSuccess;
  std::int64_t footprint_ = 0;
  std::uint64_t available_ = 0;
};

}  // namespace device
