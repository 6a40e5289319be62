#pragma once
// One mosaic of a wide-area raster set: image records that each name an image file and
// place it on the map with a coordinate descriptor, plus the options the painter draws the
// layer with. The layer never holds pixels of its own: decoding goes through its owner
// set's cache and kept readers (VltWai). Record paths live in the layer's string pool and
// are addressed by byte offset.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "graphics/KwDib.h"
#include "graphics/style/StyleRecords.h"
#include "model/base/CoordInfoData.h"
#include "model/base/VltBase.h"
#include "model/base/VltTextHeap.h"
#include "model/base/StyleFileRecords.h"
#include "platform/KwBinary.h"
#include "platform/KwRecords.h"

class VltImage;
class VltWai;
class VltWImage;

// One image record. The stored form is the fields up to and including the placement
// (756 bytes); the decoded image is memory only and shared with the set's cache, so a
// trimmed cache never frees pixels a record (or any other holder) still uses.
struct _VltWaiImage {
  static constexpr size_t kStoredSize = 756;
  // State bits: a decoded image is attached; size and georeference came from a tiled
  // multi-page TIFF itself (regions are read straight from the file).
  static constexpr uint8_t kStateLoaded = 0x01;
  static constexpr uint8_t kStateTiledTiff = 0x10;

  uint32_t path = 0;     // byte offset of the path text in the layer's pool
  int32_t WE = 0;        // order value (the painter's sort key 5)
  int32_t scratch = 0;   // the layer listing writes the layer's index here
  uint8_t state = 0;
  uint8_t Hide = 0;
  uint8_t Cmyk = 0;
  uint8_t reserved = 0;
  double resolution = 0;  // image pixels per ground metre along x
  BITMAPINFOHEADER header{};
  CoordInfoData placement;
  std::shared_ptr<PackedDib> dib;  // the decoded image, when loaded

  // A zero-filled record with a default descriptor.
  _VltWaiImage() { header.biSize = 0; header.biPlanes = 0; }
  // Recomputes and stores the resolution: bitmap width / (metres per native unit along x
  // x extent width); 0 when the placement gives no extent.
  double GetPlacementScale();
  static double GetPlacementScale(_VltWaiImage* record) { return record ? record->GetPlacementScale() : 0; }

  void WriteStored(KwBinaryWriter& out) const;
  bool ReadStored(KwBinaryReader& in);
};

class VltWaiLayer : public VltBase {
 public:
  VltWaiLayer();
  ~VltWaiLayer() override;

  static const KwRuntimeClass& ClassVltWaiLayer();
  static std::unique_ptr<KwObject> CreateObject();
  const KwRuntimeClass& GetRuntimeClass() const override;

  // ---- records ----
  int GetImageCount() const { return int(m_images.size()); }
  _VltWaiImage* GetImage(int index);
  const _VltWaiImage* GetImage(int index) const;
  // The record's path text; null for a null record (empty text for a record without one).
  const char16_t* GetImagePath(const _VltWaiImage* record) const;
  KwString GetImagePathText(int index) const;
  // The pool text at a byte offset; null at or past the pool's used size.
  const char16_t* GetString(uint32_t offset) const;
  uint32_t AddString(KwStringView text);
  // Appends a copy, marks the layer modified, returns the new record count.
  int AddImageRecord(const _VltWaiImage& record);
  // A file described by an already loaded image (or header-only image); the new count, or
  // -1 for a null image or an empty path.
  int AddImage(VltImage* image, const KwString& path);
  // A file with a given placement; the new count, or -1 for an empty path.
  int AddImageFile(const KwString& path, const CoordInfoData& descriptor, const BITMAPINFOHEADER& header, int32_t we);
  // A downloaded tile placed by its longitude/latitude rectangle: kept as a ".nai" beside
  // it when that can be written, and replacing an earlier record of the same file.
  void AddTileImage(const KwString& path, const _FRECT& rect);
  bool RemoveImage(int index);
  void RemoveAllImages();
  // Keys: 0 path text, 5 WE, 1-4 placement corners by kind, other: kind only.
  void SortImages(int key);

