/*
 * Lets the shared UpdateClient act as both kinds of handler. It gives the launch bundle's URL only
 * while the client is active. While the client is active and not yet started, it holds the first
 * root view back behind a new LaunchScreenView and passes `ready` to start, so the root view is
 * made once the client has started.
 */
#include "platform/runtime/update_client_handler.h"

#include <utility>

#include "platform/runtime/root_view.h"
#include "platform/runtime/update_client.h"

namespace runtime {

std::optional<std::string> UpdateClientHandler::bundleURL() {
  auto& client = UpdateClient::shared();
  return client.isActive() ? client.launchBundleURL() : std::nullopt;
}

std::shared_ptr<ui::View> UpdateClientHandler::deferRootView(std::function<void()> ready) {
  auto& client = UpdateClient::shared();
  // No deferral here, so `ready` is dropped and the factory makes the root view at once.
  if (!client.isActive() || client.isStarted()) return nullptr;
  client.start(std::move(ready));
  return std::make_shared<LaunchScreenView>();
}

}  // namespace runtime
