/*
 * Maps each PlatformModuleRole to a name through one constant table and builds the two names a
 * role goes by: its JavaScript name is "Platform" followed by the role name, and its class name is
 * the role name followed by "Module". PlatformModule keeps its role and answers definition() with
 * a definition that declares that JavaScript name alone. platformModuleClass pairs a role's class
 * name with a factory that makes a fresh PlatformModule for that role from the framework's
 * context.
 */
#include "platform/packages/platform_modules.h"

#include <utility>

#include "platform/native-modules/definition.h"

namespace packages {
namespace {

// One role paired with the text used in both of its names.
struct Row {
  PlatformModuleRole role;
  std::string_view name;
};

using enum PlatformModuleRole;

// Indexed by the role's integer value, so row i must hold role i. Adding a role means adding its
// row at the same position and raising kPlatformModuleCount. Too many rows do not compile, and too
// few leave zero-filled rows holding the first role, which the check below rejects.
constexpr std::array<Row, kPlatformModuleCount> kRows{{
    {AppGroupStorage, "AppGroupStorage"},
    {DomWebView, "DomWebView"},
    {NativeUi, "NativeUi"},
    {FetchNetworking, "FetchNetworking"},
    {AppMetrics, "AppMetrics"},
    {SystemSignIn, "SystemSignIn"},
    {ApplicationInfo, "ApplicationInfo"},
    {AssetDownload, "AssetDownload"},
    {Audio, "Audio"},
    {BlurView, "BlurView"},
    {Constants, "Constants"},
    {Device, "Device"},
    {InstallationId, "InstallationId"},
    {FileSystem, "FileSystem"},
    {FileSystemLegacy, "FileSystemLegacy"},
    {FontLoader, "FontLoader"},
    {FontUtils, "FontUtils"},
    {GlView, "GlView"},
    {GlassEffect, "GlassEffect"},
    {Haptics, "Haptics"},
    {Image, "Image"},
    {ImageManipulator, "ImageManipulator"},
    {ImagePicker, "ImagePicker"},
    {KeepAwake, "KeepAwake"},
    {LinearGradient, "LinearGradient"},
    {Linking, "Linking"},
    {Localization, "Localization"},
    {MediaLibrary, "MediaLibrary"},
    {MediaLibraryNext, "MediaLibraryNext"},
    {NotificationsBackgroundTasks, "NotificationsBackgroundTasks"},
    {NotificationsBadge, "NotificationsBadge"},
    {NotificationsCategories, "NotificationsCategories"},
    {NotificationsEvents, "NotificationsEvents"},
    {NotificationsForegroundHandling, "NotificationsForegroundHandling"},
    {NotificationsPermissions, "NotificationsPermissions"},
    {NotificationsPresented, "NotificationsPresented"},
    {NotificationsPushToken, "NotificationsPushToken"},
    {NotificationsScheduling, "NotificationsScheduling"},
    {NotificationsServerRegistration, "NotificationsServerRegistration"},
    {TelemetryExport, "TelemetryExport"},
    {RouterUserActivities, "RouterUserActivities"},
    {RouterLinkPreviews, "RouterLinkPreviews"},
    {RouterToolbars, "RouterToolbars"},
    {SecureStore, "SecureStore"},
    {Accelerometer, "Accelerometer"},
    {Barometer, "Barometer"},
    {DeviceMotion, "DeviceMotion"},
    {Gyroscope, "Gyroscope"},
    {Magnetometer, "Magnetometer"},
    {MagnetometerUncalibrated, "MagnetometerUncalibrated"},
    {Pedometer, "Pedometer"},
    {SplashScreen, "SplashScreen"},
    {SystemSymbols, "SystemSymbols"},
    {SystemUi, "SystemUi"},
    {Updates, "Updates"},
    {Video, "Video"},
    {WebBrowser, "WebBrowser"},
}};

// Evaluated at compile time; returns false at the first row whose role does not equal its index.
constexpr bool rowsFollowTheRoles() {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    if (static_cast<std::size_t>(kRows[i].role) != i) return false;
  }
  return true;
}
static_assert(rowsFollowTheRoles(), "one row per role, in the roles' order");

constexpr std::string_view kJsNamePrefix = "Platform";
constexpr std::string_view kClassNameSuffix = "Module";

// Looks the role up by its integer value; at() throws std::out_of_range for a value past the table
// instead of reading beyond it.
std::string_view roleName(PlatformModuleRole role) { return kRows.at(static_cast<std::size_t>(role)).name; }

}  // namespace

std::string platformModuleJsName(PlatformModuleRole role) {
  return std::string(kJsNamePrefix).append(roleName(role));
}

std::string platformModuleClassName(PlatformModuleRole role) {
  return std::string(roleName(role)).append(kClassNameSuffix);
}

PlatformModule::PlatformModule(std::weak_ptr<framework::ModuleContext> context, PlatformModuleRole role)
    : Module(std::move(context)), role_(role) {}

// Declares the name and nothing more.
framework::Definition PlatformModule::definition() {
  return framework::DefinitionBuilder().name(platformModuleJsName(role_)).build();
}

framework::ModuleClass platformModuleClass(PlatformModuleRole role) {
  // The factory captures the role by value, so each class made here keeps its own role, and every
  // call makes a new module rather than sharing one.
  return {platformModuleClassName(role), [role](std::weak_ptr<framework::ModuleContext> context) {
            return std::static_pointer_cast<framework::Module>(std::make_shared<PlatformModule>(std::move(context), role));
          }};
}

}  // namespace packages
