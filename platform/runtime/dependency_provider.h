#pragma once

// The runtime's code-generated dependency provider: what the runtime learns, at start, about the
// native components and modules generated for the application. The stand-in lists nothing.

#include "platform/native-modules/app_delegate.h"

namespace runtime {

class CodegenDependencyProvider : public framework::DependencyProvider {};

}  // namespace runtime
