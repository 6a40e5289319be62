#pragma once
// The built-in system project (with the standard icon set and icon table) made the system
// project for the length of a test.
#include <memory>

#include "foundation/KwResourceModules.h"
#include "model/base/VltBase.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "platform/Runtime.h"

// Starts the model on a runtime once (the user-interface session starts only the interface).
inline void EnsureModelStarted(Runtime& runtime) {
  if (!runtime.Find<VltOwnerLookups>()) VltModelStartup(runtime);
}

class SystemProjectScope {
 public:
  SystemProjectScope() {
    Runtime* runtime = Runtime::Current();
    KwResourceModules* modules = runtime ? runtime->Find<KwResourceModules>() : nullptr;
    std::unique_ptr<CFile> resource = modules ? modules->OpenResource(u"TRHOUND_VLT", u"VltMgr-CPZ") : nullptr;
    if (!resource) return;
    auto project = std::make_unique<VltMgr>();
    int32_t error = 0;
    if (!project->ReadBody(*resource, &error, nullptr)) return;
    m_project = std::move(project);
    VltMgr::SetSystemProject(m_project.get());
  }
  ~SystemProjectScope() {
    if (m_project) VltMgr::SetSystemProject(nullptr);
  }
  VltMgr* Get() const { return m_project.get(); }

 private:
  std::unique_ptr<VltMgr> m_project;
};
