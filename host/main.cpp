// Process entry: runs the application loop with AppDelegate as the delegate class and ends the
// process with the loop's status.

#include <cstdlib>
#include <optional>

#include "host/app_delegate.h"
#include "platform/runtime/application_main.h"

int main(int argc, char* argv[]) {
  std::exit(runtime::applicationMain(argc, argv, std::nullopt, framework::classNameOf<host::AppDelegate>()));
}
