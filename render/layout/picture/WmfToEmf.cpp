// Windows metafiles become enhanced metafiles when a metafile picture is loaded, so that
// the painter plays one form only. The records are read here, every size checked against
// the bytes left, and rebuilt with libuemf's record writers; the picture's frame is the
// first window rectangle (else the extent of the coordinates drawn), at 4 pixels a
// millimetre on the reference device.
#include <uemf.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/KwCodePage.h"
#include "foundation/KwLog.h"
#include "render/layout/picture/VltMetafile.h"

namespace {

enum : uint16_t {
  kEof = 0x0000,
  kSaveDc = 0x001E,
  kCreatePalette = 0x00F7,
  kSetBkMode = 0x0102,
  kSetMapMode = 0x0103,
  kSetRop2 = 0x0104,
  kSetPolyFillMode = 0x0106,
  kRestoreDc = 0x0127,
  kSelectObject = 0x012D,
  kSetTextAlign = 0x012E,
  kDibCreatePatternBrush = 0x0142,
  kDeleteObject = 0x01F0,
  kCreatePatternBrush = 0x01F9,
  kSetBkColor = 0x0201,
  kSetTextColor = 0x0209,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kSetViewportOrg = 0x020D,
  kSetViewportExt = 0x020E,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kCreatePenIndirect = 0x02FA,
  kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kExcludeClipRect = 0x0415,
  kIntersectClipRect = 0x0416,
  kEllipse = 0x0418,
  kRectangle = 0x041B,
  kTextOut = 0x0521,
  kPolyPolygon = 0x0538,
  kRoundRect = 0x061C,
  kCreateRegion = 0x06FF,
  kDibBitBlt = 0x0940,
  kExtTextOut = 0x0A32,
  kDibStretchBlt = 0x0B41,
  kStretchDib = 0x0F43,
};

class Params {
 public:
  Params(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Has(size_t bytes) const { return m_pos <= m_size && bytes <= m_size - m_pos; }
  int16_t I16() { return int16_t(U16()); }
  uint16_t U16() {
    if (!Has(2)) return (m_ok = false), 0;
    const uint16_t v = uint16_t(m_data[m_pos] | m_data[m_pos + 1] << 8);
    m_pos += 2;
    return v;
  }
  uint32_t U32() {
    const uint32_t lo = U16();
    return lo | uint32_t(U16()) << 16;
  }
  const uint8_t* Take(size_t bytes) {
    if (!Has(bytes)) return (m_ok = false), nullptr;
    const uint8_t* p = m_data + m_pos;
    m_pos += bytes;
    return p;
  }
  size_t Left() const { return m_size - std::min(m_pos, m_size); }
  bool ok() const { return m_ok; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
  bool m_ok = true;
};

U_COLORREF Colour(uint32_t c) { return colorref3_set(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

// The size of a packed DIB's header and colour table, and of its rows; false when the
// header is not one we draw or the bytes do not hold it.
bool DibLayout(const uint8_t* p, size_t size, size_t& headerBytes, size_t& bitsBytes) {
  if (size < 40) return false;
  auto u32 = [&](size_t at) { return uint32_t(p[at] | p[at + 1] << 8 | p[at + 2] << 16 | uint32_t(p[at + 3]) << 24); };
  if (u32(0) != 40) return false;
  const int32_t width = int32_t(u32(4)), height = int32_t(u32(8));
  const uint32_t bits = uint32_t(p[14] | p[15] << 8), compression = u32(16);
  uint32_t colours = u32(32);
  if (width <= 0 || height == 0 || height == INT_MIN || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return false;
  if (compression != 0 && compression != 3) return false;
  if (colours == 0 && bits <= 8) colours = 1u << bits;
  if (colours > 256) return false;
  headerBytes = 40 + size_t(colours) * 4 + (compression == 3 ? 12 : 0);
  const uint64_t stride = ((uint64_t(bits) * uint64_t(width) + 31) / 32) * 4;
  const uint64_t rows = stride * uint64_t(std::abs(int64_t(height)));
  if (headerBytes > size || rows > size - headerBytes) return false;
  bitsBytes = size_t(rows);
  return true;
}

class Translator {
 public:
  Translator() { htable_create(128, 128, &m_handles); }
  ~Translator() { htable_free(&m_handles); }
  Translator(const Translator&) = delete;
  Translator& operator=(const Translator&) = delete;

  int skipped = 0;

  bool Run(std::span<const uint8_t> wmf, std::vector<uint8_t>& out) {
    if (wmf.size() < 18) return false;
    Params header(wmf.data(), 18);
    const uint16_t type = header.U16(), headerWords = header.U16();
    if ((type != 1 && type != 2) || headerWords != 9) return false;
    size_t pos = 18;
    bool ended = false;
    while (pos + 6 <= wmf.size()) {
      Params head(wmf.data() + pos, 6);
      const uint64_t bytes = uint64_t(head.U32()) * 2;
      const uint16_t function = head.U16();
      if (bytes < 6 || bytes > wmf.size() - pos) return false;
      if (function == kEof) {
        ended = true;
        break;
      }
      Params p(wmf.data() + pos + 6, size_t(bytes) - 6);
      if (!Record(function, p) || !p.ok()) ++skipped;
      pos += size_t(bytes);
    }
    if (!ended && pos != wmf.size()) return false;
    Finish(out);
    return true;
  }

 private:
  void Add(char* record) {
    if (!record) {
      ++skipped;
      return;
    }
    uint32_t size;
    std::memcpy(&size, record + 4, 4);
    m_body.insert(m_body.end(), record, record + size);
    ++m_records;
    std::free(record);
  }
  void AddRaw(uint32_t type, std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> r(8 + 4 * words.size());
    const uint32_t size = uint32_t(r.size());
    std::memcpy(r.data(), &type, 4);
    std::memcpy(r.data() + 4, &size, 4);
    size_t at = 8;
    for (uint32_t w : words) std::memcpy(r.data() + at, &w, 4), at += 4;
    m_body.insert(m_body.end(), r.begin(), r.end());
    ++m_records;
  }

  void See(int32_t x, int32_t y) {
    m_box.left = std::min(m_box.left, x), m_box.right = std::max(m_box.right, x);
    m_box.top = std::min(m_box.top, y), m_box.bottom = std::max(m_box.bottom, y);
    m_seen = true;
  }
  U_POINTL Point(int16_t x, int16_t y) {
    See(x, y);
    return point32_set(x, y);
  }
  U_RECTL Rect(Params& p) {
    const int16_t bottom = p.I16(), right = p.I16(), top = p.I16(), left = p.I16();
    See(left, top), See(right, bottom);
    return rectl_set(point32_set(left, top), point32_set(right, bottom));
  }
  static U_RECTL NoBounds() { return rectl_set(point32_set(0, 0), point32_set(-1, -1)); }

  // A slot of the object table; every record that makes an object takes one, also the
  // kinds that are not translated (a null brush stands in), so later indices still match.
  void Placeholder() {
    uint32_t ih = 0;
    Add(createbrushindirect_set(&ih, m_handles, logbrush_set(U_BS_NULL, colorref3_set(0, 0, 0), 0)));
    Mark(ih);
  }
  void Mark(uint32_t ih) {
    if (ih >= m_live.size()) m_live.resize(ih + 1, false);
    m_live[ih] = true;
    m_maxHandle = std::max(m_maxHandle, ih);
  }
  bool Live(uint32_t ih) const { return ih < m_live.size() && m_live[ih]; }

  std::vector<U_POINT16> Points(Params& p, size_t n) {
    std::vector<U_POINT16> pts(n);
    for (U_POINT16& q : pts) {
      q.x = p.I16(), q.y = p.I16();
      See(q.x, q.y);
    }
    return pts;
  }

  bool Text(U_POINTL at, const uint8_t* bytes, size_t length, uint32_t options, U_RECTL clip) {
    std::string narrow(reinterpret_cast<const char*>(bytes), length);
    KwString wide;
    KwMultiByteToString(wide, narrow.c_str());
    if (wide.empty()) return true;
    std::vector<uint32_t> dx(wide.size(), 0);
    std::u16string copy = wide;
    char* t = emrtext_set(at, uint32_t(copy.size()), 2, copy.data(), options, clip, dx.data());
    if (!t) return false;
    Add(U_EMREXTTEXTOUTW_set(NoBounds(), U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(t)));
    std::free(t);
    return true;
  }

  bool Blit(Params& p, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
            uint32_t rop, uint32_t usage) {
    const size_t size = p.Left();
    const uint8_t* dib = p.Take(size);
    size_t headerBytes = 0, bitsBytes = 0;
    if (!dib || !DibLayout(dib, size, headerBytes, bitsBytes)) return false;
    See(dx, dy), See(dx + dw, dy + dh);
    Add(U_EMRSTRETCHDIBITS_set(NoBounds(), point32_set(dx, dy), point32_set(dw, dh), point32_set(sx, sy),
                               point32_set(sw, sh), usage, rop,
                               reinterpret_cast<U_BITMAPINFO*>(const_cast<uint8_t*>(dib)), uint32_t(bitsBytes),
                               reinterpret_cast<char*>(const_cast<uint8_t*>(dib + headerBytes))));
    return true;
  }

  bool Record(uint16_t function, Params& p) {
    switch (function) {
      case kSaveDc: return Add(U_EMRSAVEDC_set()), true;
      case kRestoreDc: return Add(U_EMRRESTOREDC_set(p.I16())), p.ok();
      case kSetBkMode: return Add(U_EMRSETBKMODE_set(p.U16())), p.ok();
      case kSetPolyFillMode: return Add(U_EMRSETPOLYFILLMODE_set(p.U16())), p.ok();
      case kSetRop2: return Add(U_EMRSETROP2_set(p.U16())), p.ok();
      case kSetTextAlign: return Add(U_EMRSETTEXTALIGN_set(p.U16())), p.ok();
      case kSetMapMode: {
        const uint16_t mode = p.U16();
        // The page is mapped anisotropically from the start; other modes keep that.
        if (mode == U_MM_ISOTROPIC || mode == U_MM_ANISOTROPIC) Add(U_EMRSETMAPMODE_set(mode));
        return p.ok();
      }
      case kSetBkColor: return Add(U_EMRSETBKCOLOR_set(Colour(p.U32()))), p.ok();
      case kSetTextColor: return Add(U_EMRSETTEXTCOLOR_set(Colour(p.U32()))), p.ok();
      case kSetWindowOrg:
      case kSetViewportOrg: {
        const int16_t y = p.I16(), x = p.I16();
        if (!p.ok()) return false;
        if (function == kSetWindowOrg) {
          if (!m_haveOrg) m_org = {x, y}, m_haveOrg = true;
          Add(U_EMRSETWINDOWORGEX_set(point32_set(x, y)));
        } else {
          Add(U_EMRSETVIEWPORTORGEX_set(point32_set(x, y)));
        }
        return true;
      }
      case kSetWindowExt:
      case kSetViewportExt: {
        const int16_t y = p.I16(), x = p.I16();
        if (!p.ok()) return false;
        if (function == kSetWindowExt) {
          if (!m_haveExt) m_ext = {x, y}, m_haveExt = true;
          Add(U_EMRSETWINDOWEXTEX_set(sizel_set(x, y)));
        } else {
          Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(x, y)));
        }
        return true;
      }
      case kMoveTo:
      case kLineTo: {
        const int16_t y = p.I16(), x = p.I16();
        if (!p.ok()) return false;
        Add(function == kMoveTo ? U_EMRMOVETOEX_set(Point(x, y)) : U_EMRLINETO_set(Point(x, y)));
        return true;
      }
      case kExcludeClipRect:
      case kIntersectClipRect: {
        const U_RECTL r = Rect(p);
        if (!p.ok()) return false;
        Add(function == kExcludeClipRect ? U_EMREXCLUDECLIPRECT_set(r) : U_EMRINTERSECTCLIPRECT_set(r));
        return true;
      }
      case kEllipse:
      case kRectangle: {
        const U_RECTL r = Rect(p);
        if (!p.ok()) return false;
        Add(function == kEllipse ? U_EMRELLIPSE_set(r) : U_EMRRECTANGLE_set(r));
        return true;
      }
      case kRoundRect: {
        const int16_t h = p.I16(), w = p.I16();
        const U_RECTL r = Rect(p);
        if (!p.ok()) return false;
        Add(U_EMRROUNDRECT_set(r, sizel_set(w, h)));
        return true;
      }
      case kPolygon:
      case kPolyline: {
        const uint16_t n = p.U16();
        if (!p.ok() || !p.Has(size_t(n) * 4) || n == 0) return false;
        const std::vector<U_POINT16> pts = Points(p, n);
        Add(function == kPolygon ? U_EMRPOLYGON16_set(NoBounds(), n, pts.data())
                                 : U_EMRPOLYLINE16_set(NoBounds(), n, pts.data()));
        return true;
      }
      case kPolyPolygon: {
        const uint16_t polys = p.U16();
        if (!p.ok() || polys == 0 || !p.Has(size_t(polys) * 2)) return false;
        std::vector<uint32_t> counts(polys);
        size_t total = 0;
        for (uint32_t& c : counts) total += (c = p.U16());
        if (total == 0 || !p.Has(total * 4)) return false;
        const std::vector<U_POINT16> pts = Points(p, total);
        Add(U_EMRPOLYPOLYGON16_set(NoBounds(), polys, counts.data(), uint32_t(total), pts.data()));
        return true;
      }
      case kTextOut: {
        const uint16_t length = p.U16();
        const uint8_t* text = p.Take(size_t(length) + (length & 1));
        const int16_t y = p.I16(), x = p.I16();
        if (!p.ok()) return false;
        return Text(Point(x, y), text, length, U_ETO_NONE, NoBounds());
      }
      case kExtTextOut: {
        const int16_t y = p.I16(), x = p.I16();
        const uint16_t length = p.U16(), options = p.U16();
        U_RECTL clip = NoBounds();
        if (options & (U_ETO_OPAQUE | U_ETO_CLIPPED)) {
          const int16_t left = p.I16(), top = p.I16(), right = p.I16(), bottom = p.I16();
          clip = rectl_set(point32_set(left, top), point32_set(right, bottom));
        }
        const uint8_t* text = p.Take(length);
        if (!p.ok()) return false;
        return Text(Point(x, y), text, length, options & (U_ETO_OPAQUE | U_ETO_CLIPPED), clip);
      }
      case kCreatePenIndirect: {
        const uint16_t style = p.U16();
        const int16_t width = p.I16();
        p.I16();
        const uint32_t colour = p.U32();
        if (!p.ok()) return Placeholder(), false;
        uint32_t ih = 0;
        Add(createpen_set(&ih, m_handles, logpen_set(style, point32_set(width, 0), Colour(colour))));
        Mark(ih);
        return true;
      }
      case kCreateBrushIndirect: {
        const uint16_t style = p.U16();
        const uint32_t colour = p.U32();
        const uint16_t hatch = p.U16();
        if (!p.ok()) return Placeholder(), false;
        uint32_t ih = 0;
        Add(createbrushindirect_set(&ih, m_handles, logbrush_set(style, Colour(colour), hatch)));
        Mark(ih);
        return true;
      }
      case kCreateFontIndirect: {
        const int16_t height = p.I16(), width = p.I16(), escapement = p.I16(), orientation = p.I16(),
                      weight = p.I16();
        const uint8_t* b = p.Take(8);
        if (!p.ok()) return Placeholder(), false;
        const size_t faceBytes = std::min<size_t>(p.Left(), 32);
        std::string face(reinterpret_cast<const char*>(p.Take(faceBytes)), faceBytes);
        face = face.c_str();
        KwString wide;
        KwMultiByteToString(wide, face.c_str());
        uint16_t wideFace[U_LF_FACESIZE] = {};
        for (size_t i = 0; i < wide.size() && i + 1 < U_LF_FACESIZE; ++i) wideFace[i] = wide[i];
        U_LOGFONT lf = logfont_set(height, width, escapement, orientation, weight, b[0], b[1], b[2], b[3], b[4],
                                   b[5], b[6], b[7], wideFace);
        uint32_t ih = 0;
        Add(extcreatefontindirectw_set(&ih, m_handles, reinterpret_cast<const char*>(&lf), nullptr));
        Mark(ih);
        return true;
      }
      case kCreatePalette:
      case kCreatePatternBrush:
      case kDibCreatePatternBrush:
      case kCreateRegion:
        Placeholder();
        return false;
      case kSelectObject: {
        const uint32_t ih = uint32_t(p.U16()) + 1;
        if (!p.ok() || !Live(ih)) return false;
        Add(U_EMRSELECTOBJECT_set(ih));
        return true;
      }
      case kDeleteObject: {
        uint32_t ih = uint32_t(p.U16()) + 1;
        if (!p.ok() || !Live(ih)) return false;
        m_live[ih] = false;
        Add(deleteobject_set(&ih, m_handles));
        return true;
      }
      case kStretchDib: {
        const uint32_t rop = p.U32();
        const uint16_t usage = p.U16();
        const int16_t sh = p.I16(), sw = p.I16(), sy = p.I16(), sx = p.I16(), dh = p.I16(), dw = p.I16(),
                      dy = p.I16(), dx = p.I16();
        return p.ok() && Blit(p, dx, dy, dw, dh, sx, sy, sw, sh, rop, usage);
      }
      case kDibStretchBlt: {
        const uint32_t rop = p.U32();
        const int16_t sh = p.I16(), sw = p.I16(), sy = p.I16(), sx = p.I16(), dh = p.I16(), dw = p.I16(),
                      dy = p.I16(), dx = p.I16();
        return p.ok() && Blit(p, dx, dy, dw, dh, sx, sy, sw, sh, rop, U_DIB_RGB_COLORS);
      }
      case kDibBitBlt: {
        const uint32_t rop = p.U32();
        const int16_t sy = p.I16(), sx = p.I16(), h = p.I16(), w = p.I16(), dy = p.I16(), dx = p.I16();
        return p.ok() && Blit(p, dx, dy, w, h, sx, sy, w, h, rop, U_DIB_RGB_COLORS);
      }
      default:
        return false;
    }
  }

  void Finish(std::vector<uint8_t>& out) {
    int32_t x0 = 0, y0 = 0, w = 0, h = 0;
    if (m_haveExt) {
      x0 = m_haveOrg ? m_org.x : 0, y0 = m_haveOrg ? m_org.y : 0, w = m_ext.x, h = m_ext.y;
    } else if (m_seen) {
      x0 = m_box.left, y0 = m_box.top, w = m_box.right - m_box.left, h = m_box.bottom - m_box.top;
    }
    if (w == 0) w = 1;
    if (h == 0) h = 1;
    const int32_t pw = std::abs(w), ph = std::abs(h);
    std::vector<uint8_t> body = std::move(m_body);
    const uint32_t bodyRecords = m_records;
    m_body.clear();
    m_records = 0;
    Add(U_EMRHEADER_set(rectl_set(point32_set(0, 0), point32_set(pw - 1, ph - 1)),
                        rectl_set(point32_set(0, 0), point32_set(pw * 25, ph * 25)), nullptr, 0, nullptr,
                        sizel_set(1000, 1000), sizel_set(250, 250), 0));
    Add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
    Add(U_EMRSETWINDOWORGEX_set(point32_set(x0, y0)));
    Add(U_EMRSETWINDOWEXTEX_set(sizel_set(w, h)));
    Add(U_EMRSETVIEWPORTORGEX_set(point32_set(0, 0)));
    Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(pw, ph)));
    m_body.insert(m_body.end(), body.begin(), body.end());
    m_records += bodyRecords;
    AddRaw(U_EMR_EOF, {0, 16, 20});
    const uint32_t bytes = uint32_t(m_body.size());
    std::memcpy(m_body.data() + 48, &bytes, 4);
    std::memcpy(m_body.data() + 52, &m_records, 4);
    const uint16_t handles = uint16_t(std::min<uint32_t>(m_maxHandle + 1, 0xFFFF));
    std::memcpy(m_body.data() + 56, &handles, 2);
    out = std::move(m_body);
  }
  EMFHANDLES* m_handles = nullptr;
  std::vector<uint8_t> m_body;
  uint32_t m_records = 0;
  std::vector<bool> m_live;
  uint32_t m_maxHandle = 0;
  struct {
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  } m_box;
  bool m_seen = false;
  bool m_haveOrg = false, m_haveExt = false;
  struct {
    int32_t x = 0, y = 0;
  } m_org, m_ext;
};

}  // namespace

bool WmfToEmf(std::span<const uint8_t> wmf, std::vector<uint8_t>& emf, int* skipped) {
  Translator translator;
  if (!translator.Run(wmf, emf)) {
    if (skipped) *skipped = 0;
    return false;
  }
  if (skipped) *skipped = translator.skipped;
  if (translator.skipped > 0)
    KwLogWriteLine("metafile: " + std::to_string(translator.skipped) + " records of a Windows metafile skipped");
  return true;
}
