// The GeoPDF writer: header, catalog, optional XMP packet, page tree, one group of objects
// per page (page, resources, image and its length, contents, georeference), the document
// information, the cross-reference table and the trailer, written in that order with the
// offsets taken as they go.
#include "raster/pdf/VltGeoPdfWriter.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <numbers>

#include "foundation/KwBiLevelCodec.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "geometry/projection/PlaneRectProjection.h"
#include "model/base/CoordInfo.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"
#include "platform/KwReplaceFile.h"
#include "raster/kit/KitCodecs.h"
#include "xml/KwXmlWrite.h"

VltGeoPdfPage::VltGeoPdfPage() {
  coord = CoordInfoData{};
  coord.Type = CoordInfoData::kTypePaper;
}

// The bi-level coder writes through a CFile; this one hands its bytes to the writer's
// output so that the coded rows go straight into the file.
class PdfFileSink : public CFile {
 public:
  explicit PdfFileSink(VltGeoPdfWriter& writer) : m_writer(writer) {}
  uint64_t GetPosition() const override { return m_writer.m_position; }
  void Write(const void* buffer, uint32_t count) override {
    m_writer.WriteText(std::string_view(static_cast<const char*>(buffer), count));
  }

 private:
  VltGeoPdfWriter& m_writer;
};

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char16_t* kSection = u"PDFExport";

// The packed DIB with the page's rows, as one block: the caller's own when its rows follow
// the colour table, else a copy of header, table and the separate rows.
const PackedDib* WholeDib(const VltGeoPdfPage& page, PackedDib& scratch) {
  if (page.bits.empty()) return page.dib;
  auto view = ViewDib(page.dib, page.bits);
  if (!view) return nullptr;
  const size_t head = size_t(view->header.biSize) + size_t(view->colorCount) * 4;
  if (page.dib->size() < head) return nullptr;
  scratch.assign(page.dib->begin(), page.dib->begin() + long(head));
  scratch.insert(scratch.end(), page.bits.begin(), page.bits.end());
  return &scratch;
}

// UTF-8 of the text cut at `limit` bytes without splitting a character, then XML-escaped.
std::string XmpText(const KwString& text, size_t limit) {
  std::string utf8 = KwUtf16ToUtf8(text);
  if (utf8.size() > limit) {
    size_t cut = limit;
    while (cut > 0 && (uint8_t(utf8[cut]) & 0xC0) == 0x80) --cut;
    utf8.resize(cut);
  }
  return KwUtf16ToUtf8(XmlEscape(KwUtf8ToUtf16(utf8)));
}

struct DatumNames {
  const char* gcs;
  const char* datum;
  const char* spheroid;
  const char* axis;
  const char* inverseFlattening;
};

DatumNames NamesOf(uint8_t jgd, bool utm) {
  static constexpr DatumNames kTokyo{"GCS_Tokyo", "D_Tokyo", "Bessel_1841", "6377397.155", "299.1528128"};
  static constexpr DatumNames k2000{"GCS_JGD_2000", "D_JGD_2000", "GRS_1980", "6378137.0", "298.257222101"};
  static constexpr DatumNames k2011{"GCS_JGD_2011", "D_JGD_2011", "GRS_1980", "6378137.0", "298.257222101"};
  if (jgd == CoordInfoData::kDatumTokyo) return kTokyo;
  return (jgd == CoordInfoData::kDatumJgd2011 && !utm) ? k2011 : k2000;
}

std::string GeogcsOf(const DatumNames& n) {
  return KwFormatA("GEOGCS[\"%s\",DATUM[\"%s\",SPHEROID[\"%s\",%s,%s]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\","
                   "0.0174532925199433]]",
                   n.gcs, n.datum, n.spheroid, n.axis, n.inverseFlattening);
}

bool IsUtmCoord(const CoordInfoData& d) {
  return d.Type == CoordInfoData::kTypeUtm ||
         (d.Type == CoordInfoData::kTypePlane && d.RectKei == 0 && d.UtmZone != 0);
}

// The four frame corners in degrees, in the descriptor's corner order; false when the frame
// has no place on the earth.
bool DegreeCorners(const CoordInfoData& data, _FPOINT out[4]) {
  CoordInfo c;
  c.SetCoordParam(data);
  if (!c.IsDegree() && !c.ConvertToDegree()) return false;
  return c.GetCorners(out) != 0;
}

