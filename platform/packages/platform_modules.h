#pragma once

// The platform's native modules that the application's catalog lists, by role. They stand in for
// the platform's module packages: each is a module class whose definition declares its JavaScript
// name and nothing else. Made wherever the framework makes modules.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/native-modules/module.h"

namespace packages {

enum class PlatformModuleRole {
  AppGroupStorage,
  DomWebView,
  NativeUi,
  FetchNetworking,
  AppMetrics,
  SystemSignIn,
  ApplicationInfo,
  AssetDownload,
  Audio,
  BlurView,
  Constants,
  Device,
  InstallationId,
  FileSystem,
  FileSystemLegacy,
  FontLoader,
  FontUtils,
  GlView,
  GlassEffect,
  Haptics,
  Image,
  ImageManipulator,
  ImagePicker,
  KeepAwake,
  LinearGradient,
  Linking,
  Localization,
  MediaLibrary,
  MediaLibraryNext,
  NotificationsBackgroundTasks,
  NotificationsBadge,
  NotificationsCategories,
  NotificationsEvents,
  NotificationsForegroundHandling,
  NotificationsPermissions,
  NotificationsPresented,
  NotificationsPushToken,
  NotificationsScheduling,
  NotificationsServerRegistration,
  TelemetryExport,
  RouterUserActivities,
  RouterLinkPreviews,
  RouterToolbars,
  SecureStore,
  Accelerometer,
  Barometer,
  DeviceMotion,
  Gyroscope,
  Magnetometer,
  MagnetometerUncalibrated,
  Pedometer,
  SplashScreen,
  SystemSymbols,
  SystemUi,
  Updates,
  Video,
  WebBrowser,
};

inline constexpr std::size_t kPlatformModuleCount = 57;

// "Platform" and the role: "PlatformFileSystem".
std::string platformModuleJsName(PlatformModuleRole role);
// The role and "Module": "FileSystemModule".
std::string platformModuleClassName(PlatformModuleRole role);

class PlatformModule : public framework::Module {
 public:
  PlatformModule(std::weak_ptr<framework::ModuleContext> context, PlatformModuleRole role);

  framework::Definition definition() override;
  std::string typeName() const override { return platformModuleClassName(role_); }
  PlatformModuleRole role() const { return role_; }

 private:
  const PlatformModuleRole role_;
};

framework::ModuleClass platformModuleClass(PlatformModuleRole role);

}  // namespace packages
