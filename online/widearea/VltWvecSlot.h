#pragma once
// One slot of a project's wide-area vector set: a named group of registered layer files
// (or database tables) drawn together under common options. The slot keeps a layer-info
// record per registered layer (what the painter needs to decide whether to load it, and
// where from) and loads the layers on demand through the set's shared cache.
//
// Layers handed out by the load operations are shared: the cache (or, for the parts of a
// ".wnav" file, its container) keeps its own reference, and a caller that still holds one
// keeps the layer alive after the cache has let it go.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "graphics/style/StyleRecords.h"
#include "model/base/CoordInfoData.h"
#include "model/base/LayerDisp.h"
#include "model/base/VltBase.h"
#include "model/base/VltTextHeap.h"
#include "platform/KwBinary.h"
#include "platform/KwString.h"

class VltLayer;
class VltWaLine;
class VltWLayer;

// The 1264-byte layer-info record of a slot (the short stored form drops the last 12
// bytes of each display block: 1216 bytes).
struct _VltLayerInfoSt {
  static constexpr size_t kSize = 1264;
  static constexpr size_t kShortSize = 1216;
  static constexpr size_t kDispSize = 132;
  static constexpr size_t kShortDispSize = 120;
  // Status bit set on copies handed out by FindLayerByName when the layer is cached.
  static constexpr int32_t kStatusCached = 0x10;

  int32_t status = 0;
  int32_t name = 0;  // string-pool offsets
  int32_t path = 0;
  int32_t flags = 0;  // bit 0: the last registration or load succeeded
  int32_t nodes = 0, arcs = 0, polygons = 0, points = 0;
  ScaleDispControl scale;
  // The display bytes of the layer's background display blocks, node, arc, polygon, point.
  std::array<std::array<uint8_t, kDispSize>, 4> disp{};
  CoordInfoData coord;

  void Write(KwBinaryWriter& out) const;
  void WriteShort(KwBinaryWriter& out) const;
  bool Read(KwBinaryReader& in);
  // The short form widened: the dropped bytes of each display block read as zero.
  bool ReadShort(KwBinaryReader& in);
};

// Whether the path ends in the extension, letters compared without regard to case.
bool VltWaHasExtension(KwStringView path, KwStringView extension);

// The 132 display bytes of a display block, and the block they describe (fields beyond
// them keep their defaults).
std::array<uint8_t, _VltLayerInfoSt::kDispSize> VltDispBytes(const LayerDisp& block);
LayerDisp VltDispFromBytes(const uint8_t* bytes);

class VltWvecSlot : public VltBase {
 public:
  // Registration options of AddLayer.
  static constexpr int32_t kAddCache = 1, kAddNamedSource = 2, kAddDatabase = 4, kAddHidden = 0x1000;

  VltWvecSlot();
  ~VltWvecSlot() override;

  static const KwRuntimeClass& ClassVltWvecSlot();
  const KwRuntimeClass& GetRuntimeClass() const override;

  void SetOwningSet(VltWaLine* set) { m_set = set; }
  VltWaLine* GetOwningSet() const { return m_set; }

  // ---- records and texts ----
  int32_t GetItemCount() const { return int32_t(m_infos.size()); }
  _VltLayerInfoSt* GetLayerInfo(int32_t i);
  const _VltLayerInfoSt* GetLayerInfo(int32_t i) const;
  // The pool text at an offset; empty beyond the pool's used size (see HasString).
  KwString GetString(int32_t offset) const;
  bool HasString(int32_t offset) const { return offset >= 0 && uint64_t(offset) < m_pool.GetUsed(); }
  int32_t AddString(const char16_t* text);
  KwString GetLayerInfoPath(const _VltLayerInfoSt* info) const { return info ? GetString(info->path) : KwString(); }
  KwString GetLayerInfoName(const _VltLayerInfoSt* info) const { return info ? GetString(info->name) : KwString(); }
  KwString GetLayerPath(int32_t i) const { return GetLayerInfoPath(GetLayerInfo(i)); }
  int32_t IsWnavLayer(int32_t i) const;
  int32_t GetDrawOption() const { return m_drawOption; }
  void SetDrawOption(int32_t option) { m_drawOption = option; }

  int32_t MakeLayerInfo(VltLayer& layer, _VltLayerInfoSt& info);
  int32_t AddLayerInfo(const _VltLayerInfoSt& info);
  // The layer is shared so that option 1 can hand it to the cache; without that option
  // the caller keeps it.
  int32_t AddLayer(const std::shared_ptr<VltLayer>& layer, int32_t options);
  void Clear();
  int32_t FindLayerByName(KwStringView name, _VltLayerInfoSt* out) const;
  int32_t IsLayerVisibleAtScale(int32_t i, double denominator) const;

  // ---- loading ----
  std::shared_ptr<VltLayer> LoadLayer(int32_t i, const _FRECT* area);
  int32_t OpenWideLayer(int32_t i, const _FRECT& area, std::vector<int32_t>& parts);
  std::shared_ptr<VltLayer> LoadWideLayerPart(int32_t i, int32_t part);
  void RefreshLayerInfos();

  // ---- options ----
  int32_t NoAttrInq = 0;
  int32_t NoTextAlign = 0;
  int32_t TextInScreen = 0;
  int32_t LayerSlave = 0;
  int32_t GetReserved() const { return m_reserved; }
  const ScaleDispControl& GetScaleControl() const { return m_scale; }
  void SetScaleControl(const ScaleDispControl& scale) { m_scale = scale; }
  const std::array<LayerDisp, 4>& GetDisplayBlocks() const { return m_disp; }
  std::array<LayerDisp, 4>& DisplayBlocks() { return m_disp; }

  // ---- stored forms (VltWvecSlotFile.cpp) ----
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  int32_t ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) override;
  void XmlEndObject(VltBaseParser* parser) override;
  bool WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress) override;
  // The older slot forms; each hands a body it does not recognise to the next older one.
  bool ReadBodyV600(CFile& file, int64_t start);
  bool ReadBodyV500(CFile& file, int64_t start);
  // Converts an old 1828-byte record into a record of this slot (texts into its pool).
  void ConvertOldRecord(const uint8_t* old, _VltLayerInfoSt& out);

 private:
  friend class VltWaLine;  // the older set forms fill the first slot's records
  // The opened ".wnav" container of record i, from the cache or opened and cached.
  std::shared_ptr<VltWLayer> WideLayer(int32_t i);
  std::shared_ptr<VltLayer> LoadDatabaseLayer(int32_t i, const KwString& path, const _FRECT& area, bool& handled);
  void CacheLayer(const KwString& path, const std::shared_ptr<VltBase>& object);
  // Empties records and pool without touching the cache or the modified flag.
  void ResetRecords();
  void ReplaceTexts(const std::vector<KwString>& texts);

  VltTextHeap m_pool;
  VltWaLine* m_set = nullptr;  // not owned
  int32_t m_reserved = 0;
  ScaleDispControl m_scale;
  std::array<LayerDisp, 4> m_disp;
  std::vector<_VltLayerInfoSt> m_infos;
  int32_t m_drawOption = 0;
};
