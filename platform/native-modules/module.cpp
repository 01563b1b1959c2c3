// The base module class; sendEvent runs on any thread.

#include "platform/native-modules/module.h"

#include "platform/native-modules/runtime.h"

namespace framework {

std::string Module::typeName() const { return platform::unqualifiedTypeName(typeid(*this)); }

void Module::sendEvent(const std::string& name, Record payload) {
  if (auto context = context_.lock()) context->sendEvent(name, std::move(payload));
}

}  // namespace framework