std::string WktOf(const CoordInfoData& d) {
  if (d.Type == CoordInfoData::kTypeDegrees) return GeogcsOf(NamesOf(d.JGD, false));
  if (IsUtmCoord(d)) {
    const DatumNames n = NamesOf(d.JGD, true);
    _FPOINT ll[4];
    double lat = 0;
    if (DegreeCorners(d, ll)) {
      double lo = ll[0].y, hi = ll[0].y;
      for (const _FPOINT& p : ll) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
      lat = (lo + hi) / 2;
    }
    return KwFormatA("PROJCS[\"%s_%d%c\",%s,PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
                     "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",%d.0],PARAMETER[\"Scale_Factor\","
                     "0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]",
                     d.JGD == CoordInfoData::kDatumTokyo ? "Tokyo_UTM_Zone" : "JGD_2000_UTM_Zone", d.UtmZone,
                     lat >= 0 ? 'N' : 'S', GeogcsOf(n), 6 * d.UtmZone - 183);
  }
  const DatumNames n = NamesOf(d.JGD, false);
  _FPOINT origin;
  double cm = 0, lat0 = 0;
  if (PlaneZoneOrigin(d.RectKei, &origin)) cm = origin.x * 180 / std::numbers::pi, lat0 = origin.y * 180 / std::numbers::pi;
  const char* name = d.JGD == CoordInfoData::kDatumJgd2011   ? "JGD2011_Japan_Zone"
                     : d.JGD == CoordInfoData::kDatumJgd2000 ? "JGD2000_Japan_Zone"
                                                             : "Japan_Zone";
  return KwFormatA("PROJCS[\"%s_%d\",%s,PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",0.0],"
                   "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",%s],PARAMETER[\"Scale_Factor\","
                   "0.9999],PARAMETER[\"Latitude_Of_Origin\",%s],UNIT[\"Meter\",1.0]]",
                   name, d.RectKei, GeogcsOf(n), KwUtf16ToUtf8(KwFormatDouble(cm, 13)),
                   KwUtf16ToUtf8(KwFormatDouble(lat0, 1)));
}

}  // namespace

VltGeoPdfWriter::VltGeoPdfWriter()
    : m_geospatial(KwGetProfileInt(kSection, u"Geospatial", 1)), m_version(KwGetProfileInt(kSection, u"Version", 16)) {}

void VltGeoPdfWriter::AddImage(const PackedDib* dib, std::span<const uint8_t> bits, double dpi,
                               const CoordInfoData* coord, uint32_t transparent, int32_t jpegQuality,
                               const std::vector<_BPOS>& points) {
  if (!dib || !ViewDib(dib, bits) || !(dpi > 0)) return;
  const BITMAPINFOHEADER h = DibHeader(*dib);
  AddPage(dib, bits, h.biWidth / dpi * 25.4, std::abs(h.biHeight) / dpi * 25.4, coord, transparent, jpegQuality,
          points);
}

void VltGeoPdfWriter::AddPage(const PackedDib* dib, std::span<const uint8_t> bits, double widthMm, double heightMm,
                              const CoordInfoData* coord, uint32_t transparent, int32_t jpegQuality,
                              const std::vector<_BPOS>& points) {
  // A DIB the writer cannot read is no page at all rather than a broken one.
  if (!dib || !ViewDib(dib, bits) || !(widthMm > 0) || !(heightMm > 0)) return;
  if (DibHeader(*dib).biHeight < 0) return;  // rows are read bottom-up
  VltGeoPdfPage page;
  if (coord) page.coord = *coord;
  page.dib = dib;
  page.bits = bits;
  page.widthMm = widthMm;
  page.heightMm = heightMm;
  page.transparent = transparent;
  page.jpegQuality = jpegQuality;
  page.points = points;
  m_pages.push_back(std::move(page));
}

int32_t VltGeoPdfWriter::Write(const KwString& path, KwProgress* progress) {
  if (path.empty() || m_pages.empty()) {
    KwSetLastError(1, u"PDF に書き出すページがありません");
    return 0;
  }
  KwReplaceFile out{KwStringView(path)};
  if (!out.Open()) return 0;
  if (WriteFile(out, progress) != 1) {
    out.Abort();
    return 0;
  }
  return out.Commit() ? 1 : 0;
}

