/*
 * Names the calling thread through pthreads.
 */
#include "platform/base/thread_name.h"

#include <pthread.h>

namespace platform {

void setCurrentThreadName(const std::string& name) {
  // Longer names make the call fail.
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

}  // namespace platform
