#pragma once

// Everything a module, the host or a test needs from the native-module framework.

#include "platform/native-modules/app_delegate.h"
#include "platform/native-modules/conversion.h"
#include "platform/native-modules/definition.h"
#include "platform/native-modules/js_driver.h"
#include "platform/native-modules/js_thread.h"
#include "platform/native-modules/module.h"
#include "platform/native-modules/native_view.h"
#include "platform/native-modules/promise.h"
#include "platform/native-modules/runtime.h"
#include "platform/native-modules/value.h"
