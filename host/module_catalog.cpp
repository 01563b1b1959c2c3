/*
 * Answers the module framework's questions about this application: which module classes to create,
 * which application-delegate subscribers and runtime-delegate handlers to register, and which
 * code-signing entitlements apply. A static registration makes the catalog findable under the
 * class name the runtime's loader looks up. Every method builds a new value from fixed lists on
 * each call, so the order written here is the order the framework receives. The tests pin the
 * module list to the platform roles in enum order followed by the four own modules, 61 entries in
 * all.
 */
#include "host/module_catalog.h"

#include <optional>

#include "modules/metrics/morvasel_metrics_module.h"
#include "modules/pag-view/morvasel_pag_module.h"
#include "modules/tab-bar/morvasel_tab_bar_module.h"
#include "modules/volume/morvasel_volume_module.h"
#include "platform/base/class_registry.h"
#include "platform/packages/app_delegate_subscribers.h"
#include "platform/packages/platform_modules.h"
#include "platform/runtime/module_catalog_loader.h"
#include "platform/runtime/update_client_handler.h"

namespace host {
namespace {

// Lets the module framework find the catalog under the name of its convention.
const platform::ClassRegistration<framework::ModuleCatalogBase, ModuleCatalog> kModuleCatalogClass{
    runtime::kModuleCatalogClassName};

// Wraps a platform role's class with no explicit name, so the JS side reaches the module under the
// name the class itself declares.
framework::ModuleEntry platform(packages::PlatformModuleRole role) {
  return {packages::platformModuleClass(role), std::nullopt};
}

}  // namespace

// The 57 platform roles follow the enum's own order, since the test compares this list with every
// role from zero upward; a new role needs its entry in its place. The runtime creates the modules
// in this list's order.
std::vector<framework::ModuleEntry> ModuleCatalog::moduleClasses() const {
  using enum packages::PlatformModuleRole;
  return {
      platform(AppGroupStorage),
      platform(DomWebView),
      platform(NativeUi),
      platform(FetchNetworking),
      platform(AppMetrics),
      platform(SystemSignIn),
      platform(ApplicationInfo),
      platform(AssetDownload),
      platform(Audio),
      platform(BlurView),
      platform(Constants),
      platform(Device),
      platform(InstallationId),
      platform(FileSystem),
      platform(FileSystemLegacy),
      platform(FontLoader),
      platform(FontUtils),
      platform(GlView),
      platform(GlassEffect),
      platform(Haptics),
      platform(Image),
      platform(ImageManipulator),
      platform(ImagePicker),
      platform(KeepAwake),
      platform(LinearGradient),
      platform(Linking),
      platform(Localization),
      platform(MediaLibrary),
      platform(MediaLibraryNext),
      platform(NotificationsBackgroundTasks),
      platform(NotificationsBadge),
      platform(NotificationsCategories),
      platform(NotificationsEvents),
      platform(NotificationsForegroundHandling),
      platform(NotificationsPermissions),
      platform(NotificationsPresented),
      platform(NotificationsPushToken),
      platform(NotificationsScheduling),
      platform(NotificationsServerRegistration),
      platform(TelemetryExport),
      platform(RouterUserActivities),
      platform(RouterLinkPreviews),
      platform(RouterToolbars),
      platform(SecureStore),
      platform(Accelerometer),
      platform(Barometer),
      platform(DeviceMotion),
      platform(Gyroscope),
      platform(Magnetometer),
      platform(MagnetometerUncalibrated),
      platform(Pedometer),
      platform(SplashScreen),
      platform(SystemSymbols),
      platform(SystemUi),
      platform(Updates),
      platform(Video),
      platform(WebBrowser),
      framework::moduleEntry<devicemetrics::MorvaselMetricsModule>(),
      framework::moduleEntry<pagview::MorvaselPagModule>(),
      framework::moduleEntry<tabbar::MorvaselTabBarModule>(),
      framework::moduleEntry<volume::MorvaselVolumeModule>(),
  };
}

// The registry places these after the legacy wrapper, so position n in this list is registry
// position n + 1, which the tests index by.
std::vector<framework::SubscriberClass> ModuleCatalog::appDelegateSubscriberClasses() const {
  return {
      framework::subscriberClass<packages::AccountSignInUrlHandler>(),
      framework::subscriberClass<packages::AppMetricsSubscriber>(),
      framework::subscriberClass<packages::FileSystemBackgroundSessionHandler>(),
      framework::subscriberClass<packages::LinkingSubscriber>(),
      framework::subscriberClass<packages::NotificationsSubscriber>(),
      framework::subscriberClass<packages::TelemetryExportSubscriber>(),
      framework::subscriberClass<packages::RouterActivitySubscriber>(),
      framework::subscriberClass<packages::SplashScreenSubscriber>(),
  };
}

// One handler, registered under the update-client package name; its factory makes a new
// UpdateClientHandler on each call.
std::vector<framework::RuntimeDelegateHandlerEntry> ModuleCatalog::runtimeDelegateHandlerEntries() const {
  return {framework::runtimeDelegateHandlerEntry<runtime::UpdateClientHandler>(runtime::kUpdateClientPackageName)};
}

// An empty JSON object decodes to entitlements without application groups.
framework::CodeSignEntitlements ModuleCatalog::codeSignEntitlements() const {
  // A text that does not decode is the decoder's to report; the application then has none.
  return framework::decodeEntitlements(kCodeSignEntitlementsJson).value_or(framework::CodeSignEntitlements{});
}

}  // namespace host
