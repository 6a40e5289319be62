#pragma once
// A background picture of a project: a georeferenced picture the painter draws in one of
// four picture groups. Its kind decides what it shows (an image, a metafile, the palette
// window of rendering parameters, a nested project, a table, a reference to parameters or
// a table held elsewhere, a scale bar, a compass, or a print template's view). Owned
// content (kinds 1, 2, 3, 101, 102) is named, saved and marked together with the picture.
//
// Content loading (VltPictureContent.cpp), the reduced-copy cache (PictureSubImage.cpp),
// the binary bodies (VltPictureBody.cpp, VltPictureBodyOld.cpp) and the XML element
// (VltPictureXml.cpp) are kept apart from the object itself (VltPicture.cpp).
#include <cstdint>
#include <map>
#include <memory>
#include <span>

#include "graphics/KwDib.h"
#include "model/base/CoordInfo.h"
#include "model/layer/SmallStyleRecord.h"
#include "model/project/VltProjectItems.h"
#include "platform/KwRecords.h"

class Runtime;
class RenderParams;
class VltDb;
class VltImage;
class VltMetafile;
class VltMgr;

enum PictureKind : int32_t {
  kPictureNone = 0,
  kPictureImage = 1,
  kPictureMetafile = 2,
  kPicturePalette = 3,
  kPictureScaleBar = 11,
  kPictureCompass = 12,
  kPicturePaletteSlave = 13,
  kPictureProject = 101,
  kPictureDb = 102,
  kPictureDb2 = 103,
  kPictureView = 201,
};

// The type names of the XML form; the reader compares without case and knows
// "PaletteSlave" (kind 13); anything else reads as kind 0.
KwString PictureKindName(int32_t kind);
int32_t PictureKindFromName(KwStringView name);

class VltPicture : public VltPictureItem, public CoordInfo {
 public:
  // Content flags.
  static constexpr int32_t kFreeOld = 1, kPointerOnly = 2, kProjectFrame = 4, kMakeSlave = 0x1000;
  static constexpr int32_t kHeaderSize = 1268;
  static constexpr int32_t kHeaderSizeV6 = 1140, kHeaderSizeV5 = 740, kHeaderSizeV4 = 96;

  VltPicture();
  ~VltPicture() override;
  static std::unique_ptr<VltBase> CreateObject();
  static VltPicture* FromId(uint32_t id);

  // ---- content (each returns the previous content, null when it was freed) ----
  std::unique_ptr<VltBase> SetImage(VltImage* image, int32_t flags);
  std::unique_ptr<VltBase> SetMetafile(VltMetafile* metafile, int32_t flags);
  // With kMakeSlave the parameters stay with their project (not owned).
  std::unique_ptr<VltBase> SetRenderParams(RenderParams* params, int32_t flags);
  std::unique_ptr<VltBase> SetProject(VltMgr* project, int32_t flags);
  std::unique_ptr<VltBase> SetDb(VltDb* db, int32_t flags);
  std::unique_ptr<VltBase> SetKindOnly(int32_t kind, int32_t flags);
  void FreeContent();
  void FreeCachedImage() override;
  VltBase* GetContent() const { return m_content.get(); }
  static bool IsOwnedKind(int32_t kind) {
    return kind == kPictureImage || kind == kPictureMetafile || kind == kPicturePalette || kind == kPictureProject ||
           kind == kPictureDb;
  }

  // ---- loading and saving content ----
  bool LoadFileAs(const KwString& path, int32_t* error, KwProgress* progress, int32_t flags);
  int32_t LoadContent() override;
  VltImage* LoadImage();
  VltMetafile* GetMetafile();
  VltMgr* GetProject();
  VltDb* GetDb();
  RenderParams* GetPalette();
  RenderParams* GetSlaveRenderParams();
  VltDb* FindLinkedDb();
  const BITMAPINFOHEADER* GetImageInfoHeader();
  bool IsCacheMode() const override { return m_memFixMode == 1; }
  bool HasImage() const override { return m_kind == kPictureImage && m_content != nullptr; }