  // ---- loading ----
  // 0 whole image, 1 or 2 regions, 3 tiled image (see the painter).
  int GetLoadMode(int index) const;
  int GetAccessKind(int index) const { return GetLoadMode(index); }
  bool LoadImage(int index);
  bool LoadImage(int index, double /*scale*/) { return LoadImage(index); }
  // A region of the record's file; the DIB stays shared with the set's cache (or, for a
  // ".wnai" file, is the tiled image's output buffer, valid until its next read).
  const PackedDib* LoadImageRegion(int index, _LRECT& rect, double scale);
  VltWImage* OpenTiledImage(int index);
  // The record's path made full against the project when it is local.
  KwString ResolveImagePath(const KwString& path) const;

  // ---- options ----
  int32_t GetHide() const { return m_hide; }
  void SetHide(int32_t v) { m_hide = v; }
  int32_t GetOption1() const { return m_hide; }
  void SetOption1(int32_t v) { m_hide = v; }
  int32_t GetNoGdiplus() const { return m_noGdiplus; }
  void SetNoGdiplus(int32_t v) { m_noGdiplus = v; }
  void SetOption2(int32_t v) { m_noGdiplus = v; }
  // The third option word of the body header (the top-level drawing step).
  void SetOption3(int32_t v) { m_topLevel = v; }
  int32_t GetGrayed() const { return m_grayed; }
  void SetGrayed(int32_t v) { m_grayed = v; }
  uint32_t GetColor() const { return m_color; }
  void SetColor(uint32_t v) { m_color = v; }
  // The colour-mask block: BitMask, BitMaskC and eight colours.
  const BitMaskColors& GetBitMask() const { return m_bitMask; }
  void SetBitMask(const BitMaskColors& v) { m_bitMask = v; }
  int32_t GetTransparent() const { return m_transparent; }
  void SetTransparent(int32_t v) { m_transparent = v; }
  int32_t GetTopLevel() const { return m_topLevel; }
  void SetTopLevel(int32_t v) { m_topLevel = v; }
  uint32_t GetTransparentEx() const { return m_transparentEx; }
  void SetTransparentEx(uint32_t v) { m_transparentEx = v; }
  uint32_t GetColorTP() const { return m_colorTP; }
  void SetColorTP(uint32_t v) { m_colorTP = v; }
  const ScaleDispControl& GetScaleDispControl() const { return m_scale; }
  void SetScaleDispControl(const ScaleDispControl& v) { m_scale = v; }
  int32_t GetBlend() const { return m_blend; }
  void SetBlend(int32_t v) { m_blend = v; }
  int32_t GetAlpha() const { return m_alpha; }
  void SetAlpha(int32_t v) { m_alpha = v; }
  int32_t GetFollowProjectLayer() const { return m_follow; }
  void SetFollowProjectLayer(int32_t v) { m_follow = v; }
  double GetRegResoX() const { return m_regResoX; }
  double GetRegResoY() const { return m_regResoY; }
  int32_t GetRegResoUnit() const { return m_regResoUnit; }
  void SetRegReso(double x, double y, int32_t unit) {
    m_regResoX = x;
    m_regResoY = y;
    m_regResoUnit = unit;
  }
  VltWai* GetOwnerSet() const { return m_ownerSet; }
  void SetOwnerSet(VltWai* set) { m_ownerSet = set; }
  const VltTextHeap& GetPool() const { return m_pool; }

  bool IsModified() const override { return VltBase::IsModified(); }

  // ---- stored forms ----
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool ReadBodyV6(CFile& file);
  bool ReadBodyV5(CFile& file);
  bool ReadBodyV1(CFile& file);
  int32_t ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) override;
  bool WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress) override;

 private:
  VltMgr* Project() const;
  bool ReadOlder(CFile& file, int32_t version);
  void ReadFlags(const COXParserElement* element);
  void ReadWai(const COXParserElement* element);

  int32_t m_hide = 0;
  int32_t m_noGdiplus = 0;
  int32_t m_grayed = 0;
  uint32_t m_color = 0x808080;
  BitMaskColors m_bitMask;
  int32_t m_transparent = 0;
  int32_t m_topLevel = 0;
  uint32_t m_transparentEx = 0;
  uint32_t m_colorTP = 0xFFFFFF;
  ScaleDispControl m_scale;
  int32_t m_blend = 0;
  int32_t m_alpha = 128;
  int32_t m_follow = 0;
  double m_regResoX = 0;
  double m_regResoY = 0;
  int32_t m_regResoUnit = 0;
  std::vector<_VltWaiImage> m_images;
  VltWai* m_ownerSet = nullptr;
  VltTextHeap m_pool;
};
