#pragma once

#include <functional>

namespace dispatch {

using Task = std::function<void()>;

// Something that runs tasks later, in the order they were submitted.
class Executor {
 public:
  virtual ~Executor() = default;
  virtual void async(Task task) = 0;
};

}  // namespace dispatch