  // ---- reduced copies (sub-images) ----
  const PackedDib* GetSubImage(double scale);
  const PackedDib* FindSubImage(int32_t factor);
  // Keeps the bitmap (flag 1 also writes it to the disk cache). Returns the kept bitmap,
  // or null when the memory budget refused it: the bitmap is then handed back in `dib`.
  const PackedDib* StoreSubImage(int32_t factor, PackedDib& dib, int32_t flags);
  // A reduced copy the budget refused, held until the next one replaces it.
  const PackedDib* GetUnkeptSubImage() const { return m_unkept.empty() ? nullptr : &m_unkept; }
  size_t SubImageCount() const { return m_subImages.size(); }

  // ---- coordinate data ----
  CoordInfoData& GetCoordData(CoordInfoData& out) const { return out = Data(); }
  bool SetCoordData(const CoordInfoData& data) {
    Data() = data;
    return true;
  }
  bool SetCoordType(int32_t type);

  // ---- accessors ----
  int32_t GetKind() const { return m_kind; }
  int32_t GetLevel() const { return m_level; }
  void SetLevel(int32_t level) { m_level = level; }
  int32_t GetTransparent() const { return m_transparent; }
  void SetTransparent(int32_t flag) { m_transparent = flag; }
  COLORREF GetTpColor() const { return m_tpColor; }
  void SetTpColor(COLORREF colour) { m_tpColor = colour; }
  bool IsAlphaEnabled() const { return m_alphaFlag != 0; }
  int32_t GetAlpha() const { return m_alpha; }
  void SetAlpha(int32_t flag, int32_t alpha) {
    m_alphaFlag = flag;
    m_alpha = alpha;
  }
  uint8_t GetBitMask() const { return m_style.Byte0; }
  void SetBitMask(uint8_t mask) { m_style.Byte0 = mask; }
  int32_t GetClearBackground() const { return m_clearBackground; }
  COLORREF GetImageColor() const { return ImageColor; }
  void SetClearBackground(int32_t flag) { m_clearBackground = flag; }
  void SetSuspendRotation(int32_t flag) { m_suspendRotation = flag; }
  int32_t GetSuspendRotationStored() const { return m_suspendRotation; }
  int32_t IsRotationSuspended() const;
  double GetRotation() const { return m_rotation; }
  void SetRotation(double radians) { m_rotation = radians; }
  void SetMemFixMode(int32_t mode) { m_memFixMode = mode; }
  int32_t GetMemFixMode() const { return m_memFixMode; }
  int32_t GetDrawOrder() const { return m_drawOrder; }
  void SetDrawOrder(int32_t order);
  void SetScaleDispControl(const ScaleDispControl& control) override;
  bool IsCmykImage() const { return m_cmyk != 0; }
  const KwString& GetTableReference() const { return m_tableRef; }
  void SetTableReference(KwStringView text) { m_tableRef = KwString(text); }
  const KwString& GetPaletteReference() const { return m_paletteRef; }
  void SetPaletteReference(KwStringView text) { m_paletteRef = KwString(text); }
  uint32_t GetPaletteId() const { return m_paletteId; }

