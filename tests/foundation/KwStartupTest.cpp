#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/KwClassRegistry.h"
#include "foundation/KwLog.h"
#include "foundation/KwProfileLock.h"
#include "foundation/KwResourceModules.h"
#include "foundation/KwStartup.h"
#include "foundation/KwSystemInfo.h"
#include "foundation/KwThreadPool.h"
#include "platform/Runtime.h"
#include "support/TestSupport.h"

namespace {

// Stands in for a higher library's object: records when it is made and destroyed.
template <int N>
struct Marker {
  std::vector<std::string>* log;
  std::string name;
  std::function<void()> onDestroy;
  ~Marker() {
    if (onDestroy) onDestroy();
    log->push_back("~" + name);
  }
};

template <int N>
KwStartupSlots::Slot AddMarker(std::vector<std::string>& log, const std::string& name,
                               std::function<void()> onDestroy = {}) {
  return [&log, name, onDestroy](Runtime& runtime) {
    log.push_back(name);
    runtime.Add(std::unique_ptr<Marker<N>>(new Marker<N>{&log, name, onDestroy}));
  };
}

struct IdObject : KwIdObject {
  uint32_t id = 0;
  uint32_t GetId() const override { return id; }
  void SetId(uint32_t v) override { id = v; }
};

}  // namespace

TEST(KwStartup, SlotsRunInTheDocumentedOrderAndDestroyInReverse) {
  std::vector<std::string> log;
  IdObject layer;
  bool registryIntactAtAppExit = false;
  {
    Runtime runtime;
    KwStartupSlots slots;
    slots.registerClasses = [&](Runtime& r) {
      log.push_back("classes");
      EXPECT_NE(r.Find<KwRegisteredNames>(), nullptr);
      EXPECT_EQ(r.Find<KwIdRegistries>(), nullptr);  // registrations come first
    };
    slots.registryTree = AddMarker<1>(log, "registry");
    slots.httpClient = AddMarker<2>(log, "http");
    slots.geometry = AddMarker<3>(log, "geometry");
    slots.model = AddMarker<4>(log, "model");
    slots.drawingShapes = AddMarker<5>(log, "shapes");
    slots.graphics = AddMarker<6>(log, "graphics");
    slots.codeTable = AddMarker<7>(log, "codes");
    // The application object deletes a model object at exit: it unregisters from an
    // intact registry.
    slots.application = AddMarker<8>(log, "app", [&] {
      KwIdRegistry& reg = KwIdRegistryOf(KwIdFamily::VltLayer);
      reg.Unregister(&layer);
      registryIntactAtAppExit = reg.Find(layer.id) == nullptr && reg.GetLastId() == 1;
    });
    KwFoundationStartup(runtime, slots);
    EXPECT_EQ(runtime.ServiceCount(), 17u);  // nine of the foundation, eight from the slots
    for (auto* p : {static_cast<void*>(runtime.Find<KwClassRegistry>()), static_cast<void*>(runtime.Find<KwIdRegistries>()),
                    static_cast<void*>(runtime.Find<KwFolderRegistries>()), static_cast<void*>(runtime.Find<KwResourceModules>()),
                    static_cast<void*>(runtime.Find<KwProfileState>()), static_cast<void*>(runtime.Find<KwSystemFacts>()),
                    static_cast<void*>(runtime.Find<KwWorkerThread>()),
                    static_cast<void*>(runtime.Find<KwThreadPoolHolder>())})
      EXPECT_NE(p, nullptr);
    layer.id = KwIdRegistryOf(KwIdFamily::VltLayer).Register(&layer);
    KwThreadPool::Get(2);  // a live pool is shut down with the runtime
  }
  const std::vector<std::string> expected = {"classes", "registry", "http",   "geometry", "model",  "shapes",
                                             "graphics", "codes",   "app",    "~app",     "~codes", "~graphics",
                                             "~shapes", "~model",  "~geometry", "~http",  "~registry"};
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(registryIntactAtAppExit);
}

TEST(KwStartup, ProgramResourcesAndEmptySlots) {
  const std::string bytes = "hint";
  const KwResourceEntry entries[] = {{u"CoordHint", u"PDF", reinterpret_cast<const uint8_t*>(bytes.data()), 4}};
  KwResourceModule program(entries, 1, nullptr, 0);
  Runtime runtime;
  KwFoundationStartup(runtime, {}, &program);
  EXPECT_NE(runtime.Find<KwResourceModules>()->FindResource(u"CoordHint", u"PDF"), nullptr);
  EXPECT_EQ(runtime.Find<KwWorkerThread>()->HasThread(), false);
}

