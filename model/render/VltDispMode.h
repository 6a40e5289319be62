#pragma once
// Display modes: a named, stored set of drawing switches for the map of one project (the
// 520-byte mode block with its two grid sets and two display flag sets), the draw order
// the painter runs, and an optional snapshot of every layer's own display settings that
// can be put back onto the layers later. The binary body is in VltDispModeBinary.cpp, the
// XML element in VltDispModeXml.cpp, storing and applying in VltDispModeApply.cpp.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "foundation/VltBlockData.h"
#include "graphics/style/StyleRecords.h"
#include "model/base/DispModeBlock.h"
#include "model/base/LayerDisp.h"
#include "model/base/VltBase.h"
#include "model/layer/LayerDisp.h"
#include "platform/KwString.h"

class VltLayer;
class VltDb;

// ---- draw order -------------------------------------------------------------------------

// One draw step: skip flag (nonzero: not run), a reserved byte, the step code.
struct _VltPaintDrawOrder {
  static constexpr size_t kSize = 4;
  uint8_t skip = 0;
  uint8_t reserved = 0;
  uint16_t code = 0;
  bool operator==(const _VltPaintDrawOrder&) const = default;
};
using DrawOrderCodes = std::vector<_VltPaintDrawOrder>;

inline constexpr int kDefaultDrawOrderCount = 90;
// The built-in order of the 90 step codes.
const std::array<uint16_t, kDefaultDrawOrderCount>& DefaultDrawOrderCodes();
// Sets the list to the 90 built-in entries, skip flags 0.
void SetDefaultDrawOrder(DrawOrderCodes& order);
// The painter's reading of a stored order: empty becomes the built-in order; fewer than 90
// entries gain every missing built-in code at its built-in index (or at the end when the
// list is shorter); 90 or more stay as they are. Present entries keep positions and flags.
void CompleteDrawOrder(DrawOrderCodes& order);

// One grid set (64 bytes); set 1 is kept whole in the block, set 0 is spread over it.
struct GridParams {
  static constexpr size_t kSize = 64;
  std::array<uint8_t, kSize> Bytes{};
  bool operator==(const GridParams&) const = default;
};

// ---- per-layer entries --------------------------------------------------------------------

// Display flags of one attribute field of a layer's database.
class LayerDispField : public VltBlockData {
 public:
  static constexpr int32_t kRecordSize = 48;
  KwString Name;
  uint8_t DispKeyF = 0, DispKeyB = 0, RenderKey = 0, RenderSubKey = 0;
  int32_t Type = 0;
  int32_t Order = 0;

  void Assign(const LayerDispField& other) { *this = other; }
  void Write(CFile& file) const;
  // 0 (field not taken) for a short record or a wrong size word.
  int Read(CFile& file, int64_t size);
  int ReadBlock(CFile& file, int64_t length) override { return Read(file, length); }
  int WriteBlock(CFile& file) override {
    Write(file);
    return 1;
  }
};

// Storage order of the item kinds in an entry: node, arc, polygon, point, mesh.
inline constexpr int kDispKindCount = 5;
// The layer's item kind (VltLayer numbering) of storage index s.
int32_t DispKindToLayerKind(int s);

// The stored display settings of one layer.
class LayerDispMode : public VltBlockData {
 public:
  static constexpr int32_t kRecordSize = 672;
  static constexpr int32_t kOldRecordSize = 640;
  static constexpr int32_t kVersion = 7;

  int32_t LayerId = 0;
  KwString LayerTitle;
  std::array<KwString, kDispKindCount> RenderNames;                // node, arc, polygon, point, mesh
  std::array<LayerDisp, 2 * kDispKindCount> Disps;                 // per kind: normal, background
  LayerBkImage BkImage;                                            // Disp/Level: ImageDisp/ImageDispLevel
  std::array<std::vector<LayerDispField>, kDispKindCount> Fields;  // per kind
  int32_t LayerStatus = 0;                                         // 1 shown, 2 hidden, 0 left as it is
  int32_t PolFillLevel = 0, NoTextAlign = 0, TextInScreen = 0, NoAttrInq = 0;
  ScaleDispControl Scale;

  void Assign(const LayerDispMode& other) { *this = other; }
  void Write(CFile& file) const;
  // The 672-byte record; a 640-byte record goes to ReadOld; 0 when it cannot be read.
  int Read(CFile& file, int64_t size);
  int ReadOld(CFile& file, int64_t size);
  int ReadBlock(CFile& file, int64_t length) override { return Read(file, length); }
  int WriteBlock(CFile& file) override {
    Write(file);
    return 1;
  }
  // Records the layer's settings (title: its name); 0 for a layer of id 0.
  int StoreFromLayer(VltLayer* layer);
  // Puts the settings back onto the layer (NoAttrInq stays the layer's); 0 for id 0.
  int ApplyToLayer(VltLayer* layer) const;
};

// ---- the project as display modes see it ----------------------------------------------

