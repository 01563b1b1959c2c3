/*
 * Forwards incoming URLs to the shared URL listeners and answers whether they were handled. The
 * answers can be overridden; they are kept in a LinkingAnswers set fetched from SharedInstances,
 * with a mutex around each read and write.
 */
#include "platform/runtime/linking_service.h"

#include <mutex>

#include "platform/base/shared_instances.h"
#include "platform/runtime/url_listeners.h"

namespace runtime {

namespace {

// The answers set through the control interface, one set per environment.
struct LinkingAnswers {
  std::mutex mutex;
  std::optional<bool> openUrl;
  std::optional<bool> continueUserActivity;
};

LinkingAnswers& answers() { return platform::SharedInstances::get<LinkingAnswers>(); }

// A pointer to member lets one locked read and one locked write serve both answers.
std::optional<bool> read(std::optional<bool> LinkingAnswers::*answer) {
  auto& set = answers();
  std::lock_guard lock(set.mutex);
  return set.*answer;
}

void write(std::optional<bool> LinkingAnswers::*answer, std::optional<bool> handled) {
  auto& set = answers();
  std::lock_guard lock(set.mutex);
  set.*answer = handled;
}

}  // namespace

bool LinkingService::openURL(ui::Application&, const std::string& url, const framework::OpenUrlOptions&) {
  UrlListeners::shared().deliver(url);
  // The listeners hear the URL whether or not an answer is set; with none set, the call reports it
  // handled.
  return read(&LinkingAnswers::openUrl).value_or(true);
}

bool LinkingService::continueUserActivity(ui::Application&, const framework::UserActivity& activity,
                                          const framework::RestorationHandler&) {
  // Both conditions must hold: a browsing activity without a webpage URL is neither delivered nor,
  // by default, handled.
  const bool browsing = activity.activityType == kBrowsingWebActivityType && activity.webpageURL;
  if (browsing) UrlListeners::shared().deliver(*activity.webpageURL);
  return read(&LinkingAnswers::continueUserActivity).value_or(browsing);
}

void LinkingService::setOpenUrlAnswer(std::optional<bool> handled) { write(&LinkingAnswers::openUrl, handled); }

void LinkingService::setContinueUserActivityAnswer(std::optional<bool> handled) {
  write(&LinkingAnswers::continueUserActivity, handled);
}

}  // namespace runtime