int32_t VltGeoPdfWriter::WriteFile(KwReplaceFile& out, KwProgress* progress) {
  if (m_pages.empty()) return 0;
  m_out = &out;
  m_position = 0;
  m_offsets.clear();
  const int32_t r = WriteDocument(progress);
  m_out = nullptr;
  return out.Failed() ? 0 : r;
}

int32_t VltGeoPdfWriter::BeginObject() {
  m_offsets.push_back(m_position);
  return int32_t(m_offsets.size());
}

void VltGeoPdfWriter::WriteText(std::string_view bytes) {
  if (bytes.empty() || !m_out) return;
  m_out->Write(bytes);
  m_position += bytes.size();
}

// Formats through the program's formatter (C locale, no length cap: a long GPTS line is
// never cut).
template <class... A>
void VltGeoPdfWriter::WriteFormat(std::string_view format, const A&... args) {
  WriteText(KwFormatA(format, args...));
}

void VltGeoPdfWriter::WriteHexText(const KwString& text) {
  if (text.empty()) return;
  std::string hex = "<FEFF";
  for (char16_t u : text) hex += KwFormatA("%02x%02x", unsigned(u >> 8), unsigned(u & 0xFF));
  hex += ">";
  WriteText(hex);
}

int32_t VltGeoPdfWriter::WriteDocument(KwProgress* progress) {
  if (m_title.empty()) m_title = u"VT-VELTRAS PDF";
  if (m_producer.empty()) m_producer = u"vlt";
  const bool rights = !m_rights.empty();
  const int32_t pagesObject = rights ? 3 : 2;

  WriteFormat("%%PDF-%d.%d\r\n", m_version / 10, m_version % 10);
  WriteText("%\xFE\xEF\r\n");

  WriteFormat("%d 0 obj\r\n", BeginObject());
  WriteText("<< /Type /Catalog\r\n");
  if (rights) WriteFormat("/Metadata %d 0 R\r\n", 2);
  WriteFormat("/Pages %d 0 R\r\n", pagesObject);
  WriteText("/ViewerPreferences << /FitWindow true /DisplayDocTitle true >>\r\n");
  if (m_pages.size() > 1) WriteText("/PageMode /UseThumbs\r\n");
  WriteText(">>\r\nendobj\r\n");

  if (rights) {
    std::string packet;
    auto line = [&](std::string_view s) {
      packet += s;
      packet += kCrLf;
    };
    line("<?xpacket begin=\"?\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>");
    line("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Adobe XMP Core 5.0-c060 61.134777, 2010/02/12-17:32:00        \">");
    line("<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">");
    line(" <rdf:Description rdf:about=\"\" xmlns:xmpRights=\"http://ns.adobe.com/xap/1.0/rights/\">");
    line("  <xmpRights:WebStatement/>");
    line("  <xmpRights:Marked>True</xmpRights:Marked>");
    line(" </rdf:Description>");
    line(" <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">");
    line("   <dc:format>application/pdf</dc:format>");
    auto alt = [&](const char* element, const KwString& text) {
      line(KwFormatA("     <%s>", element));
      line("       <rdf:Alt>");
      line("          <rdf:li xml:lang=\"x-default\">" + XmpText(text, 1023) + "</rdf:li>");
      line("       </rdf:Alt>");
      line(KwFormatA("     </%s>", element));
    };
    alt("dc:rights", m_rights);
    alt("dc:title", m_title);
    line(" </rdf:Description>");
    line(" <rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">");
    line("     <pdf:Producer>" + XmpText(m_producer, 1023) + "</pdf:Producer>");
    line(" </rdf:Description>");
    line("</rdf:RDF>");
    line("</x:xmpmeta>");
    line("<?xpacket end=\"w\"?>");
    WriteFormat("%d 0 obj\r\n", BeginObject());
    WriteFormat("<< /Length %d /Subtype/XML/Type/Metadata>>stream\r\n", int64_t(packet.size()));
    WriteText(packet);
    WriteText("\n\r\nendstream\r\nendobj\r\n");
  }

  // The page tree lists page objects that are written later: each page takes five objects,
  // and one or two more for its georeference.
  WriteFormat("%d 0 obj\n", BeginObject());
  WriteText("<< /Type /Pages\r\n/Kids [\r\n");
  std::vector<int32_t> pageObjects;
  int32_t next = pagesObject + 1;
  for (const VltGeoPdfPage& page : m_pages) {
    pageObjects.push_back(next);
    WriteFormat(" %d 0 R\r\n", next);
    next += 5 + (page.IsGeoreferenced() ? (m_geospatial ? 2 : 1) : 0);
  }
  WriteFormat("]\r\n/Count %d\r\n>>\r\nendobj\r\n", int64_t(m_pages.size()));

  for (size_t k = 0; k < m_pages.size(); ++k) {
    if (progress) {
      progress->SetPos(int64_t(k), int64_t(m_pages.size()));
      if (progress->IsCancelled()) return 0;
    }
    if (WriteViewportPage(m_pages[k], pageObjects[k], int32_t(k), pagesObject) != 1) return 0;
  }

  const int32_t info = BeginObject();
  WriteFormat("%d 0 obj\n", info);
  WriteText("<<\r\n/Title ");
  WriteHexText(m_title);
  WriteText("\r\n/Author ");
  WriteHexText(m_author);
  WriteText("\r\n/Creator ");
  WriteHexText(m_creator);
  WriteText("\r\n/Producer ");
  WriteHexText(m_producer);
  WriteText("\r\n");
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const long minutesWest = -local.tm_gmtoff / 60;
  const char sign = minutesWest <= 0 ? '+' : '-';
  const long offset = std::labs(minutesWest);
  for (const char* key : {"/CreationDate", "/ModDate"})
    WriteFormat("%s (D:%04d%02d%02d%02d%02d%02d%c%02d'%02d')\r\n", key, local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign, int64_t(offset / 60),
                int64_t(offset % 60));
  WriteText(">>\r\nendobj\r\n");

  const uint64_t xref = m_position;
  WriteFormat("xref\r\n0 %d\r\n0000000000 65535 f\r\n", int64_t(m_offsets.size() + 1));
  for (uint64_t offset : m_offsets) WriteFormat("%010d 00000 n \n", int64_t(offset));
  WriteFormat("trailer\r\n<<\r\n /Size %d\r\n /Root 1 0 R\r\n /Info %d 0 R\r\n>>\r\nstartxref\r\n%d\r\n%%%%EOF\r\n",
              int64_t(m_offsets.size() + 1), info, int64_t(xref));
  if (progress) progress->SetPos(int64_t(m_pages.size()), int64_t(m_pages.size()));
  return 1;
}

int32_t VltGeoPdfWriter::WriteViewportPage(const VltGeoPdfPage& page, int32_t c, int32_t k, int32_t pagesObject) {
  const double w = page.widthMm * 72 / 25.4, h = page.heightMm * 72 / 25.4;
  const bool geo = page.IsGeoreferenced();
  WriteFormat("%d 0 obj\r\n", BeginObject());
  WriteText("<< /Type /Page\r\n");
  WriteFormat("/Parent %d 0 R\r\n/Resources %d 0 R\r\n", pagesObject, c + 1);
  if (geo && !m_geospatial) WriteFormat("/LGIDict %d 0 R\r\n", c + 5);
  WriteFormat("/MediaBox [ 0 0 %.2f %.2f ]\r\n/Contents %d 0 R\r\n", w, h, c + 4);
  if (geo && m_geospatial)
    WriteFormat("/VP [ <<\r\n/Type /Viewport\r\n/BBox [ 0 %.2f %.2f 0 ]\r\n/Measure %d 0 R\r\n>> ]\r\n", h, w, c + 5);
  WriteText(">>\r\nendobj\r\n");

  const int32_t bitCount = DibHeader(*page.dib).biBitCount;
  WriteFormat("%d 0 obj\r\n", BeginObject());
  WriteFormat("<< /ProcSet [ /PDF /Image%c ]\r\n", bitCount == 1 ? 'B' : bitCount <= 8 ? 'I' : 'C');
  WriteFormat("/XObject << /Im%d %d 0 R >>\n>>\r\nendobj\r\n", k, c + 2);

  if (WriteImage(page, k) != 1) return 0;

  const std::string content = KwFormatA("q\n%.2f 0 0 %.2f 0 0 cm\n/Im%d Do\nQ\n", w, h, k);
  WriteFormat("%d 0 obj\r\n", BeginObject());
  WriteFormat("<< /Length %d >>\r\nstream\r\n", int64_t(content.size()));
  WriteText(content);
  WriteText("\n\r\nendstream\r\nendobj\r\n");

  if (geo) {
    if (m_geospatial) WriteMeasure(page);
    else WriteLgiDict(page);
  }
  return 1;
}

int32_t VltGeoPdfWriter::WriteImage(const VltGeoPdfPage& page, int32_t k) {
  auto view = ViewDib(page.dib, page.bits);
  if (!view) return 0;
  const int32_t bitCount = view->BitCount();
  const int32_t i = BeginObject();
  WriteFormat("%d 0 obj\r\n", i);
  WriteFormat("<< /Type /XObject\r\n/Subtype /Image\r\n/Name /Im%d\r\n/Width %d\r\n/Height %d\r\n", k,
              view->header.biWidth, view->header.biHeight);
  WriteFormat("/BitsPerComponent %d\r\n", bitCount == 1 ? 1 : 8);
  const uint32_t key = page.transparent & 0xFFFFFF;
  const int kr = int(key & 0xFF), kg = int((key >> 8) & 0xFF), kb = int((key >> 16) & 0xFF);
  if (bitCount == 1 && view->colorCount > 0) {
    std::string table;
    for (uint32_t e = 0; e < view->colorCount; ++e) {
      const uint8_t* q = view->colors + 4 * e;
      if (e) table += ' ';
      table += KwFormatA("%02X%02X%02X", q[2], q[1], q[0]);
    }
    WriteFormat("/ColorSpace [ /Indexed /DeviceRGB %d <%s> ]\r\n", int64_t(view->colorCount) - 1, table);
    if (page.HasTransparency()) {
      for (uint32_t e = 0; e < view->colorCount; ++e) {
        const uint8_t* q = view->colors + 4 * e;
        if (q[2] == kr && q[1] == kg && q[0] == kb) {
          WriteFormat("/Mask [ %d %d ]\r\n", int64_t(e), int64_t(e));
          break;
        }
      }
    }
  } else {
    WriteFormat("/ColorSpace /%s\r\n", bitCount == 1 ? "DeviceGray" : "DeviceRGB");
    if (page.HasTransparency()) WriteFormat("/Mask [ %d %d %d %d %d %d ]\r\n", kr, kr, kg, kg, kb, kb);
  }
  const bool jpeg = bitCount == 24 && page.jpegQuality > 0;
  if (bitCount == 1) {
    WriteText("/Filter [ /CCITTFaxDecode ] \r\n");
    WriteFormat("/DecodeParms [ << /K -1 /EndOfLine false  /EncodedByteAlign false /Columns %d /Rows %d "
                "/EndOfBlock true >> ]\r\n",
                view->header.biWidth, view->header.biHeight);
  } else {
    WriteFormat("/Filter [ /%s ]\r\n", jpeg ? "DCTDecode" : "FlateDecode");
  }
  WriteFormat("/Length %d 0 R\r\n>>\r\nstream\r\n", i + 1);
  const int64_t size = bitCount == 1 ? WriteFaxImage(page) : jpeg ? WriteJpegImage(page) : WriteFlateImage(page);
  if (size <= 0) {
    KwSetLastError(1, u"PDF の画像データを符号化できません");
    return 0;
  }
  WriteText("\n\r\nendstream\r\nendobj\r\n");
  WriteFormat("%d 0 obj\r\n%d\r\nendobj\r\n", BeginObject(), size);
  return 1;
}

int64_t VltGeoPdfWriter::WriteFlateImage(const VltGeoPdfPage& page) {
  auto view = ViewDib(page.dib, page.bits);
  if (!view) return 0;
  const int width = view->Width(), height = view->Height();
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return 0;
  std::vector<uint8_t> row(size_t(width) * 3);
  std::array<uint8_t, 4096> block;
  int64_t total = 0;
  z.next_out = block.data();
  z.avail_out = uInt(block.size());
  int status = Z_OK;
  for (int y = 0; y < height && status != Z_STREAM_END; ++y) {
    const uint8_t* p = view->StoredRow(height - 1 - y);
    const int bits = view->BitCount();
    for (int x = 0; x < width; ++x) {
      uint8_t* o = &row[size_t(x) * 3];
      if (bits == 24 || bits == 32) {
        const int step = bits / 8;
        o[0] = p[step * x + 2], o[1] = p[step * x + 1], o[2] = p[step * x];
      } else {
        // Palette depths and every other depth (16-bit among them) through the DIB reader.
        const uint32_t c = view->RowPixel(p, x);
        o[0] = uint8_t(c), o[1] = uint8_t(c >> 8), o[2] = uint8_t(c >> 16);
      }
    }
    z.next_in = row.data();
    z.avail_in = uInt(row.size());
    const int flush = y == height - 1 ? Z_FINISH : Z_NO_FLUSH;
    do {
      status = deflate(&z, flush);
      if (status == Z_STREAM_ERROR) break;
      if (z.avail_out == 0) {
        WriteText(std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
        total += int64_t(block.size());
        z.next_out = block.data();
        z.avail_out = uInt(block.size());
      }
    } while (z.avail_in > 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    if (status == Z_STREAM_ERROR) break;
  }
  const size_t rest = block.size() - z.avail_out;
  if (status == Z_STREAM_END && rest) {
    WriteText(std::string_view(reinterpret_cast<const char*>(block.data()), rest));
    total += int64_t(rest);
  }
  deflateEnd(&z);
  return status == Z_STREAM_END ? total : 0;
}

int64_t VltGeoPdfWriter::WriteJpegImage(const VltGeoPdfPage& page) {
  PackedDib scratch;
  const PackedDib* dib = WholeDib(page, scratch);
  std::vector<uint8_t> block;
  if (!dib || KitJpegEncode(*dib, page.jpegQuality, 0, nullptr, block) != 0 || block.empty()) return 0;
  WriteText(std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
  return int64_t(block.size());
}

int64_t VltGeoPdfWriter::WriteFaxImage(const VltGeoPdfPage& page) {
  PackedDib scratch;
  const PackedDib* dib = WholeDib(page, scratch);
  if (!dib) return 0;
  PdfFileSink sink(*this);
  int32_t result = 0;
  return int64_t(KwBiLevelEncodeDibToFile(dib->data(), dib->size(), &sink, kKwBiLevelBottomUp, &result));
}

void VltGeoPdfWriter::WriteMeasure(const VltGeoPdfPage& page) {
  const int32_t m = BeginObject();
  WriteFormat("%d 0 obj\r\n", m);
  WriteFormat("<<\r\n/Type /Measure\r\n/Subtype /GEO\r\n/Bounds [ 0 1 0 0 1 0 1 1 ]\r\n/GCS %d 0 R\r\n", m + 1);
  WriteText("/PDU [ /M /SQM /DEG ]\r\n");
  const BITMAPINFOHEADER h = DibHeader(*page.dib);
  const double w = h.biWidth, ht = h.biHeight;
  // GPTS are latitudes and longitudes: map points kept in a plane system are turned into
  // degrees first.
  std::vector<_BPOS> p = page.points;
  if (page.coord.Type != CoordInfoData::kTypeDegrees) {
    CoordInfo native;
    native.SetCoordParam(page.coord);
    for (_BPOS& q : p) {
      _FPOINT ll;
      if (q.coordType != CoordInfoData::kTypeDegrees && native.NativeToLonLat(q.ref, ll)) q.ref = ll;
    }
  }
  const size_t n = p.size();
  if (n == 4) {
    WriteFormat("/GPTS [ %.12f %.12f %.12f %.12f %.12f %.12f %.12f %.12f ]\r\n", p[0].ref.y, p[0].ref.x, p[1].ref.y,
                p[1].ref.x, p[2].ref.y, p[2].ref.x, p[3].ref.y, p[3].ref.x);
    WriteFormat("/LPTS [ %.10f %.10f %.10f %.10f %.10f %.10f %.10f %.10f ]\r\n", p[0].pos.x / w, p[0].pos.y / ht,
                p[1].pos.x / w, p[1].pos.y / ht, p[2].pos.x / w, p[2].pos.y / ht, p[3].pos.x / w, p[3].pos.y / ht);
  } else if (n < 4) {
    _FPOINT c[4];
    if (!DegreeCorners(page.coord, c)) std::fill_n(c, 4, _FPOINT{});
    WriteFormat("/GPTS [ %.12f %.12f %.12f %.12f %.12f %.12f %.12f %.12f ]\r\n", c[0].y, c[0].x, c[1].y, c[1].x,
                c[2].y, c[2].x, c[3].y, c[3].x);
    WriteText("/LPTS [ 0 1 0 0 1 0 1 1  ]\r\n");
  } else {
    std::string g = "/GPTS [", l = "/LPTS [";
    for (const _BPOS& q : p) {
      g += KwFormatA(" %.12f %.12f", q.ref.y, q.ref.x);
      l += KwFormatA(" %.10f %.10f", q.pos.x / w, q.pos.y / ht);
    }
    WriteText(g + " ]\r\n");
    WriteText(l + " ]\r\n");
  }
  WriteText(">>\r\nendobj\r\n");

  WriteFormat("%d 0 obj\r\n", BeginObject());
  WriteFormat("<<\r\n/Type /%s\r\n", page.coord.Type == CoordInfoData::kTypeDegrees ? "GEOGCS" : "PROJCS");
  WriteFormat("/WKT (%s)\r\n>>\r\nendobj\r\n", WktOf(page.coord));
}

void VltGeoPdfWriter::WriteLgiDict(const VltGeoPdfPage& page) {
  const double w = page.widthMm * 72 / 25.4, h = page.heightMm * 72 / 25.4;
  const CoordInfoData& d = page.coord;
  const _FPOINT* corners = d.Type == CoordInfoData::kTypeDegrees ? d.DegCorners : d.RectCorners;
  double ctm[6] = {0, 0, 0, 0, 0, 0};
  bool fitted = false;
  if (d.FreeCorners) {
    KwArray<_FPOINT> src, dst;
    for (const _FPOINT& p : {_FPOINT{0, h, 0}, _FPOINT{0, 0, 0}, _FPOINT{w, 0, 0}, _FPOINT{w, h, 0}}) src.Add(p);
    for (int i = 0; i < 4; ++i) dst.Add(corners[i]);
    KwTransform2D t;
    if (t.FitAffine(src, dst, nullptr, 0)) {
      ctm[0] = t.a, ctm[2] = t.b, ctm[4] = t.c, ctm[1] = t.d, ctm[3] = t.e, ctm[5] = t.f;
      fitted = true;
    }
  }
  if (!fitted) {
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
      x0 = std::min(x0, corners[i].x), x1 = std::max(x1, corners[i].x);
      y0 = std::min(y0, corners[i].y), y1 = std::max(y1, corners[i].y);
    }
    ctm[0] = (x1 - x0) / w, ctm[3] = (y1 - y0) / h, ctm[4] = x0, ctm[5] = y0;
  }
  const int32_t object = BeginObject();
  WriteFormat("%d 0 obj\r\n", object);
  WriteText("<<\r\n/Type /LGIDict\r\n/Version (2.1)\r\n");
  WriteFormat("/CTM [(%.12f) (%.12f) (%.12f) (%.12f) (%.12f) (%.12f) ]\r\n", ctm[0], ctm[1], ctm[2], ctm[3], ctm[4],
              ctm[5]);
  for (const bool display : {false, true}) {
    WriteText(display ? "/Display <<\r\n" : "/Projection <<\r\n");
    WriteText(" /Type /Projection\r\n");
    if (d.Type == CoordInfoData::kTypeDegrees) {
      WriteFormat(" /ProjectionType (%s)\r\n /Datum (TOY-A)\r\n", display ? "GEOGRAPHIC" : "GEODETIC");
    } else if (IsUtmCoord(d)) {
      WriteFormat(" /ProjectionType (UT)\r\n /Datum (TOY-A)\r\n /Units (M)\r\n /Zone (%d)\r\n", d.UtmZone);
    } else {
      _FPOINT origin;
      double lat0 = 0, cm = 0;
      if (PlaneZoneOrigin(d.RectKei, &origin))
        lat0 = origin.y * 180 / std::numbers::pi, cm = origin.x * 180 / std::numbers::pi;
      WriteFormat(" /ProjectionType (TC)\r\n /Datum (TOY-A)\r\n /Units (M)\r\n /OriginLatitude (%.9f)\r\n"
                  " /CentralMeridian (%.9f)\r\n /FalseNorthing (%.9f)\r\n /FalseEasting (%.9f)\r\n"
                  " /ScaleFactor (%.9f)\r\n",
                  lat0, cm, 0.0, 0.0, 0.9999);
    }
    WriteText(" >>\r\n");
  }
  WriteText(">>\r\nendobj\r\n");
}