// The layer tree of a project, through which modes are stored from and applied to it. The
// project manager implements it.
class VltDispModeProject {
 public:
  virtual ~VltDispModeProject() = default;
  // Layers over the whole tree, and layer i in depth-first order.
  virtual int32_t GetLayerCount() const = 0;
  virtual VltLayer* GetLayerBy(int32_t index) const = 0;
  // Layer i's path from the root: "\" then each folder title and "\" then the name.
  virtual KwString GetItemPath(int32_t index) const = 0;
  // By backslash path of folder titles and name, else by name (case-blind) over the tree.
  virtual VltLayer* FindLayer(KwStringView title) const = 0;
  // Folders directly under the root of the layer tree.
  virtual int32_t GetRootFolderCount() const = 0;
  virtual void UpdateLayerOrder() = 0;
};

// FindLayer with the title, then with each tail after a backslash; null when none finds.
VltLayer* FindLayerByTitlePath(const VltDispModeProject* project, KwStringView title);

// ---- the display mode ---------------------------------------------------------------------

class VltDispMode : public VltBase {
 public:
  static constexpr int32_t kModelEvent = 13;
  // Flags of the binary writer and reader.
  static constexpr int32_t kWriteLayers = 1, kWriteDrawOrder = 2, kWriteAll = 255;
  // Error codes of the readers.
  static constexpr int32_t kErrShort = 102, kErrOtherKind = 1002, kErrHeader = 1003;

  VltDispMode();
  ~VltDispMode() override;

  static const KwRuntimeClass& ClassVltDispMode();
  static std::unique_ptr<KwObject> CreateObject();
  static VltDispMode* FromId(uint32_t id);

  const KwRuntimeClass& GetRuntimeClass() const override;
  void SetModified(int32_t flag) override;
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  int32_t ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) override;
  void XmlEndObject(VltBaseParser* parser) override;
  bool WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress) override;

  // Set when a command installed new rendering rules for the mode's layers; not stored.
  void SetRenderChanged(int32_t flag) { m_renderChanged = flag; }
  int32_t GetRenderChanged() const { return m_renderChanged; }

  // ---- binary forms ----
  int WriteBinary(CFile& file, int32_t flags);
  int ReadBinary(CFile& file, int32_t* error, int32_t flags);
  int ReadBinaryV6(CFile& file, int32_t* error, int32_t flags);
  int ReadLegacyBinary(CFile& file, int32_t* error);
  int ReadBinaryV5(CFile& file, int32_t* error);
  int ReadBinaryV4(CFile& file, int32_t* error);

  // ---- small operations ----
  void CopyFrom(VltDispMode& source);
  void ClearLayerDispModes() { m_entries.clear(); }
  int32_t GetLayerDispModeCount() const { return static_cast<int32_t>(m_entries.size()); }
  LayerDispMode* GetLayerDispMode(int32_t index);
  void AddLayerDispMode(const LayerDispMode& entry) { m_entries.push_back(entry); }
  const LayerDispMode* FindLayerDispMode(const char16_t* name) const;
  int GetGridParams(int set, GridParams& out) const;
  int SetGridParams(int set, const GridParams& in);

  DispModeBlock& Block() { return m_block; }
  const DispModeBlock& Block() const { return m_block; }
  DrawOrderCodes& DrawOrder() { return m_drawOrder; }
  const DrawOrderCodes& DrawOrder() const { return m_drawOrder; }
  // The draw order as the painter runs it (completed copy).
  void CopyDrawOrder(DrawOrderCodes& out) const;

  // ---- storing and applying ----
  void StoreFromProject(const VltDispModeProject* project, bool shownOnly);
  void ApplyToProject(VltDispModeProject* project, bool orderFlag);

 private:
  int ReadSections(CFile& file, int64_t base, int32_t* error, int32_t flags);

  DispModeBlock m_block;
  int32_t m_renderChanged = 0;
  std::vector<LayerDispMode> m_entries;
  DrawOrderCodes m_drawOrder;
};

// Registers the class with the class registry and the hand-off hook, so that display
// modes kept by bookmarks and the project's XML become real display modes.
class Runtime;
void VltDispModeStartup(Runtime& runtime);

// ---- the painter's reading of an explicitly given mode ------------------------------------

// Layer id -> 1 shown, 0 hidden, from the mode's entries whose title finds a layer; of
// several entries that find one layer the one nearest the end of the list counts. Empty
// when "NoLayerDispMode" in "SystemEnvMgr" is nonzero or there is no mode or project.
std::map<uint32_t, int32_t> BuildLayerVisibilityOverrides(const VltDispMode* mode, const VltDispModeProject* project);
// The entry whose blocks the painter draws a layer with: by the layer's name; at the
// wide-area vector steps, else by the wide-area layer's name, then "_WVEC_".
const LayerDispMode* FindPaintEntry(const VltDispMode* mode, KwStringView layerName, bool wideAreaStep,
                                    KwStringView wideAreaName);
