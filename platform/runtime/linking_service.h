#pragma once

// The runtime's linking service: passes incoming URLs to the JS side's URL listeners. Main thread
// (the control interface: any thread).

#include <optional>
#include <string>

#include "platform/native-modules/app_delegate.h"
#include "platform/ui/application.h"

namespace runtime {

inline constexpr const char* kBrowsingWebActivityType = "NSUserActivityTypeBrowsingWeb";

class LinkingService {
 public:
  // Passes the URL on; handled unless the control interface says otherwise.
  static bool openURL(ui::Application& application, const std::string& url, const framework::OpenUrlOptions& options);
  // Passes a browsing activity's web address on and answers true; any other activity is not
  // handled (unless the control interface says otherwise). The restoration handler is left to the
  // caller's other handlers.
  static bool continueUserActivity(ui::Application& application, const framework::UserActivity& activity,
                                   const framework::RestorationHandler& restorationHandler);

  // Control interface, for the current environment: the answers the two calls give from now on
  // (they still pass what they get on); none goes back to the rules above.
  static void setOpenUrlAnswer(std::optional<bool> handled);
  static void setContinueUserActivityAnswer(std::optional<bool> handled);
};

}  // namespace runtime
