/*
 * Runs each loaded bundle in a ScriptSession on the module runtime it is handed, with the launch
 * options as the entry component's props. Uncaught errors are printed on stderr and counted as
 * script failures. The executor holds every session it starts, so each session lives as long as
 * the executor.
 */
#include "platform/runtime/engine/script_bundle_executor.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/base/class_registry.h"
#include "platform/runtime/script_failures.h"

namespace engine {
namespace {

// Registers the class under the name the runtime factory looks up; the object is built during
// static initialisation.
const platform::ClassRegistration<runtime::BundleExecutor, ScriptBundleExecutor> kExecutorClass{
    runtime::kBundleExecutorClassName};

void printError(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

}  // namespace

framework::Record initialProps(const std::optional<runtime::LaunchOptions>& launchOptions) {
  framework::Record props;
  if (!launchOptions) return props;
  std::vector<const runtime::LaunchOptions::value_type*> entries;
  for (const auto& entry : *launchOptions) entries.push_back(&entry);
  // Entries are sorted by key so the record is filled in key order whatever order the container
  // iterates in; keys b and a are set as a, then b. An absent optional yields an empty record.
  std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
  for (const auto* entry : entries) props.set(entry->first, entry->second);
  return props;
}

void ScriptBundleExecutor::execute(const runtime::LoadedBundle& bundle, const std::string& moduleName,
                                   const std::optional<runtime::LaunchOptions>& launchOptions, runtime::RootView&,
                                   const std::shared_ptr<framework::Runtime>& modules) {
  if (!modules) {
    // With no runtime, no session is started and the failure is reported once.
    printError("runtime: no module runtime to run " + bundle.url + " on");
    runtime::ScriptFailures::shared().report();
    return;
  }
  EngineOptions options;
  options.reportError = [](const ScriptError& error) {
    printError(error.text());
    runtime::ScriptFailures::shared().report();
  };
  auto session = std::make_shared<ScriptSession>(modules, std::move(options));
  session->start(bundle.source, bundle.url, moduleName, initialProps(launchOptions));
  // Keeping the session owns it; letting it go would run its destructor, which tears the engine
  // down.
  sessions_.push_back(std::move(session));
}

}  // namespace engine
