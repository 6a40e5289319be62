// Arc labels along the line: the label's font and size from the arc's style cells, the
// line offset to a side when asked, the text centred on the line (or pushed to an end), and
// every character drawn on its own turned font at its point of the line.
#include "render/background/decorations/ArcLabelAlongLine.h"

#include <array>
#include <cmath>
#include <cstring>

#include "foundation/KwArray.h"
#include "foundation/KwCharClass.h"
#include "foundation/KwProfile.h"
#include "foundation/KwTextSearch.h"
#include "geometry/core/VectorAngle.h"
#include "geometry/fit/PolylineOffset.h"
#include "graphics/style/VltCmyk.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "platform/KwBinary.h"
#include "platform/gfx/DC.h"
#include "render/paint/VltPaint.h"
#include "render/paint/text/VltLabelText.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kFontCellSize = 108, kSizeCellSize = 40;
constexpr size_t kTextBuffer = 255;
constexpr uint8_t kDefaultCharset = 1;
constexpr COLORREF kMarkColour = 0x00FF00;

// The resolved cell of `field` for `record` holding at least `need` bytes, or null.
const uint8_t* ResolveCell(VltDb* db, int32_t field, int32_t record, size_t need, _DBFIELD_DATA& ref) {
  if (!db || field < 0 || !db->GetValueRef(field, record, ref, 10)) return nullptr;
  if (ref.IsNull || !ref.ValuePtr || (ref.ValueLength != 0 && ref.ValueLength < need)) return nullptr;
  return static_cast<const uint8_t*>(ref.ValuePtr);
}

bool HasOption(KwStringView options, const char16_t* letter) {
  const KwString text(options);
  return KwStrStrI(text.c_str(), letter) != nullptr;
}

// The text cut to the buffer's size at a whole character.
KwString FitBuffer(KwStringView text) {
  KwString out(text.substr(0, std::min(text.size(), kTextBuffer)));
  if (text.size() > kTextBuffer && out.back() >= 0xD800 && out.back() <= 0xDBFF) out.pop_back();
  return out;
}

std::vector<double> SegmentLengthsMm(const std::vector<_FPOINT>& p, double dpi, double* total) {
  std::vector<double> lengths;
  double sum = 0;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    lengths.push_back(std::hypot(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y) * 25.4 / dpi);
    sum += lengths.back();
  }
  if (total) *total = sum;
  return lengths;
}

}  // namespace

int32_t PointAlongPolyline(const std::vector<_FPOINT>& p, const std::vector<double>& lengths, int32_t start,
                           double distance, _FPOINT& out) {
  const int32_t size = int32_t(std::min(p.size(), lengths.size() + 1));
  if (size < 2 || start < 0 || start >= size) return 0;
  double sum = 0;
  if (distance >= 0) {
    for (int32_t i = start; i < size - 1; ++i) {
      const double r = sum + lengths[size_t(i)] - distance;
      if (r >= 0) {
        const double t = lengths[size_t(i)] > 0 ? r / lengths[size_t(i)] : 0;
        const _FPOINT &a = p[size_t(i)], &b = p[size_t(i) + 1];
        out = _FPOINT{t * a.x + (1 - t) * b.x, t * a.y + (1 - t) * b.y, DirectionAngle(b.x - a.x, b.y - a.y)};
        return 1;
      }
      sum += lengths[size_t(i)];
    }
    const _FPOINT &a = p[size_t(size) - 2], &b = p[size_t(size) - 1];
    out = b;
    out.z = LineAngle(b.x - a.x, b.y - a.y);
    return 0;
  }
  const double far = -distance;
  for (int32_t i = start; i >= 1; --i) {
    const double r = sum + lengths[size_t(i) - 1] - far;
    if (r >= 0) {
      const double t = lengths[size_t(i) - 1] > 0 ? r / lengths[size_t(i) - 1] : 0;
      const _FPOINT &a = p[size_t(i)], &b = p[size_t(i) - 1];
      out = _FPOINT{t * a.x + (1 - t) * b.x, t * a.y + (1 - t) * b.y, DirectionAngle(a.x - b.x, a.y - b.y)};
      return 1;
    }
    sum += lengths[size_t(i) - 1];
  }
  out = p[0];
  out.z = LineAngle(p[1].x - p[0].x, p[1].y - p[0].y);
  return 0;
}

