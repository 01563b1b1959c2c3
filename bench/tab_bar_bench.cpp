// The tab bar searches over large trees, each beside a bare recursive walk of the same tree: the
// floor that any walk pays for chasing the pointers. Main thread, one platform per benchmark.
#include <benchmark/benchmark.h>

#include <memory>

#include "modules/tab-bar/button_elements.h"
#include "modules/tab-bar/tab_bar_discovery.h"
#include "platform/environment/environment.h"
#include "platform/navigation/navigation_tab_bar_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/scene.h"
#include "platform/ui/window.h"

namespace {

// Children per node: a tree of depth d holds (4^d − 1)/3 nodes, e.g. 341 at depth 5 and 5461 at
// depth 7.
constexpr int kBranching = 4;

// A full tree of plain controllers, every fourth node a plain tab bar controller, every node
// presenting nothing; the library's controller is the very last node of the walk.
std::shared_ptr<ui::ViewController> makeControllerTree(int depth, int& counter) {
  std::shared_ptr<ui::ViewController> node;
  // The counter rises in pre-order, so the root is node 1 and nodes 4, 8, 12 and so on are tab bar
  // controllers.
  if (++counter % 4 == 0) {
    node = std::make_shared<ui::TabBarController>();
  } else {
    node = std::make_shared<ui::ViewController>();
  }
  // Depth 1 makes a leaf, so any depth of 1 or less yields a single node.
  if (depth > 1) {
    for (int i = 0; i < kBranching; ++i) node->addChildViewController(makeControllerTree(depth - 1, counter));
  }
  return node;
}

void appendLibraryControllerAtTheEnd(const std::shared_ptr<ui::ViewController>& root) {
  auto node = root;
  while (!node->childViewControllers().empty()) node = node->childViewControllers().back();
  node->addChildViewController(std::make_shared<navigation::NavigationTabBarController>());
}

std::size_t bareControllerWalk(const std::shared_ptr<ui::ViewController>& controller) {
  // Counts this node, then anything it presents, then its children; nothing here presents, so
  // depth 5 gives 341 plus the appended controller, 342.
  std::size_t count = 1;
  if (auto presented = controller->presentedViewController()) count += bareControllerWalk(presented);
  for (const auto& child : controller->childViewControllers()) count += bareControllerWalk(child);
  return count;
}

struct ControllerScene {
  explicit ControllerScene(int depth) {
    int counter = 0;
    root = makeControllerTree(depth, counter);
    appendLibraryControllerAtTheEnd(root);
    // The scene is connected to the shared application and the window made key, which is the state
    // that the argument-less findTabBarController is left to search.
    scene = std::make_shared<ui::WindowScene>();
    ui::Application::shared().connectScene(scene);
    window = std::make_shared<ui::Window>(ui::makeRect(0, 0, 390, 844));
    window->setWindowScene(scene);
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }
  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<ui::WindowScene> scene;
  std::shared_ptr<ui::Window> window;
};

void findTabBarControllerInLargeTree(benchmark::State& state) {
  platform::Environment env;
  ControllerScene tree(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(tabbar::findTabBarController());
  // Checked once after the timing loop, so a failed search marks the run without adding to the
  // measured time.
  if (!tabbar::findTabBarController()) state.SkipWithError("the library's controller was not found");
  state.counters["controllers"] = static_cast<double>(bareControllerWalk(tree.root));
}
BENCHMARK(findTabBarControllerInLargeTree)->Arg(5)->Arg(7);

void bareWalkOfTheControllerTree(benchmark::State& state) {
  platform::Environment env;
  ControllerScene tree(static_cast<int>(state.range(0)));
  // The window's root is the same tree.root, reached through the window as the search must reach
  // it.
  for (auto _ : state) benchmark::DoNotOptimize(bareControllerWalk(tree.window->rootViewController()));
  state.counters["controllers"] = static_cast<double>(bareControllerWalk(tree.root));
}
BENCHMARK(bareWalkOfTheControllerTree)->Arg(5)->Arg(7);

// A full view tree, every view visible (the counting's worst case: it skips nothing), every third
// a button element.
std::shared_ptr<ui::View> makeViewTree(int depth, int& counter) {
  auto view = std::make_shared<ui::View>();
  ++counter;
  // Every third view in creation order becomes an accessibility button element.
  if (counter % 3 == 0) {
    view->setIsAccessibilityElement(true);
    view->setAccessibilityTraits(ui::kAccessibilityTraitButton);
  }
  if (depth > 1) {
    for (int i = 0; i < kBranching; ++i) view->addSubview(makeViewTree(depth - 1, counter));
  }
  return view;
}

std::size_t bareViewWalk(const ui::View& view) {
  // The view passed in is not counted, only its descendants: depth 5 gives 340, one fewer than the
  // nodes made.
  std::size_t count = 0;
  for (const auto& subview : view.subviews()) count += 1 + bareViewWalk(*subview);
  return count;
}

void countButtonElementsInLargeTree(benchmark::State& state) {
  platform::Environment env;
  int counter = 0;
  auto root = makeViewTree(static_cast<int>(state.range(0)), counter);
  for (auto _ : state) benchmark::DoNotOptimize(tabbar::countButtonElements(*root));
  state.counters["views"] = static_cast<double>(bareViewWalk(*root));
}
BENCHMARK(countButtonElementsInLargeTree)->Arg(5)->Arg(7);

void bareWalkOfTheViewTree(benchmark::State& state) {
  platform::Environment env;
  int counter = 0;
  auto root = makeViewTree(static_cast<int>(state.range(0)), counter);
  for (auto _ : state) benchmark::DoNotOptimize(bareViewWalk(*root));
  state.counters["views"] = static_cast<double>(bareViewWalk(*root));
}
BENCHMARK(bareWalkOfTheViewTree)->Arg(5)->Arg(7);

}  // namespace

BENCHMARK_MAIN();
