#pragma once

// The runtime's linking service: passes incoming URLs to the JS side's URL listeners. Main thread.

#include <string>

#include "platform/native-modules/app_delegate.h"
#include "platform/ui/application.h"

namespace runtime {

inline constexpr const char* kBrowsingWebActivityType = "NSUserActivityTypeBrowsingWeb";

class LinkingService {
 public:
  // Passes the URL on; always handled.
  static bool openURL(ui::Application& application, const std::string& url, const framework::OpenUrlOptions& options);
  // Passes a browsing activity's web address on and answers true; any other activity is not
  // handled. The restoration handler is left to the caller's other handlers.
  static bool continueUserActivity(ui::Application& application, const framework::UserActivity& activity,
                                   const framework::RestorationHandler& restorationHandler);
};

}  // namespace runtime
