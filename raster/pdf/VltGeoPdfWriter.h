#pragma once
// Writes raster pages into a PDF file that carries each page's georeference, object by
// object: the geospatial viewport/measure form with a WKT coordinate system (default) or
// the older "/LGIDict" form, chosen by the "PDFExport"/"Geospatial" setting. Pages whose
// descriptor has no map position are written as plain image pages. Image data goes in as
// CCITT group 4 (1 bit), JPEG (24 bit with a quality) or flate (everything else, as RGB).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geometry/fit/KwTransform2D.h"
#include "graphics/KwDib.h"
#include "model/base/CoordInfoData.h"
#include "platform/KwString.h"

class CFile;
class KwProgress;
class KwReplaceFile;

// One page: the image (borrowed), its size on paper and its georeference.
struct VltGeoPdfPage {
  CoordInfoData coord;
  const PackedDib* dib = nullptr;
  std::span<const uint8_t> bits;  // empty: the rows that follow the DIB's colour table
  double widthMm = 0;
  double heightMm = 0;
  uint32_t transparent = 0;  // 0x1xBBGGRR (bit 28 set) when a key colour is in use
  int32_t jpegQuality = 0;
  std::vector<_BPOS> points;

  VltGeoPdfPage();
  bool IsGeoreferenced() const { return coord.Type != CoordInfoData::kTypeUnset && coord.Type != CoordInfoData::kTypePaper; }
  bool HasTransparency() const { return transparent > 0x0FFFFFFFu; }
};

class VltGeoPdfWriter {
 public:
  // Bit 28 of a page's transparent colour: the key colour is in use.
  static constexpr uint32_t kTransparentOn = 0x10000000u;

  VltGeoPdfWriter();  // reads "PDFExport"/"Geospatial" (1) and "PDFExport"/"Version" (16)

  void SetAuthor(KwStringView text) { m_author = KwString(text); }
  void SetCreator(KwStringView text) { m_creator = KwString(text); }
  void SetTitle(KwStringView text) { m_title = KwString(text); }
  void SetProducer(KwStringView text) { m_producer = KwString(text); }
  void SetRights(KwStringView text) { m_rights = KwString(text); }
  void SetGeospatial(int32_t flag) { m_geospatial = flag; }
  void SetVersion(int32_t version) { m_version = version; }

  // Adds the DIB as a page of biWidth / dpi by biHeight / dpi inches. Ignored for a null
  // DIB or a size that is not above 0. `coord` null: a paper page. `points` are control
  // points with a non-zero kind (image point in pixels, map point in the descriptor's system
  // or degrees).
  void AddImage(const PackedDib* dib, std::span<const uint8_t> bits, double dpi, const CoordInfoData* coord,
                uint32_t transparent, int32_t jpegQuality, const std::vector<_BPOS>& points);
  void AddPage(const PackedDib* dib, std::span<const uint8_t> bits, double widthMm, double heightMm,
               const CoordInfoData* coord, uint32_t transparent, int32_t jpegQuality, const std::vector<_BPOS>& points);
  size_t PageCount() const { return m_pages.size(); }

  // Writes the file: 1 on success, 0 on failure. The target is replaced only by a complete
  // file; on any failure (no path, no pages, a page that cannot be encoded, a cancel, a
  // failed write or rename) it stays as it was. The progress object steps once per page.
  int32_t Write(const KwString& path, KwProgress* progress = nullptr);
  // Writes the whole document into an open replacement file (which the caller commits);
  // 1 on success, 0 without pages or on failure.
  int32_t WriteFile(KwReplaceFile& out, KwProgress* progress);

 private:
  int32_t m_geospatial = 1;
  std::vector<VltGeoPdfPage> m_pages;
  KwString m_author, m_creator, m_title, m_producer, m_rights;
  int32_t m_version = 16;
  KwReplaceFile* m_out = nullptr;
  uint64_t m_position = 0;
  std::vector<uint64_t> m_offsets;

  int32_t WriteDocument(KwProgress* progress);
  int32_t WriteViewportPage(const VltGeoPdfPage& page, int32_t pageObject, int32_t index, int32_t pagesObject);
  int32_t WriteImage(const VltGeoPdfPage& page, int32_t index);
  void WriteMeasure(const VltGeoPdfPage& page);
  void WriteLgiDict(const VltGeoPdfPage& page);
  int32_t BeginObject();
  void WriteText(std::string_view bytes);
  template <class... A>
  void WriteFormat(std::string_view format, const A&... args);
  void WriteHexText(const KwString& text);
  int64_t WriteFlateImage(const VltGeoPdfPage& page);
  int64_t WriteJpegImage(const VltGeoPdfPage& page);
  int64_t WriteFaxImage(const VltGeoPdfPage& page);

  friend class PdfFileSink;
};
