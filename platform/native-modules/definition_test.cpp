/*
 * Tests how DefinitionBuilder turns a fluent chain of calls into a Definition, and what that
 * Definition reports. Each test builds a chain ending in build(), then queries the result through
 * kinds(), components, componentsOf, findFunction and findView. The checks cover component order,
 * argument and result types taken from each callable's signature, a view's own events and props,
 * where modifiers such as runOnMainQueue may appear, and the wording of argument errors produced
 * by invokeSync and describeArgumentError.
 */
#include "platform/native-modules/definition.h"

#include <gtest/gtest.h>

#include "platform/native-modules/test_modules.h"

namespace framework {
namespace {

using testing::GlyphOptions;

// The chain mixes functions, events and observing handlers, so a builder that grouped components
// by kind instead of keeping call order would fail here.
TEST(Definition, KeepsComponentsInDeclarationOrder) {
  Definition definition = DefinitionBuilder()
                              .name("MorvaselMetrics")
                              .function("memorySnapshot", [] { return Record{}; })
                              .events({"onDeviceStateChange", "onMetricPayload"})
                              .asyncFunction("batteryState", [] { return Record{}; })
                              .runOnMainQueue()
                              .asyncFunction("pastMetricPayloads", [] { return std::vector<Record>{}; })
                              .onStartObserving("onMetricPayload", [] {})
                              .onStopObserving("onMetricPayload", [] {})
                              .function("deviceState", [] { return Record{}; })
                              .onStartObserving("onDeviceStateChange", [] {})
                              .onStopObserving("onDeviceStateChange", [] {})
                              .build();
  using K = ComponentKind;
  // Eleven builder calls give ten kinds: runOnMainQueue adds no component, and events with two
  // names is a single Events entry.
  EXPECT_EQ(definition.kinds(), (std::vector<K>{K::Name, K::Function, K::Events, K::AsyncFunction, K::AsyncFunction,
                                                K::StartObserving, K::StopObserving, K::Function, K::StartObserving,
                                                K::StopObserving}));
  std::vector<std::string> labels;
  for (const auto& component : definition.components) labels.push_back(component.label());
  // An Events component's label joins its names with a comma and no space, and each observing
  // handler is labelled by its event name.
  EXPECT_EQ(labels, (std::vector<std::string>{"MorvaselMetrics", "memorySnapshot",
                                              "onDeviceStateChange,onMetricPayload", "batteryState",
                                              "pastMetricPayloads", "onMetricPayload", "onMetricPayload",
                                              "deviceState", "onDeviceStateChange", "onDeviceStateChange"}));
  EXPECT_EQ(definition.name(), "MorvaselMetrics");
  EXPECT_EQ(definition.events(), (std::vector<std::string>{"onDeviceStateChange", "onMetricPayload"}));
  // runOnMainQueue changed only batteryState, the function just before it; pastMetricPayloads
  // below keeps the AsyncQueue kind.
  EXPECT_EQ(definition.findFunction("batteryState")->queue.kind, FunctionQueue::Kind::Main);
  EXPECT_EQ(definition.findFunction("pastMetricPayloads")->queue.kind, FunctionQueue::Kind::AsyncQueue);
}

TEST(Definition, RecordsArgumentAndResultTypes) {
  Definition definition =
      DefinitionBuilder()
          .name("MorvaselTabBar")
          .onStartObserving([] {})
          .function("fadeInOverlay",
                    [](const std::string&, double, double) -> std::int64_t { return 0; })
          .function("setConcealed", [](bool, double) { return true; })
          .asyncFunction("cutCircleAvatar", [](std::string, std::int64_t, std::string, Promise) {})
          .asyncFunction("composeBadgedGlyph", [](GlyphOptions, Promise) {})
          .function("getVolume", [] { return 0.5f; })
          .build();
  // This onStartObserving was given no event name, so its handler is tied to no event; at(0)
  // throws if the component was not recorded.
  const auto* untied = definition.componentsOf(ComponentKind::StartObserving).at(0);
  EXPECT_FALSE(untied->event);

  const FunctionDefinition* fade = definition.findFunction("fadeInOverlay");
  ASSERT_NE(fade, nullptr);
  EXPECT_FALSE(fade->isAsync);
  ASSERT_EQ(fade->arguments.size(), 3u);
  // The parameter is a const std::string&, yet it is recorded as String, just like a by-value
  // string.
  EXPECT_EQ(fade->arguments[0].kind, TypeKind::String);
  EXPECT_EQ(fade->arguments[1].kind, TypeKind::Double);
  EXPECT_EQ(fade->arguments[2].kind, TypeKind::Double);
  EXPECT_EQ(fade->result.kind, TypeKind::Int64);

  const FunctionDefinition* avatar = definition.findFunction("cutCircleAvatar");
  ASSERT_NE(avatar, nullptr);
  EXPECT_TRUE(avatar->isAsync);
  EXPECT_TRUE(avatar->takesPromise);
  // The trailing Promise parameter is listed as a fourth argument, but jsArgumentCount leaves it
  // out, giving three values a JS caller must pass.
  ASSERT_EQ(avatar->arguments.size(), 4u);
  EXPECT_EQ(avatar->arguments[1].kind, TypeKind::Int64);
  EXPECT_EQ(avatar->arguments[3].kind, TypeKind::Promise);
  EXPECT_EQ(avatar->jsArgumentCount(), 3u);
  // The lambda returns void, so the result is Void even though the function is async and settles
  // through its Promise.
  EXPECT_EQ(avatar->result.kind, TypeKind::Void);

  const FunctionDefinition* glyph = definition.findFunction("composeBadgedGlyph");
  // A struct parameter such as GlyphOptions is recorded as a Record, and its Promise again leaves
  // one argument for JS.
  EXPECT_EQ(glyph->arguments[0].kind, TypeKind::Record);
  EXPECT_EQ(glyph->jsArgumentCount(), 1u);
  // A float result stays Float and is not widened to Double.
  EXPECT_EQ(definition.findFunction("getVolume")->result.kind, TypeKind::Float);
}

TEST(Definition, DescribesAViewWithItsEventsAndProps) {
  Definition definition = DefinitionBuilder()
                              .name("MorvaselPag")
                              .view<testing::ProbeView>([](ViewBuilder<testing::ProbeView>& view) {
                                view.events({"onLoad", "onError", "onAnimationEnd"});
                                view.prop("path", [](testing::ProbeView&, std::string) {});
                                view.prop("playing", [](testing::ProbeView&, bool) {});
                                view.prop("repeatCount", [](testing::ProbeView&, std::int64_t) {});
                                view.prop("scaleMode", [](testing::ProbeView&, const std::string&) {});
                              })
                              .build();
  // The view is one module component; its events and props sit inside the ViewDefinition, not
  // among the module's kinds.
  ASSERT_EQ(definition.kinds(), (std::vector<ComponentKind>{ComponentKind::Name, ComponentKind::View}));
  // With a single view, the empty name, the view's class name and the module's name all find the
  // same definition.
  const ViewDefinition* view = definition.findView("");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->name, "ProbeView");
  EXPECT_EQ(definition.findView("ProbeView"), view);
  EXPECT_EQ(definition.findView("MorvaselPag"), view);
  // Components keep call order here too, so events, called first in the lambda, come first.
  EXPECT_EQ(view->components.front().kind, ViewComponent::Kind::Events);
  EXPECT_EQ(view->events(), (std::vector<std::string>{"onLoad", "onError", "onAnimationEnd"}));
  std::vector<std::pair<std::string, TypeKind>> props;
  for (const auto* prop : view->props()) props.emplace_back(prop->name, prop->type.kind);
  EXPECT_EQ(props, (std::vector<std::pair<std::string, TypeKind>>{{"path", TypeKind::String},
                                                                  {"playing", TypeKind::Bool},
                                                                  {"repeatCount", TypeKind::Int64},
                                                                  {"scaleMode", TypeKind::String}}));
}

TEST(Definition, ModifiersApplyToTheLastFunctionOnly) {
  // runOnMainQueue throws when the last component is the name, and also after a synchronous
  // function, so it is accepted only right after an async function.
  EXPECT_THROW(DefinitionBuilder().name("X").runOnMainQueue(), std::logic_error);
  EXPECT_THROW(DefinitionBuilder().function("f", [] {}).runOnMainQueue(), std::logic_error);
}

TEST(ArgumentErrors, NameModuleFunctionArgumentAndExpectedType) {
  Definition definition =
      DefinitionBuilder()
          .function("fadeInOverlay", [](std::string, double, double) { return 0; })
          .argumentNames({"uri", "size", "durationMs"})
          .function("unnamed", [](std::string, std::int64_t) { return 0; })
          .function("glyph", [](GlyphOptions) { return 0; })
          .build();
  ArgumentError error;
  const FunctionDefinition& fade = *definition.findFunction("fadeInOverlay");
  // "big" is the second value, reported 1-based as "argument 2" with the name from argumentNames
  // in parentheses.
  EXPECT_FALSE(fade.invokeSync(Array{"u", "big", 1.0}, error));
  EXPECT_EQ(describeArgumentError("MorvaselTabBar", fade, error),
            "MorvaselTabBar.fadeInOverlay: argument 2 (size) expected number, got string");
  // A wrong argument count is reported on its own, with no per-argument type check.
  EXPECT_FALSE(fade.invokeSync(Array{"u", 1.0}, error));
  EXPECT_EQ(describeArgumentError("MorvaselTabBar", fade, error),
            "MorvaselTabBar.fadeInOverlay: expected 3 arguments, got 2");

  const FunctionDefinition& unnamed = *definition.findFunction("unnamed");
  // 2.5 is a number but not an integer, so the int64 check fails and the value is quoted; with no
  // argumentNames only the position appears.
  EXPECT_FALSE(unnamed.invokeSync(Array{"u", 2.5}, error));
  EXPECT_EQ(describeArgumentError("M", unnamed, error), "M.unnamed: argument 2 expected integer, got number 2.5");

  const FunctionDefinition& glyph = *definition.findFunction("glyph");
  // Inside a Record argument the error names the failing field as well as the argument position.
  EXPECT_FALSE(glyph.invokeSync(Array{Record{{"canvasPt", true}}}, error));
  EXPECT_EQ(describeArgumentError("M", glyph, error),
            "M.glyph: argument 1 field canvasPt expected number, got boolean");
}

TEST(ClassNames, ComeFromTheType) {
  // The class name is the bare type name, without the testing namespace.
  EXPECT_EQ(classNameOf<testing::ProbeView>(), "ProbeView");
  EXPECT_EQ(moduleClass<testing::EchoModule>().className, "EchoModule");
}

}  // namespace
}  // namespace framework
