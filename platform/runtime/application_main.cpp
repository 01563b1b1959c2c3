/*
 * Runs the application loop for the process. It parses the options and refuses bad ones with a
 * usage status. It prepares the data container and the module catalog, creates the delegate by its
 * registered class name, and then runs the main queue until the loop stops it. Termination signals
 * arrive on another thread and go through a SignalTarget, which queues terminate() onto the main
 * queue, and the target is emptied before the loop and its queue are destroyed. target is declared
 * before signals, so the handler never outlives the object it calls.
 */
#include "platform/runtime/application_main.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/base/class_registry.h"
#include "platform/environment/environment.h"
#include "platform/native-modules/app_delegate.h"
#include "platform/runtime/application_loop.h"
#include "platform/runtime/application_options.h"
#include "platform/foundation/data_container.h"
#include "platform/runtime/module_catalog_loader.h"
#include "platform/runtime/termination_signals.h"
#include "platform/ui/application.h"

namespace runtime {
namespace {

constexpr const char* kPrefix = "application: ";

// Where the signal thread sends its request; emptied before the loop and its queue go away.
class SignalTarget {
 public:
  // Guarded by the mutex so that the signal thread never sees a half-assigned function.
  void set(std::function<void()> onSignal) {
    std::lock_guard lock(mutex_);
    onSignal_ = std::move(onSignal);
  }
  // The lock is held while the call runs, so set(nullptr) waits until a signal already being
  // handled has finished queuing its request.
  void signal() {
    std::lock_guard lock(mutex_);
    if (onSignal_) onSignal_();
  }

 private:
  std::mutex mutex_;
  std::function<void()> onSignal_;
};

}  // namespace

int applicationMain(int argc, char** argv, const std::optional<std::string>& principalClassName,
                    const std::string& delegateClassName) {
  auto parsed = parseApplicationOptions(argc, argv);
  if (!parsed.options) {
    std::cerr << kPrefix << parsed.error << std::endl;
    return kUsageStatus;
  }
  // Any principal class name is refused; only the default application class, requested by passing
  // none, is accepted.
  if (principalClassName) {
    std::cerr << kPrefix << "no application class named \"" << *principalClassName << "\"" << std::endl;
    return kSoftwareStatus;
  }

  SignalTarget target;
  TerminationSignals signals([&target](int) { target.signal(); });

  int status = 0;
  {
    platform::Environment environment(dispatch::MainQueue::Clock::System);
    auto& dataContainer = foundation::DataContainer::shared();
    if (parsed.options->dataContainer) dataContainer.setPath(*parsed.options->dataContainer);
    std::error_code error;
    // The error_code form reports failure instead of throwing; a folder that already exists is not
    // an error.
    std::filesystem::create_directories(dataContainer.path(), error);
    if (error) {
      std::cerr << kPrefix << "cannot make the data container " << dataContainer.path() << ": " << error.message()
                << std::endl;
      return kCannotCreateStatus;
    }

    // The module framework's set-up before the loop: the catalog's subscribers and handlers.
    loadModuleCatalog(framework::SubscriberRegistry::shared());

    auto& application = ui::Application::shared();
    auto delegate = platform::ClassRegistry::create<framework::AppDelegateBase>(delegateClassName);
    if (!delegate) {
      std::cerr << kPrefix << "no application delegate class named \"" << delegateClassName << "\"" << std::endl;
      return kSoftwareStatus;
    }
    auto& queue = environment.mainQueue();
    auto loop = std::make_shared<ApplicationLoop>(*parsed.options, queue, application, delegate);
    // The queued request holds the loop weakly, so it does not keep the loop alive; a request that
    // runs after the loop is gone does nothing.
    std::weak_ptr<ApplicationLoop> weakLoop = loop;
    target.set([&queue, weakLoop] {
      // terminate() runs on the main queue and not on the signal thread, because the loop is used
      // only on the main thread.
      queue.async([weakLoop] {
        if (auto loop = weakLoop.lock()) loop->terminate();
      });
    });
    loop->start();
    // Blocks on this thread until the loop's terminate() stops the queue.
    queue.run();
    target.set(nullptr);
    status = loop->status();
    // The loop and the delegate are released before the environment, which owns the main queue,
    // leaves this scope.
    loop.reset();
    delegate.reset();
  }
  return status;
}

}  // namespace runtime
