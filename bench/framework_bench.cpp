// Benchmarks of the native-module framework, through the C++ JS-side driver:
// - a synchronous function call (main thread -> JS thread -> back, no main-thread hop in the body);
// - events sent from a worker thread and delivered to a JS listener on the JS thread;
// - promises of an asynchronous function, called on the JS thread, run on the async queue and
//   settled back on the JS thread.
// Run on the main thread of the benchmark binary, which owns the platform environment.

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "platform/environment/environment.h"
#include "platform/native-modules/framework.h"

namespace {

class BenchModule : public framework::Module {
 public:
  using Module::Module;
  framework::Definition definition() override {
    return framework::DefinitionBuilder()
        .name("Bench")
        .events({"onTick"})
        .function("add", [](double a, double b) { return a + b; })
        .asyncFunction("addLater", [](double a, double b) { return a + b; })
        .build();
  }
};

void BM_SyncCallThroughDriver(benchmark::State& state) {
  platform::Environment environment(dispatch::MainQueue::Clock::System);
  framework::JsDriver driver({framework::moduleEntry<BenchModule>()});
  const framework::Array args{1.0, 2.0};
  for (auto _ : state) {
    framework::CallResult result = driver.callSync("Bench", "add", args);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SyncCallThroughDriver)->UseRealTime();

// The JS thread calls the body directly: the cost of conversion and dispatch without the hop.
void BM_SyncCallOnJsThread(benchmark::State& state) {
  platform::Environment environment(dispatch::MainQueue::Clock::System);
  framework::JsDriver driver({framework::moduleEntry<BenchModule>()});
  const framework::Array args{1.0, 2.0};
  const std::int64_t calls = 100000;
  for (auto _ : state) {
    driver.runOnJsThread([&] {
      for (std::int64_t i = 0; i < calls; ++i) {
        benchmark::DoNotOptimize(driver.runtime().callSync("Bench", "add", args));
      }
    });
  }
  state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_SyncCallOnJsThread)->UseRealTime()->Unit(benchmark::kMillisecond);

// A worker sends a burst of events, each with a one-key record; the time runs until the JS
// listener has received the last one.
void BM_EventsFromWorkerToJsListener(benchmark::State& state) {
  platform::Environment environment(dispatch::MainQueue::Clock::System);
  framework::JsDriver driver({framework::moduleEntry<BenchModule>()});
  // Counted on the JS thread; the last event of a burst wakes the benchmark's thread, which sleeps
  // meanwhile so that it takes no core from the two threads measured.
  std::int64_t received = 0;
  std::atomic<std::int64_t> burstsDone{0};
  const std::int64_t burst = state.range(0);
  driver.addListener("Bench", "onTick", [&](const framework::Record&) {
    if (++received % burst == 0) {
      burstsDone.fetch_add(1, std::memory_order_release);
      burstsDone.notify_one();
    }
  });
  driver.flush();
  auto module = driver.module("Bench");
  std::int64_t expected = 0;
  for (auto _ : state) {
    ++expected;
    std::thread worker([&] {
      for (std::int64_t i = 0; i < burst; ++i) module->sendEvent("onTick", framework::Record{{"volume", 0.5}});
    });
    worker.join();
    for (std::int64_t done = burstsDone.load(std::memory_order_acquire); done < expected;
         done = burstsDone.load(std::memory_order_acquire)) {
      burstsDone.wait(done, std::memory_order_acquire);
    }
  }
  state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_EventsFromWorkerToJsListener)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

// A burst of asynchronous calls made on the JS thread; the time runs until the last promise has
// settled there (conversion, the hop to the async queue, the body, the settlement's hop back).
void BM_PromiseSettlement(benchmark::State& state) {
  platform::Environment environment(dispatch::MainQueue::Clock::System);
  framework::JsDriver driver({framework::moduleEntry<BenchModule>()});
  const framework::Array args{1.0, 2.0};
  const std::int64_t burst = state.range(0);
  std::atomic<std::int64_t> settled{0};
  std::int64_t expected = 0;
  for (auto _ : state) {
    expected += burst;
    driver.runOnJsThread([&] {
      for (std::int64_t i = 0; i < burst; ++i) {
        driver.runtime().callAsync("Bench", "addLater", args, [&](framework::CallResult result) {
          benchmark::DoNotOptimize(result);
          settled.fetch_add(1, std::memory_order_relaxed);
        });
      }
    });
    while (settled.load(std::memory_order_relaxed) < expected) std::this_thread::yield();
  }
  state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_PromiseSettlement)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
