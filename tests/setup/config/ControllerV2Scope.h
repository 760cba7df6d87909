#pragma once

#include "setup/config/GenerateObject.h"

namespace talmaro {

// Sets the program-wide controller generation for one test and restores it.
class ControllerV2Scope {
 public:
  explicit ControllerV2Scope(bool v) : old_(ControllerV2) { ControllerV2 = v; }
  ~ControllerV2Scope() { ControllerV2 = old_; }

 private:
  bool old_;
};

}  // namespace talmaro