TEST(KwStartup, ClipboardFormatsAndMessagesBindByName) {
  const std::vector<std::u16string> formats = {u"VLT7-TrShape", u"VLT7-Var",       u"VLT7-DB",    u"VLT7-DBREC",
                                               u"VLT-LONG",     u"VLT-LONG-Array", u"VLT7-Image", u"VLT7-Image-Info"};
  for (size_t i = 0; i < formats.size(); ++i)
    EXPECT_EQ(KwClipboardFormatName(static_cast<KwClipboardFormat>(i)), formats[i]);
  EXPECT_EQ(KwString(KwWindowMessageName(KwWindowMessage::GetMessageBarHeight)), u"CtrlMessageBar_GetMessageBarHeight");
  EXPECT_EQ(KwString(KwWindowMessageName(KwWindowMessage::GetDlgButtonToolTipText)), u"KwDialogGetDlgButtonToolTipText");

  KwRegisteredNames names;
  EXPECT_EQ(names.Format(KwClipboardFormat::TrShape), 0u);
  // The system gives every process the same identifier for a name; one it refuses is 0.
  auto registerName = [](const char16_t* name, bool isMessage) -> uint32_t {
    if (KwString(name) == u"VLT7-Image") return 0;
    return (isMessage ? 0xC100u : 0xC000u) + static_cast<uint32_t>(KwString(name).size());
  };
  names.Bind(registerName);
  KwRegisteredNames other;
  other.Bind(registerName);
  EXPECT_EQ(names.Format(KwClipboardFormat::TrShape), other.Format(KwClipboardFormat::TrShape));
  EXPECT_EQ(names.Format(KwClipboardFormat::TrShape), 0xC000u + 12);
  EXPECT_EQ(names.Format(KwClipboardFormat::Image), 0u);
  EXPECT_EQ(names.Message(KwWindowMessage::GetDlgButtonToolTipText), 0xC100u + 31);
}

TEST(KwStartup, ARefusedNameReadsZeroAndIsLoggedOnce) {
  trh_test::TempDir dir;
  const std::filesystem::path log = dir / "names.log";
  KwLogOpen(KwUtf8ToUtf16(log.string()).c_str(), 0);
  auto refuseLongArray = [](const char16_t* name, bool) -> uint32_t {
    return KwString(name) == u"VLT-LONG-Array" ? 0 : 7;
  };
  {
    Runtime runtime;
    KwFoundationStartup(runtime);
    ASSERT_EQ(Runtime::Current(), &runtime);
    auto* names = runtime.Find<KwRegisteredNames>();
    names->Bind(refuseLongArray);
    names->Bind(refuseLongArray);
    EXPECT_EQ(g_cfLongArray(), 0u);
    EXPECT_EQ(g_cfTrShape(), 7u);
    EXPECT_EQ(g_msgGetMessageBarHeight(), 7u);
  }
  KwLogClose();
  EXPECT_EQ(g_cfTrShape(), 0u);  // no Runtime: nothing is bound
  const std::string text = trh_test::ReadFileBytes(log);
  size_t lines = 0;
  for (size_t at = text.find("VLT-LONG-Array"); at != std::string::npos; at = text.find("VLT-LONG-Array", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << text;
}

namespace {
struct Peg : KwObject {};
struct Menu : KwObject {};
}  // namespace

TEST(KwClassRegistry, CreatesByNameAndSchema) {
  KwClassRegistry reg;
  EXPECT_TRUE(reg.Register({u"CPeg", 0, false, [] { return std::unique_ptr<KwObject>(new Peg); }}));
  EXPECT_TRUE(reg.Register({u"KwPopupMenu", 1, true, [] { return std::unique_ptr<KwObject>(new Menu); }}));
  EXPECT_FALSE(reg.Register({u"CPeg", 3, false, [] { return std::unique_ptr<KwObject>(new Peg); }}));
  EXPECT_FALSE(reg.Register({u"NoFactory", 0, false, nullptr}));
  EXPECT_EQ(reg.GetCount(), 2u);
  EXPECT_NE(dynamic_cast<Peg*>(reg.Create(u"CPeg", 0).get()), nullptr);
  EXPECT_EQ(reg.Create(u"CPeg", 1), nullptr);  // not versionable
  EXPECT_NE(reg.Create(u"KwPopupMenu", 0), nullptr);
  EXPECT_EQ(reg.Create(u"KwPopupMenu", 2), nullptr);  // newer than the class
  EXPECT_EQ(reg.Create(u"Unknown", 0), nullptr);
}
