#include "foundation/KwStartup.h"

#include <memory>
#include <mutex>
#include <set>

#include "foundation/KwClassRegistry.h"
#include "foundation/KwLog.h"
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

// A refused name is logged the first time only: every later bind would repeat the line.
void LogRefusedOnce(const char16_t* name, bool isMessage) {
  static std::mutex mutex;
  static std::set<KwString> logged;
  {
    std::lock_guard lock(mutex);
    if (!logged.insert(KwString(name)).second) return;
  }
  KwLogPrint(u"KwRegisteredNames: the window system refused the %s \"%s\"; it stays 0.",
             isMessage ? u"window message" : u"clipboard format", name);
}

uint32_t Bound(const std::function<uint32_t(const KwRegisteredNames&)>& get) {
  Runtime* runtime = Runtime::Current();
  const KwRegisteredNames* names = runtime ? runtime->Find<KwRegisteredNames>() : nullptr;
  return names ? get(*names) : 0;
}
}  // namespace

const char16_t* KwClipboardFormatName(KwClipboardFormat format) { return kFormatNames[static_cast<size_t>(format)]; }

const char16_t* KwWindowMessageName(KwWindowMessage message) { return kMessageNames[static_cast<size_t>(message)]; }

void KwRegisteredNames::Bind(const std::function<uint32_t(const char16_t*, bool)>& registerName) {
  for (size_t i = 0; i < kClipboardFormatCount; ++i) {
    m_formats[i] = registerName(kFormatNames[i], false);
    if (m_formats[i] == 0) LogRefusedOnce(kFormatNames[i], false);
  }
  for (size_t i = 0; i < kWindowMessageCount; ++i) {
    m_messages[i] = registerName(kMessageNames[i], true);
    if (m_messages[i] == 0) LogRefusedOnce(kMessageNames[i], true);
  }
}

#define KW_REGISTERED_FORMAT(fn, f) \
  uint32_t fn() { return Bound([](const KwRegisteredNames& n) { return n.Format(KwClipboardFormat::f); }); }
KW_REGISTERED_FORMAT(g_cfTrShape, TrShape)
KW_REGISTERED_FORMAT(g_cfVar, Var)
KW_REGISTERED_FORMAT(g_cfDb, Db)
KW_REGISTERED_FORMAT(g_cfDbRec, DbRec)
KW_REGISTERED_FORMAT(g_cfLong, Long)
KW_REGISTERED_FORMAT(g_cfLongArray, LongArray)
KW_REGISTERED_FORMAT(g_cfImage, Image)
KW_REGISTERED_FORMAT(g_cfImageInfo, ImageInfo)
#undef KW_REGISTERED_FORMAT
uint32_t g_msgGetMessageBarHeight() {
  return Bound([](const KwRegisteredNames& n) { return n.Message(KwWindowMessage::GetMessageBarHeight); });
}
uint32_t g_msgGetDlgButtonToolTipText() {
  return Bound([](const KwRegisteredNames& n) { return n.Message(KwWindowMessage::GetDlgButtonToolTipText); });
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
