#pragma once

// The "MorvaselPag" module: no state and no work of its own; its definition declares the one
// native view, MorvaselPagView, that plays PAG animation files.

#include "platform/native-modules/module.h"

namespace pagview {

class MorvaselPagModule : public framework::Module {
 public:
  static constexpr const char* kModuleName = "MorvaselPag";
  static constexpr const char* kPathProp = "path";
  static constexpr const char* kPlayingProp = "playing";
  static constexpr const char* kRepeatCountProp = "repeatCount";
  static constexpr const char* kScaleModeProp = "scaleMode";

  using framework::Module::Module;

  framework::Definition definition() override;
};

}  // namespace pagview