int32_t VltPaint::DrawTextAlongLine(const _FPOINT* points, int32_t count, KwStringView text,
                                    const int32_t* styleFields, double spacing, double sideOffset,
                                    KwStringView options, VltDb* db, int32_t record, const LOGFONTW& defaultFont) {
  if (!m_dc || text.empty() || !points || count < 2) return 0;
  gfx::DC& dc = *m_dc;
  const double dpi = m_logicalDpi > 0 ? m_logicalDpi : 96;
  auto field = [&](int i) { return styleFields ? styleFields[i] : -1; };

  // Font, size, angle and colour from the arc's cells.
  LOGFONTW lf = defaultFont;
  _DBFIELD_DATA ref;
  if (const uint8_t* cell = ResolveCell(db, field(0), record, kFontCellSize, ref)) {
    std::array<uint8_t, kFontCellSize> in{}, rec{};
    std::memcpy(in.data(), cell, in.size());
    rec = in;
    FilterFont(&in, rec);
    if (VltCellI32(rec.data(), 0) == int32_t(kFontCellSize)) {
      if (rec[8]) return 0;  // hidden
      KwBinaryReader reader(std::span<const uint8_t>(rec.data() + kVltFontLogFontOffset, LOGFONTW::kSize));
      lf.Read(reader);
    }
  }
  const uint8_t* sizeCell = ResolveCell(db, field(1), record, kSizeCellSize, ref);
  std::array<uint8_t, kSizeCellSize> sizeRec{};
  if (sizeCell && VltCellI32(sizeCell, 0) == int32_t(kSizeCellSize)) {
    std::array<uint8_t, kSizeCellSize> in{};
    std::memcpy(in.data(), sizeCell, in.size());
    sizeRec = in;
    FilterTextSize(&in, sizeRec);
  } else {
    sizeCell = nullptr;
  }
  double textAngle = 0;
  if (ResolveCell(db, field(2), record, 0, ref)) textAngle = db->GetDouble(field(2), record);
  COLORREF colour = dc.GetTextColor();
  if (ResolveCell(db, field(5), record, 0, ref)) {
    const uint32_t v = uint32_t(db->GetInt(field(5), record));
    const VltDbField* f = db->GetField(field(5));
    colour = f && f->CmykMode ? VltCmykToRgb(v) : COLORREF(v & 0xFFFFFF);
  }

  // Device sizes.
  lf.lfQuality = gfx::PROOF_QUALITY;
  lf.lfHeight = int32_t(int64_t(lf.lfHeight) * int32_t(dpi) / 96);
  lf.lfWidth = int32_t(int64_t(lf.lfWidth) * int32_t(dpi) / 96);
  LabelSizeRequest size;
  size.height = lf.lfHeight;
  size.width = lf.lfWidth;
  if (sizeCell) {
    double hMm, wMm;
    std::memcpy(&hMm, sizeRec.data() + 16, 8);
    std::memcpy(&wMm, sizeRec.data() + 24, 8);
    size.height = -hMm / 25.4 * dpi;
    size.width = wMm / 2 / 25.4 * dpi;
    lf.lfHeight = int32_t(size.height);
    lf.lfWidth = int32_t(std::abs(size.width));
  }
  if (lf.lfHeight == 0) return 0;
  if (m_symbolScale > 0) {
    size.mapFactor = m_layerScale / m_symbolScale;
  } else {
    size.height = lf.lfHeight;
    size.width = lf.lfWidth;
  }
  size.minHeight = m_minTextMm * dpi / 25.4;
  size.maxHeight = m_maxTextMm * dpi / 25.4;
  size.minFix = m_minTextFix != 0;
  size.maxFix = m_maxTextFix != 0;
  if (!FitLabelSize(size)) return 0;
  lf.lfHeight = KwRound(size.height);
  lf.lfWidth = KwRound(size.width);

  const double angle0 = textAngle + (m_sysEnv.rotText ? m_rotationDeg : 0);
  lf.lfEscapement = lf.lfOrientation = KwRound(angle0 * 10);
  lf.lfCharSet = kDefaultCharset;
  if (m_textNonAntialiased) lf.lfQuality = gfx::NONANTIALIASED_QUALITY;

  const gfx::Font previousFont = dc.SelectObject(CachedLabelFont(lf));
  const COLORREF previousColour = dc.SetTextColor(colour);
  auto restore = [&]() {
    dc.SelectObject(previousFont);
    dc.SetTextColor(previousColour);
  };

  const bool debugMarks = KwGetProfileInt(u"NTXWCmd", u"LADEBUG", 0) != 0;
  const bool vertical = lf.lfFaceName[0] == u'@';

  // A single character is set between two full-width spaces so it sits at the middle.
  KwString buffer = FitBuffer(text);
  int32_t chars = KwCharCount(buffer);
  if (chars == 1) {
    buffer = u"\u3000" + buffer + u"\u3000";
    chars = KwCharCount(buffer);
  }
  if (chars < 1) return restore(), 0;
  const SIZE extent = dc.GetTextExtent(buffer);
  const double avg = double(int32_t(extent.cx) / chars) * 25.4 / dpi;
  double height = double(extent.cy) * 25.4 / dpi;
  const double step = vertical ? height : avg;
  const double cross = vertical ? avg : height;
  double pitch = step * (1 + spacing);
  height *= 0.9;

  std::vector<_FPOINT> line(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) WorldToDevice(points[i], line[size_t(i)]);

  const double o = HasOption(options, u"L")   ? sideOffset + cross / 2
                   : HasOption(options, u"R") ? -sideOffset - cross / 2
                                              : 0;
  if (o != 0) {
    const double px = double(int32_t(o / 25.4 * dpi));
    KwArray<_FPOINT> shifted;
    if (OffsetPolylineXY(line.data(), count, px, px, shifted, kOffsetNoLoopRemoval, 1) < 1 || shifted.GetSize() < 2)
      return restore(), 0;
    line.assign(shifted.GetData(), shifted.GetData() + shifted.GetSize());
  }
  const bool atStart = HasOption(options, u"S"), atEnd = !atStart && HasOption(options, u"E");

  double total = 0;
  std::vector<double> lengths = SegmentLengthsMm(line, dpi, &total);
  if (total < 1.0) return restore(), 0;
  double span = pitch * (chars - 1) + step;
  if (span > total) {
    pitch = (total - step) / (chars - 1);
    span = total;
  }
  const double centre = atStart ? span / 2 : atEnd ? total - span / 2 : total / 2;

  // The centre becomes a vertex of its own; the characters are measured from it.
  int32_t k = int32_t(line.size()) - 1;
  double sum = 0;
  for (size_t i = 0; i < lengths.size(); ++i) {
    sum += lengths[i];
    if (sum > centre) {
      const double t = lengths[i] > 0 ? (sum - centre) / lengths[i] : 0;
      const _FPOINT &a = line[i], &b = line[i + 1];
      line.insert(line.begin() + std::ptrdiff_t(i) + 1, _FPOINT{t * a.x + (1 - t) * b.x, t * a.y + (1 - t) * b.y, 0});
      k = int32_t(i) + 1;
      break;
    }
  }
  lengths = SegmentLengthsMm(line, dpi, nullptr);

  const gfx::Brush previousBrush = dc.SelectObject(gfx::Brush::Solid(kMarkColour));
  const gfx::Pen previousPen = dc.SelectObject(gfx::Stock::NullPen());
  dc.SetTextAlign(gfx::TA_LEFT | gfx::TA_TOP);
  if (debugMarks) {
    const int32_t x = int32_t(line[size_t(k)].x), y = int32_t(line[size_t(k)].y);
    dc.Ellipse(x - 4, y - 4, x + 5, y + 5);
  }
  for (int32_t m = 0; m < chars; ++m) {
    const double d = (m - (chars - 1) / 2.0) * pitch;
    _FPOINT at;
    PointAlongPolyline(line, lengths, k, d, at);
    if (debugMarks) dc.Rectangle(int32_t(at.x) - 4, int32_t(at.y) - 4, int32_t(at.x) + 5, int32_t(at.y) + 5);
    const double deg = -at.z * 180 / kPi + angle0;
    const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
    const double dx = (avg * c + height * s) / 2 / 25.4 * dpi;
    const double dy = (-avg * s + height * c) / 2 / 25.4 * dpi;
    LOGFONTW turned = lf;
    turned.lfEscapement = turned.lfOrientation = KwRound(deg * 10);
    const gfx::Font before = dc.SelectObject(gfx::Font(turned));
    dc.TextOut(int32_t(at.x - dx), int32_t(at.y - dy), KwMidChars(buffer, m, 1));
    dc.SelectObject(before);
  }
  dc.SelectObject(previousBrush);
  dc.SelectObject(previousPen);
  restore();
  return 1;
}
