#include "platform/runtime/linking_service.h"

#include "platform/runtime/url_listeners.h"

namespace runtime {

bool LinkingService::openURL(ui::Application&, const std::string& url, const framework::OpenUrlOptions&) {
  UrlListeners::shared().deliver(url);
  return true;
}

bool LinkingService::continueUserActivity(ui::Application&, const framework::UserActivity& activity,
                                          const framework::RestorationHandler&) {
  if (activity.activityType != kBrowsingWebActivityType || !activity.webpageURL) return false;
  UrlListeners::shared().deliver(*activity.webpageURL);
  return true;
}

}  // namespace runtime
