#pragma once
// The TIFF file object on libtiff. Reading: Open lists the pages and takes the file's
// georeference, ReadPage decodes a page into a VltImage (every common sample layout,
// strips or tiles, a band at a time), ReadRegion decodes a reduced rectangle of a large
// page (choosing a reduced page of the file when one fits). Writing: Create, WritePage
// once (page 0) or once per page, Close. The large tiled export with reduced levels
// (CreateLarge, WriteRows, WriteFixupLevels) keeps its pixels in a temporary plane file
// and writes the TIFF to a sibling that replaces the target only when it is complete.
//
// libtiff's errors go to one process-wide collector (TiffMessageLog); its warnings are
// dropped. An object is used by one thread at a time.
#include <tiffio.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/KwDib.h"
#include "model/base/CoordInfo.h"
#include "model/base/VltBase.h"
#include "platform/KwRecords.h"

class GeoTiffInfo;
class KwProgress;
class KwReplaceFile;
class VltImage;

// "SystemEnvMgr"/"LibTIFF": nonzero sends TIFF files through VltWTiff, 0 through the
// image kit's road.
int UseLibTiffSetting();

// The collector of libtiff's error texts, by libtiff client handle.
void TiffErrorCollector(thandle_t handle, const char* module, const char* format, va_list args);
KwString TiffMessageLog();
void TiffMessageLogClear();
// Sets the collector as libtiff's error handler and drops warnings; done on every open.
void TiffInstallMessageHandlers();

// Reads page `page` of the file into `image` (georef optional); sets the image's BigTIFF
// flag. 0 when the file cannot be opened or the page not read.
int ReadTiffFile(const KwString& path, VltImage* image, GeoTiffInfo* georef, int page, KwProgress* progress);
// Decoding through an outside helper library: no such library exists here, so 12-bit JPEG
// pages that libtiff cannot decode are refused with a collector text. Always 0.
int ReadTiffPageByHelperDll(const std::string& path, VltImage* image, int page);

class VltWTiff : public VltBase, public CoordInfo {
 public:
  // WritePage options.
  enum : int {
    kWriteUserDefinedPlane = 1,
    kWriteNoGeoKeys = 0x1000,
    kWriteNoExtraSamples = 0x10000000,
    kWriteNoReadGeoRef = 0x20000000,
  };
  struct Page {
    uint32_t width = 0, height = 0, tileWidth = 0, tileLength = 0;
  };

  VltWTiff();
  ~VltWTiff() override;
  VltWTiff(const VltWTiff&) = delete;
  VltWTiff& operator=(const VltWTiff&) = delete;

  // ---- reading ----
  // The number of pages, 0 on failure (the object then has no file).
  int Open(const KwString& path);
  int IsBigTiff() const { return m_bigTiff; }
  int IsCmyk() const { return (m_compression & 0x200) != 0 ? 1 : 0; }
  int IsTiled() const;
  // Page 0's 40-byte header; 1 when a file was opened.
  int GetInfoHeader(BITMAPINFOHEADER& out) const;
  // Page `page` (from 1; below 1 the current directory) into `image`. 1, or 0 on failure
  // or cancel (the image stays the caller's).
  int ReadPage(VltImage* image, int page, GeoTiffInfo* georef, KwProgress* progress);
  // The rectangle (page 0's pixels, right and bottom exclusive) at the reduction `scale`
  // (0 < scale <= 1) as a packed DIB (empty on failure). Afterwards rect's right and bottom
  // are one smaller.
  PackedDib ReadRegion(RECT& rect, double scale);
  // The worker on the current directory: exactly width x height pixels.
  PackedDib ReadRegionDib(TIFF* tif, const RECT& rect, int width, int height);

