#include "foundation/KwStartup.h"

#include <memory>

#include "foundation/KwClassRegistry.h"
#include "foundation/KwProfileLock.h"
#include "foundation/KwResourceModules.h"
#include "foundation/KwSystemInfo.h"
#include "foundation/KwThreadPool.h"
#include "platform/Runtime.h"

namespace {
constexpr const char16_t* kFormatNames[kClipboardFormatCount] = {
    u"VLT7-TrShape", u"VLT7-Var", u"VLT7-DB", u"VLT7-DBREC", u"VLT-LONG", u"VLT-LONG-Array", u"VLT7-Image",
    u"VLT7-Image-Info",
};
constexpr const char16_t* kMessageNames[kWindowMessageCount] = {
    u"CtrlMessageBar_GetMessageBarHeight",
    u"KwDialogGetDlgButtonToolTipText",
};

void Call(const KwStartupSlots::Slot& slot, Runtime& runtime) {
  if (slot) slot(runtime);
}
}  // namespace

const char16_t* KwClipboardFormatName(KwClipboardFormat format) { return kFormatNames[static_cast<size_t>(format)]; }

const char16_t* KwWindowMessageName(KwWindowMessage message) { return kMessageNames[static_cast<size_t>(message)]; }

void KwRegisteredNames::Bind(const std::function<uint32_t(const char16_t*, bool)>& registerName) {
  for (size_t i = 0; i < kClipboardFormatCount; ++i) m_formats[i] = registerName(kFormatNames[i], false);
  for (size_t i = 0; i < kWindowMessageCount; ++i) m_messages[i] = registerName(kMessageNames[i], true);
}

void KwFoundationStartup(Runtime& runtime, const KwStartupSlots& slots, const KwResourceModule* programResources) {
  // 1. Registrations: clipboard formats and window messages (bound by the user
  //    interface), and the classes that files name.
  runtime.Add(std::make_unique<KwRegisteredNames>());
  runtime.Add(std::make_unique<KwClassRegistry>());
  Call(slots.registerClasses, runtime);
  // Per-unit locks need no place here: each unit that guards file-level state keeps its
  // own mutex beside that state.

  // 2. The id registries of the sixteen families and the folder registries.
  runtime.Add(std::make_unique<KwIdRegistries>());
  runtime.Add(std::make_unique<KwFolderRegistries>());

  // 3. Process-wide services, in the order the program has always built them.
  auto* resources = runtime.Add(std::make_unique<KwResourceModules>());
  if (resources && programResources) resources->SetProgramModule(programResources);
  runtime.Add(std::make_unique<KwProfileState>());  // the settings store with its inter-process mutex
  Call(slots.registryTree, runtime);
  Call(slots.httpClient, runtime);
  // The run-time bound system functions, the character-variant table, the search
  // folders of the path rules and the file-replacement mode stack are built on first use
  // by their own units and need no place here.
  runtime.Add(std::make_unique<KwSystemFacts>());  // empty until the application collects them
  runtime.Add(std::make_unique<KwWorkerThread>());  // the point-cloud loader's, with no thread
  runtime.Add(std::make_unique<KwThreadPoolHolder>());  // the pool itself is made on first use
  Call(slots.geometry, runtime);
  Call(slots.model, runtime);
  Call(slots.drawingShapes, runtime);
  Call(slots.graphics, runtime);
  Call(slots.codeTable, runtime);

  // 4. The application object comes after everything above, so it is destroyed first.
  Call(slots.application, runtime);
}
