#pragma once
// The raster image of the map model: one packed DIB (PackedDib: 40-byte header, colour
// table, bottom-up rows) with its georeference, control points, transparency key,
// resolution and the options that decide how it is stored and saved.
//
// How the rest of the program uses it:
// - The CoordInfo base is the georeference: the frame's four corners (bottom-left,
//   top-left, top-right, bottom-right) in map coordinates. Whoever changes the frame calls
//   ResetGeoCache (or Normalize with resetGeo set). PixelToWorld and WorldToPixel convert
//   between pixels (x right, y down from the top-left corner) and map positions.
// - Pixels have one owner. SetDib takes a DIB and hands the previous one back, DetachDib
//   hands the DIB over, CreateEx makes a fresh one. Code that makes a new picture from an
//   image starts from Dup(0) (everything but the pixels) and sets its own DIB.
// - The image's binary body (WriteBody / ReadBody) is its form in ".nai" files, project
//   and layer files, the clipboard and copies; ReadBody also reads the older body forms.
// - Image file loading, saving and the XML element are added by the image-file code; the
//   pixel operations (conversions, crops, warps, rectification) are free functions and
//   members built on the accessors here.
// - Every image is in the process-wide image registry under its id (FromId, IsLive).
// Images are used on the thread that owns them; only the registry is shared.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "geometry/fit/KwTransform2D.h"
#include "geometry/fit/QuadWarp.h"
#include "graphics/KwDib.h"
#include "graphics/KwDibDraw.h"
#include "graphics/KwDibFile.h"
#include "graphics/style/VSymbol.h"
#include "model/base/CoordInfo.h"
#include "model/base/VltBase.h"
#include "platform/gfx/Bitmap.h"

class CFile;
class KwProgress;
class VltLayer;

class VltImage : public VltBase, public CoordInfo {
 public:
  static constexpr uint32_t kSchema = 0xFFFF;

  // How the pixels are stored in the body (Compress); the names are those of the XML form.
  enum : int32_t {
    kCompressLz77 = 0,    // "LZ77": chosen by size and depth (zlib, or group 4 for 1 bit)
    kCompressJpeg = 1,    // "JPEG"
    kCompressNone = 2,    // "NONE"
    kCompressG4 = 5,      // "CCITTG4"
    kCompressZlib = 6,    // "ZLIB"
    kCompressJpegXr = 7,  // JPEG XR (no name)
    kCompressZppk = 9,    // "ZPPK": group 4 for 1 bit, zlib otherwise, whatever the size
  };
  // Flags of CreateEx.
  enum : uint32_t { kCreateFill = 1, kCreateKeepTable = 2 };
  // Bit 0 of the cache flags: the extent cache holds the frame's extent.
  static constexpr uint32_t kExtentCached = 1;
  static constexpr size_t kExtraBlockSize = 160;

  VltImage();
  ~VltImage() override;

  static const KwRuntimeClass& ClassVltImage();
  static std::unique_ptr<KwObject> CreateObject();
  // A new image; null only when memory is short.
  static VltImage* New();
  // True when the pointer is a live image of the registry.
  static bool IsLive(const VltImage* image);
  // The image under the id, or null.
  static VltImage* FromId(uint32_t id);
  // The descriptor new images copy when its type is 1, 2 or 3 (start-up: "ImageCoordInit").
  static void SetDefaultCoordInfo(const CoordInfoData& data);