  // ---- writing ----
  // Flags bit 2 (4): BigTIFF. 1, or 0 when libtiff cannot create the file.
  int Create(const KwString& path, int flags);
  // 1, 0 without file or image, -1 when libtiff refuses a row.
  int WritePage(VltImage* image, int page, int pageCount, int options);
  // Flushes and closes; 1, or 0 without a file. A large export is committed here when its
  // levels were all written.
  int Close();
  void SetMessage(const KwString& text);

  void SetSoftwareSwitch(int on) { m_software = on; }
  void SetSampleFormat(uint16_t format) { m_sampleFormat = format; }
  uint16_t GetSampleFormat() const { return m_sampleFormat; }
  void SetNoDataText(const KwString& text) { m_noData = text; }
  const KwString& GetNoDataText() const { return m_noData; }
  const std::vector<Page>& GetPages() const { return m_pages; }
  int GetResolution() const { return m_resolution; }
  int GetCompression() const { return m_compression; }
  const GeoTiffInfo* GetGeoTiffInfo() const { return m_geoInfo.get(); }
  TIFF* GetHandle() const { return m_tif; }

  // ---- large export ----
  // Opens the export of a w x h image of b bits. Flags: 2 transparency off, 4 BigTIFF,
  // bits 4-11 the level count (0 automatic). 1, 0 when the file cannot be created, -1 when
  // the temporary plane file cannot be made.
  int CreateLarge(const KwString& path, const CoordInfoData& descriptor, int w, int h, int b, int colors,
                  const RGBQUAD* table, int compression, int flags);
  // Merges a packed DIB into the plane of `level`, its lower-left pixel at column x and at
  // row y from the level's bottom. 1, or 0 (nothing merged).
  int WriteRows(PackedDib& dib, int x, int y, int level);
  // Writes every level as a tiled directory. 1, -1 cancelled (no target file then), 0
  // without an export or when libtiff failed.
  int WriteFixupLevels(const std::map<int, int>* compression, const std::map<int, KwString>* names,
                       KwProgress* progress);
  // The export's state that tests look at.
  uint8_t GetFillByte() const { return m_fill; }
  int GetTransparency() const { return m_transparent; }
  uint32_t GetColorCount() const { return m_info.biClrUsed; }
  const RGBQUAD* GetColorTable() const { return m_colors.data(); }
  bool IsTransparentIndex(int i) const { return m_transparentIndex[uint8_t(i)] != 0; }
  // Level count of the automatic pyramid of a w x h export.
  static int AutomaticLevelCount(int w, int h);
  // Whether an export of w x h pixels of b bits with the flags is written as BigTIFF.
  static bool NeedsBigTiff(int w, int h, int b, int flags) {
    return (flags & 4) || uint64_t(w) * uint64_t(h) * uint64_t(b) / 8 > 0x80000000ull;
  }

 private:
  struct PageLayout;
  struct LargeExport;
  bool ReadLayout(TIFF* tif, PageLayout& l, bool forRegion);
  void FinishPageMeta(VltImage* image, TIFF* tif, const PageLayout& l, GeoTiffInfo* georef);
  void CloseHandle();
  // Closes the export's file: the target is replaced when every level was written, else
  // the partial file is removed. True when the target was replaced.
  bool CloseLarge();

  KwString m_path;
  BITMAPINFOHEADER m_info{};
  std::array<RGBQUAD, 256> m_colors{};
  int m_resolution = 72;
  int m_compression = 0;
  std::vector<Page> m_pages;
  TIFF* m_tif = nullptr;
  std::unique_ptr<GeoTiffInfo> m_geoInfo;
  int m_software = 1;
  uint16_t m_sampleFormat = 0;
  KwString m_noData;
  uint16_t m_bitsPerSample = 1, m_samplesPerPixel = 1, m_photometric = 1, m_tiffCompression = 1, m_planar = 1;
  uint16_t m_extraSample = 0;
  int m_bigTiff = 0;
  // Large export.
  std::unique_ptr<LargeExport> m_large;
  int m_transparent = 1;
  uint8_t m_fill = 255;
  std::array<uint8_t, 256> m_transparentIndex{};
};
