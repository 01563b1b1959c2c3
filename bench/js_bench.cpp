// Benchmarks of the embedded JavaScript engine:
// - a synchronous native call made from JS, which stays on the JS thread (calls/s), beside the same
//   loop calling the engine's own bare function callback (two numbers in, their sum out) and a
//   plain JS function, so that the framework's share of the crossing is plain to see;
// - the time from process start to the first module call of a bundle, with the real host
//   executable (built beside this binary: ninja js_bench morvasel-host), headless.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/environment/environment.h"
#include "platform/native-modules/framework.h"
#include "platform/runtime/engine/native_bindings.h"

extern char** environ;

namespace {

class BenchModule : public framework::Module {
 public:
  using Module::Module;
  framework::Definition definition() override {
    return framework::DefinitionBuilder().name("Bench").function("add", [](double a, double b) { return a + b; }).build();
  }
};

constexpr int kCallsPerRun = 100000;

// The floor for any native call: an engine function callback that checks its two arguments are
// numbers and returns their sum, with nothing between the engine and the sum.
void bareAdd(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (info.Length() != 2 || !info[0]->IsNumber() || !info[1]->IsNumber()) {
    info.GetIsolate()->ThrowException(v8::Exception::TypeError(v8::String::NewFromUtf8Literal(info.GetIsolate(), "numbers")));
    return;
  }
  info.GetReturnValue().Set(info[0].As<v8::Number>()->Value() + info[1].As<v8::Number>()->Value());
}

// One engine on a framework runtime's JS thread; each iteration runs `bench(kCallsPerRun)` there.
void runLoop(benchmark::State& state, const char* body) {
  platform::Environment environment(dispatch::MainQueue::Clock::System);
  auto runtime = framework::Runtime::create({framework::moduleEntry<BenchModule>()});
  std::shared_ptr<engine::JsEngine> js;
  std::shared_ptr<engine::NativeBindings> bindings;
  runtime->jsThread().sync([&] {
    js = engine::JsEngine::create(runtime->jsThread());
    bindings = engine::NativeBindings::install(*js, *runtime);
    js->perform([&] {
      v8::Local<v8::Context> context = js->context();
      v8::Local<v8::Object> bare = v8::Object::New(js->isolate());
      bare->Set(context, v8::String::NewFromUtf8Literal(js->isolate(), "add"),
                v8::Function::New(context, bareAdd).ToLocalChecked())
          .Check();
      context->Global()->Set(context, v8::String::NewFromUtf8Literal(js->isolate(), "bare"), bare).Check();
    });
    const std::string source = std::string("const bench_ = morvasel.requireModule('Bench');\n"
                                           "const add = (a, b) => a + b;\n"
                                           "globalThis.bench = (n) => { let sum = 0; for (let i = 0; i < n; ++i) sum += ") +
                               body + "; return sum; };";
    if (!js->runScript(source, "bench.js")) std::abort();
  });
  for (auto _ : state) {
    runtime->jsThread().sync([&] {
      js->perform([&] {
        v8::Local<v8::Context> context = js->context();
        v8::Local<v8::Value> function =
            context->Global()->Get(context, v8::String::NewFromUtf8Literal(js->isolate(), "bench")).ToLocalChecked();
        v8::Local<v8::Value> count = v8::Integer::New(js->isolate(), kCallsPerRun);
        benchmark::DoNotOptimize(
            function.As<v8::Function>()->Call(context, v8::Undefined(js->isolate()), 1, &count).ToLocalChecked());
      });
    });
  }
  state.SetItemsProcessed(state.iterations() * kCallsPerRun);
  runtime->jsThread().sync([&] {
    bindings.reset();
    js.reset();
  });
}

void BM_JsToNativeSyncCall(benchmark::State& state) { runLoop(state, "bench_.add(i, 1)"); }
BENCHMARK(BM_JsToNativeSyncCall)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_JsToBareCallback(benchmark::State& state) { runLoop(state, "bare.add(i, 1)"); }
BENCHMARK(BM_JsToBareCallback)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_JsToJsCall(benchmark::State& state) { runLoop(state, "add(i, 1)"); }
BENCHMARK(BM_JsToJsCall)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- start-up ----

std::filesystem::path hostExecutable() {
  if (const char* path = std::getenv("MORVASEL_HOST")) return path;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "host" / "morvasel-host";
}

double wallClockMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Spawns the host on a launch bundle whose first statement is a module call and prints the wall
// clock right after it; the iteration's time runs from just before the spawn to that moment.
void BM_ProcessStartToFirstModuleCall(benchmark::State& state) {
  const std::filesystem::path host = hostExecutable();
  if (!std::filesystem::exists(host)) {
    state.SkipWithError(("no host executable at " + host.string() + " (build morvasel-host)").c_str());
    return;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "js_bench.XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  const std::filesystem::path container = pattern;
  std::filesystem::create_directories(container / "updates");
  std::ofstream(container / "updates" / "launch.jsbundle")
      << "morvasel.requireModule('MorvaselVolume').getVolume();\nconsole.log('first call at ' + Date.now());\n"
         "morvasel.registerComponent('main', () => {});\n";
  std::string containerText = container.string();
  for (auto _ : state) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string program = host.string();
    std::string headless = "--headless";
    std::string option = "--data-container";
    char* argv[] = {program.data(), headless.data(), option.data(), containerText.data(), nullptr};
    const double started = wallClockMs();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, count);
    close(out[0]);
    waitpid(pid, nullptr, 0);
    const auto at = text.find("first call at ");
    if (at == std::string::npos) {
      state.SkipWithError("the bundle did not report its first call");
      break;
    }
    const double calledAt = std::stod(text.substr(at + 14));
    state.SetIterationTime((calledAt - started) / 1000.0);
  }
  std::filesystem::remove_all(container);
}
BENCHMARK(BM_ProcessStartToFirstModuleCall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
