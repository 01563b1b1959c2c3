#pragma once

// The running process's memory figures: its physical footprint and the room left before its
// memory limit. Read afresh on every call, from any thread.

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/device/memory_source.h"

namespace device {

class ProcessMemory {
 public:
  ProcessMemory();

  static ProcessMemory& shared();

  int taskVmInfo(TaskVmInfo& info) const;
  std::uint64_t availableMemory() const;

  // Tests put a settable source here in place of the machine's figures.
  void setSource(std::shared_ptr<const MemorySource> source);

 private:
  std::shared_ptr<const MemorySource> source() const;

  mutable std::mutex mutex_;
  std::shared_ptr<const MemorySource> source_;
};

}  // namespace device
