#include "platform/net/data_task.h"

#include <utility>

#include "platform/net/transfer_loop.h"

namespace net {

DataTask::DataTask(std::weak_ptr<TransferLoop> loop, foundation::Url url, DataTaskCompletion completion)
    : loop_(std::move(loop)), url_(std::move(url)), completion_(std::move(completion)) {}

void DataTask::resume() {
  DataTaskCompletion completion;
  {
    std::lock_guard lock(mutex_);
    completion.swap(completion_);
  }
  if (!completion) return;
  // A client that has ended takes nothing new; the completion is dropped with the task.
  if (auto loop = loop_.lock()) loop->submit(url_, std::move(completion));
}

}  // namespace net