  // ---- VltBase overrides ----
  const KwRuntimeClass& GetRuntimeClass() const override;
  void SetId(uint32_t id) override;
  uint32_t GetId() const override { return VltBase::GetId(); }
  // The body (".nai" and embedded): written in the current form; read in every form.
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  // The <VltImage> element (raster/files): name, memo, path, bitmap description, storage
  // settings and georeference; the pixels go to a picture file in the document's side
  // folder named by <NewFilePath>, loaded again when the element is read. The element is
  // read whole: given to ReadXmlElement, or when it ends with the image as its target.
  void XmlBeginChild(const COXParserElement* element, VltBaseParser* parser) override;
  int32_t ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) override;
  void XmlEndObject(VltBaseParser* parser) override;
  bool WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress) override;

  // ---- image files (raster/files) ----
  // LoadFileEx with options 0; the error is the loader's error word.
  bool LoadFile(const KwString& path, int32_t* error, KwProgress* progress) override;
  // Loads the file its extension names: the error word's low 12 bits an error code, bits
  // 0x1000 frame, 0x2000 datum, 0x4000 coordinate system, 0x8000 scale established.
  // Options kLoadNoExif (4): no EXIF record, no orientation turn. True with pixels.
  bool LoadFileEx(const KwString& path, uint32_t* error, int32_t options, KwProgress* progress);
  // Header-only reading by extension (raster/files/VltImageFileInfo.cpp): the 40-byte
  // header into InfoHeader and the header out, the georeference into the descriptor, the
  // pixels untouched (kinds without a header reader are loaded whole). 1 when read, 0 when
  // the file could not be opened or read. The flags word gets 0x1000 (placed), 0x2000
  // (datum known), 0x4000 (system known) and 0x8000 (scale known) OR-ed in.
  int32_t ReadFileInfo(const KwString& path, BITMAPINFOHEADER* header);
  int32_t ReadFileInfoEx(const KwString& path, BITMAPINFOHEADER* header, uint32_t* flags);
  // The members and header of an image body at the file's position without its pixels.
  static int32_t ReadNaiHeaderInfo(VltImage& image, CFile& file, BITMAPINFOHEADER* header);
  // Writes the image in the format of the extension through a sibling that replaces the
  // target only when complete.
  bool SaveFile(const KwString& path, int32_t* error, KwProgress* progress) override;
  // The BMP file (file header and the DIB as it is) at the file's position.
  bool WriteBmpFile(CFile& file, int32_t* error, KwProgress* progress);

  // ---- older body forms (read only; ReadBody hands bodies on to them) ----
  // A body of the second-newest form at the file's position: index 0 or 1 the image, 2 + n
  // its further image n. 1 when pixels were read, else 0 with the error code.
  static int32_t ReadBodyV6(VltImage& image, CFile& file, int32_t index, int32_t* error, KwProgress* progress);
  // Bodies in the 496-byte container (version byte above 4), then the oldest form.
  static int32_t ReadBodyV2(VltImage& image, CFile& file, int32_t* error, KwProgress* progress);
  static int32_t ReadBodyV2At(VltImage& image, CFile& file, int32_t index, int32_t* error, KwProgress* progress);
  static int32_t ReadBodyV1(VltImage& image, CFile& file, int32_t* error, KwProgress* progress);
  // The members and header of an older body without its pixels; 1 or 0.
  static int32_t ReadV6HeaderInfo(VltImage& image, CFile& file, BITMAPINFOHEADER& header);
  static int32_t ReadV2V1HeaderInfo(VltImage& image, CFile& file, BITMAPINFOHEADER& header);
  // Takes the members an older header holds (form 6, 2 or 1) from its bytes.
  static void TakeOlderHeader(VltImage& image, const uint8_t* h, int32_t form);

  // ---- pixels ----
  // The DIB, or null when the image has no pixels.
  const PackedDib* GetDib() const { return m_dib.empty() ? nullptr : &m_dib; }
  PackedDib* GetDib() { return m_dib.empty() ? nullptr : &m_dib; }
  bool HasDib() const { return !m_dib.empty(); }
  // Installs the DIB (a malformed one counts as none) and returns the previous one; takes
  // the resolution from its pixels per metre when they are set, then normalises (1, 1).
  PackedDib SetDib(PackedDib dib);
  PackedDib DetachDib() { return SetDib({}); }
  // Exchanges the DIB without normalising (a temporary image given a borrowed DIB).
  PackedDib SwapDibPointer(PackedDib dib);
  // CreateEx with the same size, depth and table, flags kCreateFill when `fill`, colour -1.
  bool Create(int32_t width, int32_t height, int32_t bits, int32_t colors, const RGBQUAD* palette, bool fill);
  // A new DIB of the size and depth with a table of 1 << bits entries (bits <= 8) or
  // `colors` entries (at most 256), eight rows of slack behind the last row; `palette`
  // gives the first min(colors, table) entries. Without kCreateFill every pixel byte is
  // 0xFF; with it `colour` (0x00BBGGRR, -1 white) decides. False (old DIB kept) when the
  // size cannot be had.
  bool CreateEx(uint32_t width, uint32_t height, uint32_t bits, int32_t colors, const RGBQUAD* palette,
                uint32_t flags, int32_t colour);
  // Full colour tables for palette depths; with mode 2 or more 32-bit pixels become
  // 24-bit; with any mode above 0 16-bit and bit-field DIBs become 24-bit. Then the
  // derived state is brought up to date (resetGeo: ResetGeoCache too).
  void Normalize(int32_t resetGeo, uint32_t mode);
  bool ResetGeoCache();
  // The DIB's header, else the header-only InfoHeader; false (zeros) when neither.
  bool GetInfoHeader(BITMAPINFOHEADER& out) const;
  const BITMAPINFOHEADER& InfoHeader() const { return m_infoHeader; }
  void SetInfoHeader(const BITMAPINFOHEADER& header) { m_infoHeader = header; }

  int32_t GetWidth() const;
  int32_t GetHeight() const;
  int32_t GetBitCount() const;
  uint32_t GetColorsUsed() const;
  const uint8_t* GetPalette() const;
  uint8_t* GetBits();
  const uint8_t* GetBits() const;
  uint32_t GetStride() const;
  uint64_t GetDibSize() const;

  // ---- options ----
  void SetResolution(int32_t dpi);
  int32_t GetResolution() const { return m_resolution; }
  bool IsTransparent() const { return m_transparent != 0; }
  uint32_t GetTransparentColor() const { return m_transparentColor; }
  void SetTransparentColor(uint32_t colour) {
    m_transparentColor = colour;
    m_transparent = 1;
  }
  void SetTransparent(int32_t flag) { m_transparent = flag; }
  bool IsCmyk() const { return m_cmyk != 0; }
  void SetCmyk(int32_t flag) { m_cmyk = flag; }
  void SetSampleFormat(int32_t format) { m_sampleFormat = format; }
  // 0 below 32 bits (and kept 0 from then on).
  int32_t GetSampleFormat();
  const KwString& GetNoDataText() const { return m_noDataText; }
  void SetNoDataText(const char16_t* text) { m_noDataText = text ? text : u""; }
  double GetRotation() const { return m_rotation; }
  void SetRotation(double radians) { m_rotation = radians; }
  int32_t GetGeoRefKind() const { return m_geoRefKind; }
  void SetGeoRefKind(int32_t kind) { m_geoRefKind = kind; }
  int32_t GetBigTiffFlag() const { return m_bigTiff; }
  void SetBigTiffFlag(int32_t flag) { m_bigTiff = flag; }
  int32_t GetTiffCompress() const { return m_tiffCompress; }
  void SetTiffCompress(int32_t code) { m_tiffCompress = code; }
  int32_t GetCompress() const { return m_compress; }
  void SetCompress(int32_t code) { m_compress = code; }
  int32_t GetJpegQ() const { return m_jpegQ; }
  void SetJpegQ(int32_t quality) { m_jpegQ = quality; }
  int32_t GetJpegMode() const { return m_jpegMode; }
  void SetJpegMode(int32_t mode) { m_jpegMode = mode; }
  int32_t GetCompressRatio() const { return m_compressRatio; }
  void SetCompressRatio(int32_t ratio) { m_compressRatio = ratio; }
  uint8_t GetHeaderFlag() const { return m_headerFlag; }
  void SetHeaderFlag(uint8_t flag) { m_headerFlag = flag; }
  const std::array<uint8_t, kExtraBlockSize>& GetExtraBlock() const { return m_extraBlock; }
  std::array<uint8_t, kExtraBlockSize>& ExtraBlock() { return m_extraBlock; }

  // ---- mask and second DIB ----
  // One bit per pixel (1 = used), rows top first of ((width + 15) >> 4) * 2 bytes, most
  // significant bit first; empty when the image has none.
  const std::vector<uint8_t>& GetMask() const { return m_mask; }
  void SetMask(std::vector<uint8_t> mask) { m_mask = std::move(mask); }
  static uint32_t MaskStride(int32_t width) { return uint32_t((width + 15) >> 4) * 2; }
  const PackedDib& GetSubDib() const { return m_subDib; }
  void SetSubDib(PackedDib dib) { m_subDib = std::move(dib); }

  // ---- pixel and map positions ----
  // x and y of `map` from the pixel position; false without a size.
  bool PixelToWorld(const _FPOINT& pixel, _FPOINT& map);
  bool PixelToWorldInt(const _LPOINT& pixel, _FPOINT& map) { return PixelToWorld(_FPOINT::FromLPoint(pixel), map); }
  bool WorldToPixel(const _FPOINT& map, _FPOINT& pixel);
  // The pixel holding the map position (floor after a 1e-12 nudge); true inside the image.
  bool WorldToPixelIndexZ(const _FPOINT& map, _LPOINT& pixel);
  bool WorldToPixelIndex(const _FPOINT& map, int32_t& x, int32_t& y);

  // ---- control points (entries 0 to 3 are the corners: bottom-left, top-left,
  // top-right, bottom-right) ----
  int32_t GetCtrlPointCount() const { return m_ctrlCount; }
  int32_t GetCtrlPointCapacity() const { return int32_t(m_ctrlPoints.size()); }
  bool GrowCtrlPoints(int32_t n);
  // Entry i; a negative index appends a zeroed point of weight 1. Null past the end (and
  // when the list cannot grow).
  _BPOS* GetCtrlPoint(int32_t i);
  bool SetCtrlPoint(int32_t i, const _BPOS& point);
  // Appends an enabled copy; false when the list cannot grow.
  bool AddCtrlPoint(const _BPOS& point);
  bool RemoveCtrlPoint(int32_t i);
  int32_t CountEnabledCtrlPoints() const;
  void ClearCornerPoints();
  // Replaces the list by `points` (at least 4 entries are kept); false when memory is short.
  bool SetCtrlPoints(const std::vector<_BPOS>& points);
  const std::vector<_BPOS>& CtrlPoints() const { return m_ctrlPoints; }

  // ---- georeference files beside the image (GeoRefSidecar.h) ----
  // ReadWorldFile with the path, or with the image's own path when it is null.
  static bool ApplyWorldFile(VltImage* image, const char16_t* path, int32_t epsg);
  // The world file of the image's frame and size.
  static bool WriteWorldFile(VltImage* image, const KwString& path);

  // ---- copies, device bitmaps and the clipboard ----
  // A deep copy through the body; withPixels 0 leaves pixels and mask out. The source is
  // not changed. Null when no copy could be made (each failed attempt is logged).
  std::unique_ptr<VltImage> Dup(int32_t withPixels) const;
  // The copy step of Dup through one file (positioned where the body may be written).
  std::unique_ptr<VltImage> DupThrough(int32_t withPixels, CFile& file) const;
  // The bitmap's pixels at `bits` per pixel (0: 24); palette depths take the given table,
  // else the system table of the depth. False (DIB kept) when the bitmap is null.
  bool SetFromBitmap(const gfx::Bitmap& bitmap, const KwPalette* palette, int32_t bits);
  // A device bitmap of the pixels; null bitmap without DIB.
  gfx::Bitmap CreateBitmap() const;
  // A logical palette of the colour table; null without DIB or table.
  std::unique_ptr<KwPalette> CreatePalette() const;
  // Puts the chosen forms on the clipboard (flags 1 the image without pixels, 2 the DIB,
  // 4 a device bitmap and palette, 8 the whole image) through the installed clipboard sink.
  bool CopyToClipboard(int32_t flags);
  bool IsAllWhite() const;
  // A 24-bit copy (palette expansion, alpha over white, or a copy); null for other depths.
  static std::unique_ptr<VltImage> ToRgbImage(const VltImage* image);

  // ---- colour reduction and depth conversion (the source pixels stay untouched but for
  // the reducers' in-place normalising of 16- and 32-bit sources). Each gives a new image
  // or null; err (optional) is 0, 90 when no pixel block could be had, 9 when cancelled,
  // or a kit error code; null with err 0 means the source's depth does not apply. ----
  // 24-bit to an 8-bit table of min(colours, 256) entries; 0 or less: the fixed palette.
  std::unique_ptr<VltImage> ReduceColors(int32_t colours, int32_t* err, KwProgress* progress);
  // 24-bit to a 4-bit image of at most min(colours, 16) colours.
  std::unique_ptr<VltImage> ReduceColors4(int32_t colours, int32_t* err, KwProgress* progress);
  // 8-bit to a 4-bit image of at most min(colours, 16) colours.
  std::unique_ptr<VltImage> ReducePaletteTo4(int32_t colours, int32_t* err, KwProgress* progress) const;
  std::unique_ptr<VltImage> ReduceColorsFixed(int32_t* err, KwProgress* progress);
  // The kit's adaptive reduction (colours 2 to 256; diffuse: error diffusion) and fixed
  // palettes (type 4 or 8; diffuse, else ordered dithering) of a 24-bit image.
  std::unique_ptr<VltImage> KitReduceColors(int32_t colours, bool diffuse, int32_t* err, KwProgress* progress) const;
  std::unique_ptr<VltImage> KitFixedPalette(int32_t type, bool diffuse, int32_t* err, KwProgress* progress) const;
  // Expansions of palette images (cancelling gives null with err 0).
  std::unique_ptr<VltImage> Convert4To8(int32_t* err, KwProgress* progress) const;
  std::unique_ptr<VltImage> Convert1To8(int32_t* err, KwProgress* progress) const;
  std::unique_ptr<VltImage> Convert1To4(int32_t* err, KwProgress* progress) const;
  std::unique_ptr<VltImage> Convert8To24(int32_t* err, KwProgress* progress) const;
  std::unique_ptr<VltImage> Convert4To24(int32_t* err, KwProgress* progress) const;
  std::unique_ptr<VltImage> Convert2To24(int32_t* err, KwProgress* progress) const;
  std::unique_ptr<VltImage> Convert1To24(int32_t* err, KwProgress* progress) const;
  // Grey images: level (11 B + 59 G + 30 R) / 100.
  std::unique_ptr<VltImage> ToGray8(int32_t* err, KwProgress* progress) const;
  std::unique_ptr<VltImage> ToGray4(int32_t* err, KwProgress* progress) const;
  // 1-bit black and white: method 0 threshold, 1 ordered dither (8 x 8 Bayer), 2 error
  // diffusion (Jarvis-Judice-Ninke); white where the grey level exceeds `level`.
  std::unique_ptr<VltImage> ToMonochrome(int32_t method, int32_t level, int32_t* err, KwProgress* progress) const;
  // A 1-bit image whose entry 0 is the darker gets its entries swapped and bits inverted.
  void NormalizeMonoPalette();
  // 32 bits, alpha 0 where the colour is the key (0x00BBGGRR; others mark nothing).
  std::unique_ptr<VltImage> ToAlphaImage(int32_t key, int32_t alpha, int32_t* err) const;
  std::unique_ptr<VltImage> ToAlphaImageOpaque(int32_t key) const;
  // 32 bits composed over white into 24 bits.
  std::unique_ptr<VltImage> FlattenAlpha(int32_t* err) const;
  // Any image as 24 bits (a full copy when it is 24-bit).
  std::unique_ptr<VltImage> ToRgb24() const;
  // A CMYK image's pixels (bytes Y, M, C, K) as 24-bit RGB, Cmyk cleared.
  std::unique_ptr<VltImage> ToRgbFromCmyk(int32_t* err) const;

  // ---- warping and resizing ----
  // A w x h image (plus margins left, top, right, bottom when given) whose pixels are the
  // nearest source pixels of the quadrilateral (source pixel positions: top-left,
  // top-right, bottom-right, bottom-left); outside the source the background colour.
  // Null for empty sizes, err 90 out of memory, 9 cancelled (err kept on success).
  std::unique_ptr<VltImage> WarpQuad(int32_t w, int32_t h, const _FPOINT corners[4], int32_t* err,
                                     KwProgress* progress) const;
  std::unique_ptr<VltImage> WarpQuadEx(int32_t w, int32_t h, const _FPOINT corners[4], const int32_t* margins,
                                       int32_t* err, KwProgress* progress) const;
  // The image at w x h: method 1 the kit's area resampling (8 and 24 bits), else nearest
  // pixels; the frame stays the source's.
  static std::unique_ptr<VltImage> Resize(const VltImage* image, int32_t w, int32_t h, int32_t method,
                                          KwProgress* progress);
  // Replaces the destination's pixels (same depth) by this image at its size; 1 or 0.
  int32_t ResampleInto(VltImage& destination, int32_t method, KwProgress* progress) const;

  // ---- single pixels, rectangles, crops, quarter turns and block copies ----
  // Raw values: 1, 4, 8 bits the bit, nibble or index; 16 bits b0 << 8 | b1; 24 bits
  // b0 << 16 | b1 << 8 | b2 (0x00BBGGRR); 32 bits read b0 | b1 << 8 | b2 << 16 | b3 << 24
  // but written with b0 from bits 31-24 down to b3 from bits 7-0.
  // 1 and the value; 0 outside, without pixels or for a depth without a form.
  int32_t GetPixelValue(int32_t x, int32_t y, uint32_t& value) const;
  // 1; 0 outside; -1 without pixels or for a depth without a form. Not marked modified.
  int32_t SetPixelValue(int32_t x, int32_t y, uint32_t value);
  // Flags of GetPixelValues: palette pixels as colours, big-endian byte order.
  enum : uint32_t { kValuesAsColours = 1, kValuesBigEndian = 2 };
  // The values of the inclusive rectangle, rows from the top; false (vector untouched)
  // for a bad rectangle or no pixels.
  bool GetPixelValues(int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::vector<uint32_t>& values,
                      uint32_t flags) const;
  bool GetAllPixelValues(std::vector<uint32_t>& values, uint32_t flags) const;
  // A new image of the inclusive rectangle (at least 2 x 2; parts outside are white) with
  // the frame cut to it; null otherwise.
  std::unique_ptr<VltImage> Crop(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;

  // ---- thinning and tracing of two-colour images (model/topology/RasterThin.h, RasterTrace.h) ----
  // Thins the dark lines to one pixel with a ring of `ringRows` rows; 1 when done (the image
  // is then modified), 0 for other images, out of memory or a cancel.
  int32_t Thin(int32_t ringRows, KwProgress* progress);
  // A new layer of the traced dark pixels (TraceRasterToLayer); toMap nonzero converts it
  // to map coordinates through GeoreferenceLayer. Null when refused or cancelled.
  std::unique_ptr<VltLayer> TraceToLayer(int32_t mode, double b, double c, double d, int32_t e, double f, double g,
                                         int32_t toMap, KwProgress* progress);
  // Moves a layer traced from this image from pixel to map coordinates.
  void GeoreferenceLayer(VltLayer& layer);
  // Types: 0 quarter turn clockwise, 1 counter-clockwise, 2 half turn, 3 upside down,
  // 4 mirrored left to right. Null for other types, err 90 out of memory, 9 cancelled.
  std::unique_ptr<VltImage> Rotate(int32_t type, int32_t* err, KwProgress* progress) const;
  // Block-copy key (bit 31 set: skip source pixels of the colour in bits 23-0) and flag
  // (copy 32-bit source pixels of alpha 0 too).
  static constexpr uint32_t kBltUseKey = 0x80000000u;
  enum : uint32_t { kBltCopyClearAlpha = 1 };
  // Copies w x h pixels from (sx, sy) of the source to (dx, dy), clipped to both images.
  // 1 copied (the image is marked modified); 0 incompatible depths or no pixels.
  int32_t BltFromDib(int32_t dx, int32_t dy, int32_t w, int32_t h, const gfx::DibView& source, int32_t sx,
                     int32_t sy, uint32_t key, uint32_t flags);
  int32_t BltFromImage(int32_t dx, int32_t dy, int32_t w, int32_t h, const VltImage* source, int32_t sx, int32_t sy,
                       uint32_t key, uint32_t flags);
  // Key below 0x1000000 active (palette keys compare the destination's table); 32-bit
  // pixels of alpha 0 always skipped.
  int32_t BltFromImageKeyed(int32_t dx, int32_t dy, int32_t w, int32_t h, const VltImage* source, int32_t sx,
                            int32_t sy, uint32_t key);
  // Only the pixels the source's mask marks; 1-bit pixels keep their shade.
  int32_t BltFromImageMasked(int32_t dx, int32_t dy, int32_t w, int32_t h, const VltImage* source, int32_t sx,
                             int32_t sy);
  // Keeps the darker of both per colour byte.
  int32_t BltFromImageDarken(int32_t dx, int32_t dy, int32_t w, int32_t h, const VltImage* source, int32_t sx,
                             int32_t sy);
  // Draws the source rectangle stretched into the destination rectangle (both inclusive);
  // key below 0x1000000 transparent, -2 through the mask, else opaque. 0 without pixels.
  int32_t DrawToDC(gfx::DC* dc, int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1, int32_t sx0, int32_t sy0,
                   int32_t sx1, int32_t sy1, int32_t key) const;

 private:
  friend class VltImageBodyIo;

  void InitMembers();
  void ReadImageElement(const COXParserElement* element, VltBaseParser* parser);
  // The body writer behind WriteBody and Dup: `withPixels` false writes no pixels and no
  // mask, `storage` >= 0 stores the pixels in that code whatever Compress says. The image
  // is not changed (its modified flag included).
  bool WriteBodyAs(CFile& file, int32_t* error, KwProgress* progress, bool withPixels, int32_t storage) const;
  // The DIB converted by Normalize's steps 1 to 4.
  void NormalizePixels(uint32_t mode);

  BITMAPINFOHEADER m_infoHeader{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PackedDib m_dib;
  PackedDib m_subDib;
  double m_rotation = 0;
  uint32_t m_transparentColor = 0xC0C0C0;
  int32_t m_transparent = 0;
  int32_t m_bigTiff = 0;
  int32_t m_resolution = 72;
  int32_t m_tiffCompress = 0;
  int32_t m_geoRefKind = 1;
  int32_t m_sampleFormat = 0;
  KwString m_noDataText;
  uint8_t m_headerFlag = 0;
  int32_t m_compressRatio = 20;
  int32_t m_cmyk = 0;
  int32_t m_ctrlCount = 4;
  std::vector<_BPOS> m_ctrlPoints;
  std::array<uint8_t, kExtraBlockSize> m_extraBlock{};
  int32_t m_jpegQ = 92;
  int32_t m_jpegMode = 0;
  int32_t m_compress = kCompressLz77;
  std::vector<uint8_t> m_mask;
  std::unique_ptr<QuadWarp> m_quadMap;
  const COXParserElement* m_lastXmlElement = nullptr;  // the element last read (read once)
  _FRECT m_extentCache;
  uint32_t m_cacheFlags = 0;
};

// ---- packed DIBs ----------------------------------------------------------------------

// True when the block is a DIB the image code can hold: biSize 40, a known depth (1, 2,
// 4, 8, 16, 24, 32, 48, 64), no compression but bit fields for 16 and 32 bits, positive
// size, and every byte the header announces present (a table of 1 << bits entries when
// biClrUsed is 0 at palette depths counts as present only when the block holds it).
bool DibIsValid(const PackedDib& dib);
// Writes the 40 header bytes of a DIB (which holds at least 40 bytes).
void DibSetHeader(PackedDib& dib, const BITMAPINFOHEADER& header);
// Writes the bytes the DIB's header announces (PackedDibSize); nothing for an empty DIB.
// Returns the bytes written. (DibRead, DibGetSize and DibDuplicate: graphics/KwDibFile.h.)
uint64_t DibWrite(CFile& file, const PackedDib& dib);
// True when every pixel is white (the bits of `bits`, or the DIB's own when empty).
bool DibIsAllWhite(const PackedDib& dib, std::span<const uint8_t> bits = {});
// The kind of image file by its first bytes (1 packed body "BMR", 2 PNG, 3 TIFF or JPEG,
// 9 an image body, 0 other); the file's position is left as it was.
int32_t DetectImageFileType(CFile& file);
// True when a block copy from `source` into `dest` is possible: both 40-byte headers;
// 1-, 4-, 8- and 16-bit destinations need the same depth, 24- and 32-bit ones take 8, 24
// or 32 bits.
bool DibBltCompatible(const BITMAPINFOHEADER& dest, const BITMAPINFOHEADER& source);
// Luma (117 B + 601 G + 306 R) >> 10 of the first colour-table entry minus the second's.
int32_t ColorLumaDiff(const RGBQUAD& a, const RGBQUAD& b);
// A 32-bit DIB of a 24- or 32-bit one: alpha 0 where R | G << 8 | B << 16 is the key,
// else `alpha`; empty for other depths or when memory is short.
PackedDib DibToAlpha32(const PackedDib& dib, int32_t key, int32_t alpha);
// A 32-bit image of a 1-, 4-, 8-, 24- or 32-bit one (opaque); null for other depths.
std::unique_ptr<VltImage> ConvertTo32Bit(const VltImage* image);
// An image at another image's depth: either the image itself (same depth: `made` is empty
// and the caller keeps owning only its own image) or a new image the result owns.
struct VltImageAtDepth {
  VltImage* image = nullptr;        // the result to use: the source or made.get()
  std::unique_ptr<VltImage> made;   // the new image, when one was made
  explicit operator bool() const { return image != nullptr; }
  bool IsSource() const { return image && !made; }
};
VltImageAtDepth ConvertToDepthOf(VltImage* image, const VltImage* target);
// The two images in one: type 0 the second above the first, 3 the first above the second,
// 1 the second left of the first, 2 the first left of the second; a nonzero overlap
// merges the shared band keeping the darker values. Null on failure.
std::unique_ptr<VltImage> JoinImages(const VltImage* first, const VltImage* second, int32_t type, int32_t overlap);
// The red-cyan (least-squares) anaglyph of two 24-bit images of one size; the red side is
// shifted by |shift| columns (the left image for shift >= 0, else the right one).
std::unique_ptr<VltImage> MakeAnaglyph(const VltImage* left, const VltImage* right, int32_t shift);
// A 24-bit DIB of any DIB (the argument is consumed): unchanged when empty or 24-bit.
PackedDib DibTo24BitViaImage(PackedDib dib);
// Draws the bitmap with the key colour left out: a COLORREF key (below 0x1000000) is
// passed as a colour key, a larger value with its low 24 bits only.
int DrawDibKeyed(gfx::DC& dc, const BitmapPtr& bitmap, int x, int y, int width, int height, uint32_t key);