  // ---- overrides of the base object ----
  void SetOwner(const VltBase* owner) override;
  KwString GetPathName() override;
  void SetPathName(KwStringView path) override;
  KwString GetRawPathName() const override;
  void SetName(const char16_t* name) override;
  bool IsNoFile() const override;
  void SetNoFile(int32_t flag) override;
  bool IsModified() const override;
  void SetModified(int32_t flag) override;
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool LoadFile(const KwString& path, int32_t* error, KwProgress* progress) override {
    return LoadFileAs(path, error, progress, kFreeOld);
  }
  bool SaveFile(const KwString& path, int32_t* error, KwProgress* progress) override;
  void XmlBeginChild(const COXParserElement* element, VltBaseParser* parser) override;
  int32_t ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) override;
  void XmlEndObject(VltBaseParser* parser) override;
  bool WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress) override;

  bool ReadBodyFrom(CFile& file, int32_t* error, KwProgress* progress, const KwString& base);
  bool ReadBodyInfo(CFile& file);
  bool ReadBodyV6(CFile& file, int32_t* error, KwProgress* progress);
  bool ReadBodyV5(CFile& file, int32_t* error, KwProgress* progress);
  bool ReadBodyV4(CFile& file, int32_t* error, KwProgress* progress);

  // ---- table picture settings, project frame, view fields (public records) ----
  LOGFONTW Font;
  int32_t SizeFix = 0;
  COLORREF TextColor = 0;
  int32_t Frame = 0;
  COLORREF FrameColor = 0;
  float FrameWidth = 0.5f;
  int32_t Line = 0;
  COLORREF LineColor = 0;
  float LineWidth = 0.25f;
  int32_t Fill = 0;
  uint32_t FillColor = 0x80ffffff;
  int32_t FieldName = 0;
  int32_t SelectedRec = 0;
  _ROTRECT ProjectFrame;
  KwString ViewProjectName;
  int32_t ViewValue = 0;
  int32_t ViewMode = 0;
  _ROTRECT ViewFrame;
  double ViewScale = 0;
  int32_t HeaderByte62 = 3;
  int32_t NoGdiPlus = 0;
  int32_t TransparentEx = 0;
  COLORREF ImageColor = 0x808080;
  // What a slave legend adds: bit 0 item counts, bit 1 entries without items kept, bit 2
  // areas, bit 3 a total row.
  int32_t PaletteSlaveOptions = 3;

 private:
  friend class VltPictureBodyIo;
  friend class VltPictureXmlIo;
  friend class VltPictureSubImages;
  bool ReadBodyCurrent(CFile& file, int32_t* error, KwProgress* progress, const KwString& base, bool infoOnly);
  bool ReadContentBody(CFile& file, int32_t kind, int32_t* error, KwProgress* progress);
  void FreeSubImages();
  // Installs `content` as owned content of `kind` (pointer only with kPointerOnly).
  std::unique_ptr<VltBase> Replace(VltBase* content, int32_t flags);

  BITMAPINFOHEADER m_imageHeader{};
  uint32_t m_paletteId = 0;
  KwString m_paletteRef;
  KwString m_tableRef;
  int32_t m_kind = 0;
  int32_t m_level = 0;
  int32_t m_transparent = 0;
  int32_t m_suspendRotation = 0;
  double m_rotation = 0;
  int32_t m_memFixMode = 0;
  COLORREF m_tpColor = 0xffffff;
  SmallStyleRecord m_style;
  int32_t m_alphaFlag = 0;
  int32_t m_alpha = 128;
  int32_t m_clearBackground = 0;
  std::unique_ptr<VltBase> m_content;
  std::map<int32_t, PackedDib> m_subImages;
  PackedDib m_unkept;
  int32_t m_cmyk = 0;
  int32_t m_drawOrder = 0;
};

// Keeps every n-th pixel of every n-th row of a packed DIB (1, 4, 8, 16, 24 and 32 bits
// per pixel); empty for n <= 1, another depth, or a DIB that does not hold its rows.
PackedDib DibReduce(const PackedDib& dib, int32_t n);

// The disk cache of reduced pictures: the folder ("CacheFolder" of "VltPicture", else the
// program's cache folder, then "piccache/") and a file's base name and extension.
KwString GetPictureCacheFolder();
void PictureCacheBaseName(const KwString& path, KwString& base, KwString& extension);

// The process-wide settings and byte total of the sub-images (read at the first
// construction of a picture).
struct PictureSubImageState {
  int32_t cacheMode = -999;  // "SubImageCache"
  int32_t cacheDays = -999;  // "SubImageCacheDay"
  int64_t budget = -999;     // "SubImageCacheMB" in bytes
  int64_t total = 0;
};
PictureSubImageState& PictureSubImages();

// Registers the picture and metafile classes with the project's hand-off.
void PictureStartup(Runtime& runtime);
