// The runtime started and stopped many times in one process: each cycle makes a fresh platform,
// the module runtime from the application's catalog (61 modules), the engine and a small bundle
// that calls every own module, adds and removes listeners and creates and destroys a view; then
// everything goes. Under AddressSanitizer leak checking proves nothing is left behind; in every
// build the process's threads and open file descriptors must come back to what they were after the
// first cycle, and its footprint must stay within a stated tolerance of it.
//
// MORVASEL_SOAK_CYCLES sets the number of cycles (1,000 by default; the build may give a smaller
// figure, see host/CMakeLists.txt). Main thread: the test's own, with the manual clock.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/environment/environment.h"
#include "platform/foundation/data_container.h"
#include "platform/runtime/engine/script_session.h"
#include "platform/runtime/module_catalog_loader.h"

namespace {

using ::testing::ElementsAre;

constexpr const char* kBundle = R"(
  const tabBar = morvasel.requireModule('MorvaselTabBar');
  const metrics = morvasel.requireModule('MorvaselMetrics');
  const volume = morvasel.requireModule('MorvaselVolume');
  morvasel.registerComponent('main', async () => {
    const calls = {
      minimized: tabBar.isMinimized(),
      thermal: metrics.deviceState().thermal,
      footprint: typeof metrics.memorySnapshot().footprint,
      volume: typeof volume.getVolume(),
      battery: (await metrics.batteryState()).state,
      past: (await metrics.pastMetricPayloads()).length,
    };
    const subscriptions = [
      tabBar.addListener('onMinimizedChange', () => {}),
      metrics.addListener('onDeviceStateChange', () => {}),
      metrics.addListener('onMetricPayload', () => {}),
      volume.addListener('onSystemVolumeChange', () => {}),
    ];
    for (const subscription of subscriptions) subscription.remove();
    calls.view = await new Promise(resolve => {
      const view = morvasel.createView('MorvaselPag', {path: '/no/such/file.pag', playing: true}, event => {
        view.destroy();
        resolve(event);
      });
    });
    console.log(JSON.stringify(calls));
  });)";

constexpr const char* kExpectedLine =
    R"({"minimized":false,"thermal":"nominal","footprint":"number","volume":"number","battery":"unknown",)"
    R"("past":0,"view":"onError"})";

// What must come back after every cycle.
struct Reading {
  long threads = 0;
  std::vector<std::string> threadNames;  // sorted, for the message when the count differs
  long descriptors = 0;
  long footprintKiB = 0;  // RssAnon + VmSwap: the pages the process itself dirtied
};

long statusField(const std::string& name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::strtol(line.c_str() + name.size() + 1, nullptr, 10);
  }
  return 0;
}

Reading read() {
  Reading reading;
  reading.threads = statusField("Threads");
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    reading.threadNames.push_back(name);
  }
  std::sort(reading.threadNames.begin(), reading.threadNames.end());
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++reading.descriptors;
  reading.footprintKiB = statusField("RssAnon") + statusField("VmSwap");
  return reading;
}

// A joined thread can still be listed for a moment: the kernel wakes the joiner before it has
// taken the thread out of the process. A thread that is really left behind stays; one on its way
// out is gone within a few milliseconds, so the reading waits up to a second for the expected count.
Reading settledRead(long expectedThreads) {
  Reading reading = read();
  for (int attempt = 0; attempt < 1000 && reading.threads > expectedThreads; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    reading = read();
  }
  return reading;
}

// The first cycle's threads may still be leaving too: its reading is one that holds for 50 ms.
Reading steadyRead() {
  Reading reading = read();
  for (int held = 0; held < 50; ++held) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Reading again = read();
    if (again.threads != reading.threads) held = 0;
    reading = std::move(again);
  }
  return reading;
}

int cycles() {
  const char* text = std::getenv("MORVASEL_SOAK_CYCLES");
  const int count = text ? std::atoi(text) : 1000;
  return count > 0 ? count : 1000;
}

// The footprint may stay up to 64 MiB above the first cycle's (allocator caches, V8's code space).
// Under AddressSanitizer, whose quarantine and allocator grow with the run (measured: 48 MiB to
// 376 MiB by cycle 315, no leak reported), the footprint is printed but not compared: leak
// checking answers for memory there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCompareFootprint = false;
#else
constexpr bool kCompareFootprint = true;
#endif
constexpr long kFootprintToleranceKiB = 64 * 1024;

class Lines {
 public:
  void add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::move(lines_);
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// One start and stop of the whole runtime; the lines the bundle printed, errors included.
std::vector<std::string> runOnce(const std::filesystem::path& container) {
  Lines lines;
  {
    platform::Environment environment;
    foundation::DataContainer::shared().setPath(container);
    auto runtime = runtime::createModuleRuntime();
    EXPECT_EQ(runtime->registry().modules().size(), 61u);
    engine::EngineOptions options;
    options.out = [&](std::string_view line) { lines.add(std::string(line)); };
    options.err = [&](std::string_view line) { lines.add("error: " + std::string(line)); };
    options.reportError = [&](const engine::ScriptError& error) { lines.add("uncaught: " + error.message); };
    auto session = std::make_shared<engine::ScriptSession>(runtime, options);
    session->start(kBundle, "soak.js", "main", {});
    EXPECT_TRUE(environment.mainQueue().runUntil([&] { return lines.size() > 0; }, 60));
    session.reset();
    runtime.reset();
  }
  return lines.take();
}

TEST(RuntimeSoak, StartsAndStopsWithoutLeavingAnythingBehind) {
  std::string pattern = (std::filesystem::temp_directory_path() / "runtime_soak_test.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path container = pattern;

  const int count = cycles();
  ASSERT_THAT(runOnce(container), ElementsAre(kExpectedLine));
  const Reading first = steadyRead();
  Reading last = first;
  for (int cycle = 2; cycle <= count; ++cycle) {
    const std::vector<std::string> lines = runOnce(container);
    last = settledRead(first.threads);
    ASSERT_THAT(lines, ElementsAre(kExpectedLine)) << "cycle " << cycle;
    ASSERT_EQ(last.threads, first.threads) << "cycle " << cycle << ": " << ::testing::PrintToString(last.threadNames)
                                           << " after the first: " << ::testing::PrintToString(first.threadNames);
    ASSERT_EQ(last.descriptors, first.descriptors) << "cycle " << cycle;
    if (kCompareFootprint) {
      ASSERT_LE(last.footprintKiB, first.footprintKiB + kFootprintToleranceKiB) << "cycle " << cycle;
    }
  }
  std::printf("soak: %d cycles; threads %ld, descriptors %ld, footprint %ld KiB after the first, %ld KiB after the last\n",
              count, first.threads, first.descriptors, first.footprintKiB, last.footprintKiB);
  std::filesystem::remove_all(container);
}

}  // namespace
