/*
 * By default, answers any bridge's source URL with the delegate's bundle URL.
 */
#include "platform/runtime/factory_delegate.h"

namespace runtime {

std::optional<std::string> FactoryDelegate::sourceURLForBridge(const Bridge&) { return bundleURL(); }

}  // namespace runtime
