#pragma once
// What the program takes from a PDF file without interpreting its object structure: the
// page's place on the earth from the geospatial dictionaries (GPTS/LPTS, viewport box,
// WKT), and the document texts from the information dictionary and the XMP packet. The
// file is held in memory once and searched byte by byte; when the raw bytes hold no
// georeference, the flate streams are inflated and their text is searched instead.
#include <cstdint>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/KwTypes.h"
#include "geometry/fit/KwTransform2D.h"
#include "platform/KwString.h"

// Results of the georeference read.
enum : int32_t {
  kPdfGeoNone = 0,
  kPdfGeoFound = 1,
  kPdfGeoLambert = 2,     // with standard parallels 1 and 2 and the central meridian
  kPdfGeoTransverse = 3,  // with the central meridian
};
// Flags of PdfReadMetadata.
enum : int32_t { kPdfReadGeo = 1, kPdfReadInfo = 2, kPdfReadXmp = 4 };

struct VltPdfInfo {
  std::vector<double> params;
  std::vector<_BPOS> points;
  int32_t kind = kPdfGeoNone;
  int32_t system = 0;  // 1..19 plane rectangular system, 101..160 UTM zone + 100
  _FPOINT corners[4];  // longitude, latitude
  KwString xmpModifyDate, xmpCreateDate, xmpMetadataDate, xmpCreatorTool, xmpProducer, xmpCompany, xmpTitle, xmpRights;
  KwString title, author, creator, producer, creationDate, modDate;
  KwString xmp;

  const KwString& GetTitle() const { return xmpTitle.empty() ? title : xmpTitle; }
  const KwString& GetCreator() const { return xmpCreatorTool.empty() ? creator : xmpCreatorTool; }
  const KwString& GetProducer() const { return xmpProducer.empty() ? producer : xmpProducer; }
  const KwString& GetCompany() const { return xmpCompany; }
  const KwString& GetRights() const { return xmpRights; }
};

// Reads the whole file when it is below "PDFImport"/"PdfConvMaxMB" MiB (default 256);
// false when it cannot be opened or is too large.
bool PdfLoadFileBytes(const KwString& path, std::vector<uint8_t>& bytes);

bool PdfReadGeoreferenceFile(const KwString& path, _FPOINT corners[4], int32_t& system);
int32_t PdfReadGeoreferenceFileEx(const KwString& path, _FPOINT corners[4], int32_t& system,
                                  std::vector<_BPOS>* points, std::vector<double>* params);
// The georeference in a byte range; kPdfGeoLambert and kPdfGeoTransverse only with a
// parameter list. Corners in the order of the page frame (bottom-left, top-left, top-right,
// bottom-right); control points: image point in unit-square values, map point lon/lat.
int32_t PdfReadGeoreference(std::span<const uint8_t> bytes, _FPOINT corners[4], int32_t& system,
                            std::vector<_BPOS>* points, std::vector<double>* params);
// The datum (CoordInfoData's numbering) that the coordinate-system text names: Tokyo,
// JGD2011, else JGD2000 (also for WGS 84 and ITRF, which it equals at map scale); -1 when
// the file holds no coordinate-system text.
int32_t PdfReadDatumFile(const KwString& path);
int32_t PdfDatumFromWkt(std::span<const uint8_t> bytes);
// The flags of the parts found (kPdfRead*).
int32_t PdfReadMetadata(VltPdfInfo& info, const KwString& path, int32_t flags);
int32_t PdfReadMetadataBytes(VltPdfInfo& info, std::span<const uint8_t> bytes, int32_t flags);

// ---- the pieces, for tests ----
bool PdfZoneFromWkt(std::span<const uint8_t> bytes, int32_t& system);
// Pairs after `key` up to the first "]": (y, x) when yFirst, else (x, y). Their number.
int32_t PdfReadNumberPairs(std::span<const uint8_t> bytes, std::string_view key, std::vector<_FPOINT>& points,
                           bool yFirst);
// The four numbers of the box after a "/Viewport"; false when fewer were read.
bool PdfReadBBox(std::span<const uint8_t> bytes, double box[4]);
// Slots: 0 south-west, 1 north-west, 2 north-east, 3 south-east. False (lists untouched)
// when a slot stays empty.
bool PdfOrderCorners(std::vector<_FPOINT>& gpts, std::vector<_FPOINT>& lpts);
bool PdfReadWktParameter(std::span<const uint8_t> bytes, std::string_view name, double& value);
// Every "/Filter/FlateDecode/" stream inflated, CR LF after each; at most `limit` bytes.
std::string PdfInflateAllStreams(std::span<const uint8_t> bytes, size_t limit);
// The text of one stream, at most `maxText` bytes (a small stream may inflate to much).
std::string PdfInflateStream(std::span<const uint8_t> data, size_t maxText = SIZE_MAX);
// The value of `key` searched from `from`; `end` receives the offset after the value.
bool PdfFindStringValue(std::span<const uint8_t> bytes, size_t from, std::string_view key, KwString& value,
                        size_t& end);
KwString PdfDecodeLiteralString(std::string_view bytes);
KwString PdfDecodeHexString(std::string_view hex);
// Parses the packet and fills the XMP texts; false when it is no XML.
bool PdfParseXmp(VltPdfInfo& info, const KwString& packet);
