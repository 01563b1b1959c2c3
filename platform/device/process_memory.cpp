/*
 * Forwards each memory query to a replaceable MemorySource, which starts as LinuxMemorySource.
 * source() copies the shared pointer under the lock and the query then runs outside it, so a
 * concurrent setSource() cannot destroy the source mid-call.
 */
#include "platform/device/process_memory.h"

#include "platform/base/shared_instances.h"
#include "platform/device/linux_memory_source.h"

namespace device {

ProcessMemory::ProcessMemory() : source_(std::make_shared<LinuxMemorySource>()) {}

ProcessMemory& ProcessMemory::shared() { return platform::SharedInstances::get<ProcessMemory>(); }

int ProcessMemory::taskVmInfo(TaskVmInfo& info) const {
  const auto from = source();
  // After setSource(nullptr) this reports kKernFailure, and availableMemory() reports 0.
  return from ? from->taskVmInfo(info) : kKernFailure;
}

std::uint64_t ProcessMemory::availableMemory() const {
  const auto from = source();
  return from ? from->availableMemory() : 0;
}

void ProcessMemory::setSource(std::shared_ptr<const MemorySource> source) {
  std::lock_guard lock(mutex_);
  source_ = std::move(source);
}

std::shared_ptr<const MemorySource> ProcessMemory::source() const {
  std::lock_guard lock(mutex_);
  return source_;
}

}  // namespace device
