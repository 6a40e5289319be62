#pragma once
// The start-up of the program's process-wide objects: what exists before the application
// starts, in which order, with which initial values. KwFoundationStartup adds them to the
// Runtime in that order; the Runtime destroys them in reverse, so the application object
// (added last, through its slot) goes first and can still use every registry and service.
// Nothing here reads a file or a resource or starts a thread.
#include <array>
#include <cstdint>
#include <functional>

#include "foundation/KwIdRegistry.h"
#include "platform/KwString.h"

class KwResourceModule;
class Runtime;

// Clipboard formats the program registers by name; every running instance gets the same
// identifier for a name, so the formats carry data between instances.
enum class KwClipboardFormat { TrShape, Var, Db, DbRec, Long, LongArray, Image, ImageInfo };
inline constexpr size_t kClipboardFormatCount = 8;
// Window messages the program registers by name.
enum class KwWindowMessage { GetMessageBarHeight, GetDlgButtonToolTipText };
inline constexpr size_t kWindowMessageCount = 2;

const char16_t* KwClipboardFormatName(KwClipboardFormat format);
const char16_t* KwWindowMessageName(KwWindowMessage message);

// The identifiers the user interface obtains for those names. All are 0 until Bind; a
// name the system refuses keeps 0, and the feature that uses it then sees no data (the
// program log says so once per name and process, so the missing feature can be traced).
class KwRegisteredNames {
 public:
  // Asks register for the identifier of every clipboard format and window message.
  void Bind(const std::function<uint32_t(const char16_t* name, bool isMessage)>& registerName);
  uint32_t Format(KwClipboardFormat f) const { return m_formats[static_cast<size_t>(f)]; }
  uint32_t Message(KwWindowMessage m) const { return m_messages[static_cast<size_t>(m)]; }

 private:
  std::array<uint32_t, kClipboardFormatCount> m_formats{};
  std::array<uint32_t, kWindowMessageCount> m_messages{};
};

// The identifiers of the current Runtime's registered names (0 without a Runtime or
// before the user interface bound them). Clipboard and drag-and-drop code passes these.
uint32_t g_cfTrShape();
uint32_t g_cfVar();
uint32_t g_cfDb();
uint32_t g_cfDbRec();
uint32_t g_cfLong();
uint32_t g_cfLongArray();
uint32_t g_cfImage();
uint32_t g_cfImageInfo();
uint32_t g_msgGetMessageBarHeight();
uint32_t g_msgGetDlgButtonToolTipText();

// Folder types of the model that keep a folder registry (folders take last id + 1 when
// created and leave the map when destroyed).
enum class KwFolderFamily {
  VltLayer,
  VltDb,
  RenderParams,
  VltDispMode,
  VltMgr,
  VltHMeshMgr,
  VltTin,
  VltWClp,
  VltPicture,
  VltPrintInfo,
};
inline constexpr size_t kFolderFamilyCount = 10;

class KwFolderRegistries : public KwIdRegistrySet<KwFolderFamily, kFolderFamilyCount> {};

// The places of the process-wide objects that higher libraries own. Each slot is called
// at its place in the order and adds its library's objects to the Runtime; an empty slot
// is skipped. main() fills them from each library's own start-up call.
struct KwStartupSlots {
  using Slot = std::function<void(Runtime&)>;
  Slot registerClasses;  // ui: CGradient, CPeg (schema 0), KwColorBar, KwPopupMenuBar (1), KwPopupMenu (1, versionable)
  Slot registryTree;     // xml: the registry tree root ("Root", revision 1, serial id 1)
  Slot httpClient;       // net: KwHttpClient (agent name only)
  Slot geometry;         // geometry: Convert2000, TmProjection, plane-rectangular zones, GeoTIFF descriptors
  Slot model;            // model: the three default coordinate blocks, the information-block identity texts
  Slot drawingShapes;    // import/shapes: the TRShape prototype elements
  Slot graphics;         // graphics: the GDI+ start-up input
  Slot codeTable;        // database: GyCodeTable
  Slot application;      // app: the application object, then the status-bar progress records
};

// Adds the foundation's process-wide objects to the runtime, calling the slots at their
// places. programResources, when given, becomes the resource modules' own module.
void KwFoundationStartup(Runtime& runtime, const KwStartupSlots& slots = {},
                         const KwResourceModule* programResources = nullptr);
