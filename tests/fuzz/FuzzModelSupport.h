#pragma once
// The fuzz environment with the model started: folder registries, model classes and the
// project's owner lookups, for targets that build projects or read whole model objects.
#include "FuzzSupport.h"
#include "foundation/KwStartup.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"

namespace trh_fuzz {

inline void ModelEnv() {
  Env();
  static const bool started = [] {
    Runtime& runtime = *Runtime::Current();
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    return true;
  }();
  (void)started;
}

// ModelEnv with the project's services, and `extra` (another library's start-up, such as
// the quick shapes') run once after them.
inline void ProjectEnv(void (*extra)(Runtime&) = nullptr) {
  ModelEnv();
  static const bool started = [extra] {
    Runtime& runtime = *Runtime::Current();
    VltProjectStartup(runtime);
    if (extra) extra(runtime);
    return true;
  }();
  (void)started;
}

}  // namespace trh_fuzz
