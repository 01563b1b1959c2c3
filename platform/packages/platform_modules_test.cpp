/*
 * Checks that each role's class, module and JavaScript name agree with one another, and that a
 * JsDriver given all the classes finds each module under its JavaScript name.
 */
#include "platform/packages/platform_modules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/environment/environment.h"
#include "platform/native-modules/js_driver.h"

namespace packages {
namespace {

// Relies on the roles being numbered 0 to kPlatformModuleCount - 1 in declaration order.
std::vector<PlatformModuleRole> allRoles() {
  std::vector<PlatformModuleRole> roles;
  for (std::size_t i = 0; i < kPlatformModuleCount; ++i) roles.push_back(static_cast<PlatformModuleRole>(i));
  return roles;
}

TEST(PlatformModulesTest, EveryRoleIsAClassOfItsOwnDeclaringOnlyItsOwnName) {
  // Ties the count to the enum: a role added after WebBrowser without raising the count fails
  // here.
  EXPECT_EQ(static_cast<std::size_t>(PlatformModuleRole::WebBrowser) + 1, kPlatformModuleCount);
  std::set<std::string> jsNames, classNames;
  for (auto role : allRoles()) {
    auto moduleClass = platformModuleClass(role);
    EXPECT_EQ(moduleClass.className, platformModuleClassName(role));
    // An empty weak context is passed; these calls use only the role.
    auto module = moduleClass.create({});
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->typeName(), moduleClass.className);
    auto definition = module->definition();
    EXPECT_EQ(definition.kinds(), std::vector<framework::ComponentKind>{framework::ComponentKind::Name});
    EXPECT_EQ(definition.name(), platformModuleJsName(role));
    EXPECT_TRUE(definition.name().starts_with("Platform")) << definition.name();
    jsNames.insert(definition.name());
    classNames.insert(moduleClass.className);
  }
  // The sets drop duplicates, so these counts fail if two roles share a name.
  EXPECT_EQ(jsNames.size(), kPlatformModuleCount);
  EXPECT_EQ(classNames.size(), kPlatformModuleCount);
  EXPECT_EQ(platformModuleJsName(PlatformModuleRole::FileSystem), "PlatformFileSystem");
  EXPECT_EQ(platformModuleClassName(PlatformModuleRole::FileSystem), "FileSystemModule");
}

TEST(PlatformModulesTest, JsSideReachesEachUnderItsDeclaredName) {
  platform::Environment environment;
  std::vector<framework::ModuleEntry> entries;
  for (auto role : allRoles()) entries.push_back({platformModuleClass(role), std::nullopt});
  framework::JsDriver driver(entries);
  for (auto role : allRoles()) {
    // Looks the module up by its JavaScript name and expects it as a PlatformModule of that same
    // role, so no two classes answer to one name.
    auto module = driver.module<PlatformModule>(platformModuleJsName(role));
    ASSERT_NE(module, nullptr) << platformModuleJsName(role);
    EXPECT_EQ(module->role(), role);
  }
}

}  // namespace
}  // namespace packages
