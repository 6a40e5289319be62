#include "model/base/CoordInfo.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/KwAngleText.h"
#include "foundation/KwNumFormat.h"
#include "geometry/projection/PlaneRectProjection.h"
#include "geometry/projection/TmProjection.h"
#include "platform/CFile.h"
#include "platform/KwBinary.h"
#include "platform/KwNumText.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

constexpr uint32_t kBinaryHeaderSize = 96;
constexpr uint32_t kRecordSizeOffset = 16;

struct ProcessCoordState {
  CoordInfoData defaultDescriptor;
  int degLengthMethod = 1;
  int areaCalcFlag = 0;
  // Zero until start-up fills it from the settings.
  ProcessCoordState() {
    const std::array<uint8_t, CoordInfoData::kSize> zeros{};
    defaultDescriptor.FromBytes(zeros);
  }
};

ProcessCoordState& State() {
  static ProcessCoordState state;
  return state;
}

bool HasUsableType(const CoordInfoData& d) { return d.Type >= 1 && d.Type <= 3; }

// Corner 1 and 3 of an axis-aligned frame follow from corners 0 and 2; a rotated frame
// keeps its direction in the sine and cosine of its side from corner 0 to corner 3.
void SquareCorners(_FPOINT c[4], int mode, int freeCorners, double& sinA, double& cosA) {
  if (freeCorners == 1) return;
  if (mode == 0) {
    c[1].x = c[0].x, c[1].y = c[2].y;
    c[3].x = c[2].x, c[3].y = c[0].y;
  } else if (mode == 1) {
    const double a = std::atan2(c[3].y - c[0].y, c[3].x - c[0].x);
    cosA = std::cos(a);
    sinA = std::sin(a);
  }
}

KwString Num(double v) { return FormatXmlDouble(v); }

const COXAttribute* Attr(const COXParserElement* e, const char16_t* name) { return e->FindAttribute(name); }

double AttrDouble(const COXParserElement* e, const char16_t* name, double current) {
  const COXAttribute* a = Attr(e, name);
  return a ? KwXmlGetAttrDouble(a) : current;
}

// Reads up to `count` numbers of a blank- or comma-separated text into the targets in
// order; stops at the first missing number.
void ReadNumbers(KwStringView text, std::initializer_list<double*> targets) {
  KwDoubleArray values;
  ParseDoubleListText(text, values);
  intptr_t i = 0;
  for (double* t : targets) {
    if (i >= values.GetSize()) break;
    *t = values[i++];
  }
}

// "E139:00:00.00000" style texts with a hemisphere letter; decimal degrees also read.
double ParseHemisphereAngle(KwStringView text) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  double sign = 1;
  if (i < text.size()) {
    const char16_t c = text[i];
    if (c == u'E' || c == u'N' || c == u'e' || c == u'n')
      ++i;
    else if (c == u'W' || c == u'S' || c == u'w' || c == u's')
      ++i, sign = -1;
  }
  const KwString rest(text.substr(i));
  return sign * KwParseDegrees(rest.c_str());
}

bool ParseDegPoint(KwStringView text, _FPOINT& out) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  const size_t blank = text.find(u' ', i);
  if (blank == KwStringView::npos) return false;
  out.x = ParseHemisphereAngle(text.substr(i, blank - i));
  out.y = ParseHemisphereAngle(text.substr(blank + 1));
  return true;
}

// The full frame that the older elements (two corners, no mode) cannot carry.
void WriteFrameElement(KwXmlWrite& writer, int depth, const char16_t* name, const _FPOINT c[4], int mode,
                       int freeCorners) {
  KwString list;
  for (int i = 0; i < 4; ++i) {
    if (i) list += u",";
    // Shortest exact texts: the frame must come back bit for bit.
    list += KwUtf8ToUtf16(KwDoubleToText(c[i].x)) + u"," + KwUtf8ToUtf16(KwDoubleToText(c[i].y));
  }
  writer.PrintLine(depth, u"<%s Mode=\"%d\" FreeCorners=\"%d\">%s</%s>", KwString(name), mode, freeCorners, list,
                   KwString(name));
}

struct FrameRead {
  bool present = false;
  int mode = 0;
  int freeCorners = 0;
  _FPOINT corners[4];
};

void ReadFrameElement(const COXParserElement* e, FrameRead& out) {
  KwDoubleArray values;
  ParseDoubleListText(KwXmlGetText(e), values);
  if (values.GetSize() < 8) return;
  for (int i = 0; i < 4; ++i) out.corners[i] = _FPOINT(values[2 * i], values[2 * i + 1]);
  if (const COXAttribute* a = Attr(e, u"Mode")) out.mode = KwXmlGetAttrInt(a);
  if (const COXAttribute* a = Attr(e, u"FreeCorners")) out.freeCorners = KwXmlGetAttrInt(a);
  out.present = true;
}

void ApplyFrame(const FrameRead& f, _FPOINT corners[4], int32_t& mode, int32_t& freeCorners) {
  if (!f.present) return;
  for (int i = 0; i < 4; ++i) corners[i].x = f.corners[i].x, corners[i].y = f.corners[i].y;
  mode = f.mode;
  freeCorners = f.freeCorners;
}

}  // namespace

// ---- CoordInfoData helpers -------------------------------------------------------------

void CoordInfoData::InitData(CoordInfoData& data) {
  for (_FPOINT& p : data.RectCorners) p = _FPOINT();
  for (_FPOINT& p : data.DegCorners) p = _FPOINT();
  data.DegCenter = _FPOINT();
  data.DegOriginUtm = _FPOINT();
  data.PaperOrigin = _FPOINT();
  data.OrgPos = _FPOINT();
}

void CoordInfoData::FromLegacy(CoordInfoData& out, std::span<const uint8_t, kLegacySize> legacy, const double* z) {
  std::array<uint8_t, kSize> bytes{};
  std::copy(legacy.begin(), legacy.end(), bytes.begin());
  out.FromBytes(bytes);
  out.ZOffset = z ? z[0] : 0;
  out.ZFactor = z ? z[1] : 1;
  out.Tolerance = 1e-15;
}

void CoordInfoData::InitLegacy(std::span<uint8_t, kLegacySize> legacy) {
  auto zero = [&](size_t offset, size_t points) {
    std::fill_n(legacy.begin() + ptrdiff_t(offset), points * 24, uint8_t{0});
  };
  zero(8, 4);    // plane corners
  zero(140, 4);  // degree corners
  zero(292, 1);  // degree centre
  zero(316, 1);  // UTM origin of the degree frame
  zero(396, 1);  // paper origin
}

bool CoordInfoData::IsSame(const CoordInfoData& a, const CoordInfoData& b, int flags) {
  if (a.Type != b.Type) return false;
  if ((flags & CoordInfo::kSameDatum) && a.JGD != b.JGD) return false;
  if ((flags & CoordInfo::kSameHeight) && (a.ZOffset != b.ZOffset || a.ZFactor != b.ZFactor)) return false;
  if (a.FreeCorners != b.FreeCorners || a.FixedTolerance != b.FixedTolerance || a.Tolerance != b.Tolerance) {
    return false;
  }
  const double tol = a.Tolerance;
  auto cornersNear = [&](const _FPOINT* ca, const _FPOINT* cb, int mode) {
    const bool all = mode != 0 || a.FreeCorners != 0;
    for (int i = 0; i < 4; ++i) {
      if (!all && (i == 1 || i == 3)) continue;
      if (!KwNearPoint(ca[i], cb[i], tol)) return false;
    }
    return true;
  };
  switch (a.Type) {
    case kTypePlane: {
      const int pa = a.Projection == 1 ? 0 : a.Projection;
      const int pb = b.Projection == 1 ? 0 : b.Projection;
      if (pa != pb) return false;
      if (pa == 2 && (a.iEP != b.iEP || a.MO != b.MO || !KwNearPoint(a.OrgPos, b.OrgPos, tol))) return false;
      if (a.RectKei != b.RectKei || a.UtmZone != b.UtmZone || a.RectFrameMode != b.RectFrameMode ||
          a.RectScaleDenomi != b.RectScaleDenomi) {
        return false;
      }
      return cornersNear(a.RectCorners, b.RectCorners, a.RectFrameMode);
    }
    case kTypeDegrees:
      if (a.Projection != b.Projection || a.DegFrameMode != b.DegFrameMode || a.DegScaleDenomi != b.DegScaleDenomi) {
        return false;
      }
      return cornersNear(a.DegCorners, b.DegCorners, a.DegFrameMode);
    case kTypePaper:
      return a.PaperSize[0] == b.PaperSize[0] && a.PaperSize[1] == b.PaperSize[1] &&
             a.PaperScaleDenomi == b.PaperScaleDenomi && KwNearPoint(a.PaperOrigin, b.PaperOrigin, tol);
    default:
      return true;
  }
}

double PointsTolerance(const _FPOINT* points, size_t n) {
  if (n < 2) return 0;
  double minx = points[0].x, maxx = minx, miny = points[0].y, maxy = miny;
  for (size_t i = 1; i < n; ++i) {
    minx = std::min(minx, points[i].x), maxx = std::max(maxx, points[i].x);
    miny = std::min(miny, points[i].y), maxy = std::max(maxy, points[i].y);
  }
  return std::min(std::max(maxx - minx, maxy - miny) * 1e-10, 1e-6);
}

// ---- process-wide state ------------------------------------------------------------------

void SetDefaultDescriptor(const CoordInfoData& data) { State().defaultDescriptor = data; }
void GetDefaultDescriptor(CoordInfoData& out) { out = State().defaultDescriptor; }
void SetDegLengthMethod(int method) { State().degLengthMethod = method; }
int GetDegLengthMethod() { return State().degLengthMethod; }
// The stored setting is kept as given, so that the alternative area method can be chosen.
void SetAreaCalcFlag(int flag) { State().areaCalcFlag = flag; }
int GetAreaCalcFlag() { return State().areaCalcFlag; }

// ---- construction and copying ------------------------------------------------------------

CoordInfo::CoordInfo() {
  CoordInfoData::InitData(m_data);
  SetDefaults();
}

CoordInfo::CoordInfo(const CoordInfo& other) { Copy(other); }

CoordInfo& CoordInfo::operator=(const CoordInfo& other) {
  if (this != &other) Copy(other);
  return *this;
}

CoordInfo::~CoordInfo() = default;

void CoordInfo::SetDefaults() {
  const CoordInfoData& def = State().defaultDescriptor;
  m_data = HasUsableType(def) ? def : CoordInfoData();
  m_ownInverse.reset();
  m_ownForward.reset();
  m_tmParams.reset();
  m_frameSin = m_frameCos = 0;
  m_valid = 0;
  Recalc();
}

void CoordInfo::Copy(const CoordInfo& other) {
  if (this == &other) return;
  m_data = other.m_data;
  std::copy_n(other.m_metresPerUnit, 2, m_metresPerUnit);
  std::copy_n(other.m_gridScale, 2, m_gridScale);
  std::copy_n(other.m_gridOffset, 2, m_gridOffset);
  m_frameSin = other.m_frameSin;
  m_frameCos = other.m_frameCos;
  m_frameMode = other.m_frameMode;
  m_valid = other.m_valid;
  m_tmParams = other.m_tmParams ? std::make_unique<TmProjection>(*other.m_tmParams) : nullptr;
  Recalc();
}

void CoordInfo::SetCoordParam(const CoordInfoData& in) {
  m_data = in;
  Recalc();
}

TmProjection* CoordInfo::GetTmParams() {
  if (!m_tmParams) m_tmParams = std::make_unique<TmProjection>();
  return m_tmParams.get();
}

TmProjection& CoordInfo::Tm() { return *GetTmParams(); }

void CoordInfo::UpdateProjection(bool force) {
  if (m_data.Projection != 2) {
    m_ownInverse.reset();
    m_ownForward.reset();
    return;
  }
  if (!force && m_ownInverse) return;
  m_ownInverse = std::make_unique<PlaneRectProjection>();
  m_ownForward = std::make_unique<PlaneRectProjection>(9, 1);
  m_ownInverse->SetupOrigin(m_data.OrgPos, m_data.iEP, m_data.MO);
  m_ownForward->SetupOrigin(m_data.OrgPos, m_data.iEP, m_data.MO);
}

// ---- recalculation -----------------------------------------------------------------------

void CoordInfo::Recalc() {
  CoordInfoData& d = m_data;
  m_valid = 0;
  UpdateProjection(true);
  if (d.Type == CoordInfoData::kTypeUtm) {
    d.Type = CoordInfoData::kTypePlane;
    d.RectKei = 0;
  }
  if (d.Type == CoordInfoData::kTypePlane) {
    d.RectResolution[1] = d.RectResolution[0];
    m_gridScale[0] = m_gridScale[1] = d.RectResolution[0];
    m_gridOffset[0] = d.RectCorners[0].x, m_gridOffset[1] = d.RectCorners[0].y;
    m_frameMode = d.RectFrameMode;
    m_metresPerUnit[0] = m_metresPerUnit[1] = 1;
    SquareCorners(d.RectCorners, d.RectFrameMode, d.FreeCorners, m_frameSin, m_frameCos);
    if (!d.FixedTolerance) d.Tolerance = PointsTolerance(d.RectCorners, 4);
    if (d.UtmZone != 0) {
      d.DegCenter.x = 6.0 * d.UtmZone - 183;
      Tm().SetZoneFromLon(d.DegCenter.x);
      // Southern-hemisphere frames written with the false northing are brought to the
      // signed northings the UTM conversions here work with.
      double top = 0;
      for (const _FPOINT& c : d.RectCorners) top = std::max(top, c.y);
      if (top >= 9500000) {
        for (_FPOINT& c : d.RectCorners) c.y -= 10000000;
      }
    }
    if (d.Projection != 2) d.Projection = 0;
  } else if (d.Type == CoordInfoData::kTypePaper) {
    d.PaperResolution[1] = d.PaperResolution[0];
    m_gridScale[0] = m_gridScale[1] = d.PaperResolution[0];
    m_gridOffset[0] = m_gridOffset[1] = 0;
    m_frameMode = 0;
    m_metresPerUnit[0] = m_metresPerUnit[1] = 1;
    if (!d.FixedTolerance) {
      const _FPOINT pts[2] = {d.PaperOrigin, _FPOINT(d.PaperOrigin.x + d.PaperSize[0] * d.PaperScaleDenomi / 1000,
                                                     d.PaperOrigin.y + d.PaperSize[1] * d.PaperScaleDenomi / 1000)};
      d.Tolerance = PointsTolerance(pts, 2);
    }
    d.Projection = 0;
  } else if (d.Type == CoordInfoData::kTypeDegrees) {
    d.DegPixelsPerDegree[0] = d.HorizontalPixel / d.HorizontalUnit;
    d.DegPixelsPerDegree[1] = d.VerticalPixel / d.VerticalUnit;
    m_gridScale[0] = d.DegPixelsPerDegree[0], m_gridScale[1] = d.DegPixelsPerDegree[1];
    m_gridOffset[0] = d.DegCorners[0].x, m_gridOffset[1] = d.DegCorners[0].y;
    m_frameMode = d.DegFrameMode;
    SquareCorners(d.DegCorners, d.DegFrameMode, d.FreeCorners, m_frameSin, m_frameCos);
    d.DegCenter.x = (d.DegCorners[0].x + d.DegCorners[2].x) / 2;
    d.DegCenter.y = (d.DegCorners[0].y + d.DegCorners[2].y) / 2;
    const int grs80 = IsJgd() ? 1 : 0;
    TmProjection& tm = Tm();
    tm.SetZoneFromLon(d.DegCenter.x);
    double e = 0, n = 0;
    tm.LonLatToUtmDatum(d.DegCorners[0].x, d.DegCorners[0].y, e, n, 0, grs80);
    d.DegOriginUtm.x = e, d.DegOriginUtm.y = n;
    double de = 0, dn = 0;
    UtmSpanOfOffset(tm, d.DegCenter.x, d.DegCenter.y, 1.0 / 3600, &de, &dn, nullptr);
    d.DegMetresPerDegree[0] = 3600 * de;
    d.DegMetresPerDegree[1] = 3600 * dn;
    const double spanX = std::fabs(d.DegCorners[2].x - d.DegCorners[0].x);
    const double spanY = std::fabs(d.DegCorners[2].y - d.DegCorners[0].y);
    // An empty frame keeps the arc-second value rather than dividing by its zero span.
    if (spanX < 30 && spanY < 30 && spanX > 0 && spanY > 0) {
      tm.SetZoneFromLon(d.DegCenter.x);
      _FPOINT p[4];
      for (int i = 0; i < 4; ++i) {
        double pe = 0, pn = 0;
        tm.LonLatToUtmDatum(d.DegCorners[i].x, d.DegCorners[i].y, pe, pn, 0, grs80);
        p[i] = _FPOINT(pe, pn);
      }
      const double a = p[0].y == p[3].y ? 0 : std::atan((p[0].y - p[3].y) / (p[0].x - p[3].x));
      const double ca = std::cos(a), sa = std::sin(a);
      for (int i = 1; i < 4; ++i) {
        const double dx = p[i].x - p[0].x, dy = p[i].y - p[0].y;
        p[i] = _FPOINT(p[0].x + dx * ca + dy * sa, p[0].y - dx * sa + dy * ca);
      }
      const _FPOINT low((p[0].x + p[1].x) / 2, (p[0].y + p[3].y) / 2);
      const _FPOINT high((p[2].x + p[3].x) / 2, (p[1].y + p[2].y) / 2);
      d.DegMetresPerDegree[0] = std::fabs(high.x - low.x) / spanX;
      d.DegMetresPerDegree[1] = std::fabs(high.y - low.y) / spanY;
    }
    NativeLengthToMetres(1, &m_metresPerUnit[0], &m_metresPerUnit[1], nullptr);
    if (!d.FixedTolerance) d.Tolerance = std::min(PointsTolerance(d.DegCorners, 4), 1e-9);
  }
  if (d.ZFactor == 0) d.ZFactor = 1;
  if (!(d.Tolerance > 0)) d.Tolerance = 1e-15;
  m_valid = 1;
}

// ---- tests and setters -------------------------------------------------------------------

bool CoordInfo::IsUtm() const {
  return m_data.Type == CoordInfoData::kTypeUtm ||
         (m_data.Type == CoordInfoData::kTypePlane && m_data.RectKei == 0 && m_data.UtmZone != 0);
}

int CoordInfo::IsRectKind(int variant) const {
  const bool plane = m_data.Type == CoordInfoData::kTypePlane;
  switch (variant) {
    case 0:
      return plane ? 1 : 0;
    case 1:
      if (!plane) return 0;
      return m_data.RectKei != 0 ? 1 : m_data.Projection == 2 ? 2 : 0;
    case 2:
      return plane && m_data.Projection == 2 ? 2 : 0;
    default:
      return 0;
  }
}

int CoordInfo::GetSystemKind() const {
  switch (m_data.Type) {
    case CoordInfoData::kTypePlane:
      if (m_data.RectKei != 0) return kKindPlane;
      if (m_data.UtmZone != 0) return kKindUtm;
      return m_data.Projection == 2 ? kKindPlane : kKindNone;
    case CoordInfoData::kTypeDegrees:
      return kKindDegrees;
    case CoordInfoData::kTypePaper:
      return kKindPaper;
    default:
      return kKindNone;
  }
}

void CoordInfo::SetCoordType(int type) {
  m_data.Type = uint8_t(type);
  Recalc();
}

double CoordInfo::GetScaleDenominator() const {
  switch (m_data.Type) {
    case CoordInfoData::kTypePlane:
      return m_data.RectScaleDenomi;
    case CoordInfoData::kTypePaper:
      return m_data.PaperScaleDenomi;
    case CoordInfoData::kTypeDegrees:
      return m_data.DegScaleDenomi;
    default:
      return 1;
  }
}

void CoordInfo::SetScaleDenominator(double denominator) {
  switch (m_data.Type) {
    case CoordInfoData::kTypePlane:
      m_data.RectScaleDenomi = denominator;
      break;
    case CoordInfoData::kTypePaper:
      m_data.PaperScaleDenomi = denominator;
      break;
    case CoordInfoData::kTypeDegrees:
      m_data.DegScaleDenomi = denominator;
      break;
    default:
      break;
  }
  Recalc();
}

int CoordInfo::GetMetresPerUnit(double* mx, double* my) const {
  if (mx) *mx = m_metresPerUnit[0];
  if (my) *my = m_metresPerUnit[1];
  return m_valid;
}

bool CoordInfo::IsSameSystem(const CoordInfo& other, int flags) const {
  return CoordInfoData::IsSame(other.m_data, m_data, flags);
}

// ---- binary form -------------------------------------------------------------------------

bool CoordInfo::WriteBinary(CFile& file) const {
  KwBinaryWriter w;
  w.WriteU32(kBinaryHeaderSize);
  w.WriteZeros(12);
  w.WriteU32(uint32_t(CoordInfoData::kSize));
  w.WriteZeros(kBinaryHeaderSize - kRecordSizeOffset - 4);
  m_data.Write(w);
  file.Write(w.Buffer().data(), uint32_t(w.Buffer().size()));
  return true;
}

bool CoordInfo::ReadBinary(CFile& file) {
  std::array<uint8_t, kBinaryHeaderSize> head{};
  if (file.Read(head.data(), uint32_t(head.size())) != head.size()) return false;
  KwBinaryReader h(head);
  const uint32_t headSize = h.U32();
  h.Skip(12);
  const uint32_t recordSize = h.U32();
  if (headSize != kBinaryHeaderSize || recordSize != CoordInfoData::kSize) return false;
  // The record is taken only when all of it came, so a short file cannot leave a
  // half-overwritten descriptor behind.
  std::array<uint8_t, CoordInfoData::kSize> body{};
  if (file.Read(body.data(), uint32_t(body.size())) != body.size()) return false;
  return m_data.FromBytes(body);
}

// ---- XML form ----------------------------------------------------------------------------

int CoordInfo::WriteXml(KwXmlWrite& writer, int depth) const {
  const CoordInfoData& d = m_data;
  const int in = depth + 1;
  writer.PrintLine(depth, u"<CoordInfo>");
  writer.PrintLine(in, u"<CoordType Type=\"%d\" JGD=\"%d\"/>", int(d.Type), int(d.JGD));
  if (d.Type == CoordInfoData::kTypePlane) {
    writer.PrintLine(in, u"<RectQP>%s,%s,%s,%s</RectQP>", Num(d.RectCorners[0].y), Num(d.RectCorners[0].x),
                     Num(d.RectCorners[2].y), Num(d.RectCorners[2].x));
    WriteFrameElement(writer, in, u"RectFrame", d.RectCorners, d.RectFrameMode, d.FreeCorners);
    writer.PrintLine(in, u"<RectResolution>%s</RectResolution>", Num(d.RectResolution[0]));
    if (d.RectKei != 0) writer.PrintLine(in, u"<RectKei>%d</RectKei>", d.RectKei);
    if (d.RectKei == 0 && d.UtmZone != 0) writer.PrintLine(in, u"<UtmZone>%d</UtmZone>", d.UtmZone);
    writer.PrintLine(in, u"<RectScaleDenomi>%s</RectScaleDenomi>", Num(d.RectScaleDenomi));
  }
  if (d.Type == CoordInfoData::kTypeDegrees) {
    writer.PrintLine(in, u"<DegQP>%s,%s</DegQP>", KwFormatLatLonDms(d.DegCorners[0], 5),
                     KwFormatLatLonDms(d.DegCorners[2], 5));
    WriteFrameElement(writer, in, u"DegFrame", d.DegCorners, d.DegFrameMode, d.FreeCorners);
    KwString hu, vu;
    KwFormatDmsStr(hu, d.HorizontalUnit, 5);
    KwFormatDmsStr(vu, d.VerticalUnit, 5);
    writer.PrintLine(in,
                     u"<DegResolution HorizontalPixel=\"%s\"  VerticalPixel=\"%s\" HorizontalUnit=\"%s\" "
                     u"VerticalUnit=\"%s\"/>",
                     Num(d.HorizontalPixel), Num(d.VerticalPixel), hu, vu);
    writer.PrintLine(in, u"<DegScaleDenomi>%s</DegScaleDenomi>", Num(d.DegScaleDenomi));
  }
  if (d.Type == CoordInfoData::kTypePaper) {
    writer.PrintLine(in, u"<PaperSize>%s,%s</PaperSize>", Num(d.PaperSize[0]), Num(d.PaperSize[1]));
    writer.PrintLine(in, u"<PaperResolution>%s</PaperResolution>", Num(d.PaperResolution[0]));
    writer.PrintLine(in, u"<PaperScaleDenomi>%s</PaperScaleDenomi>", Num(d.PaperScaleDenomi));
    writer.PrintLine(in, u"<PaperOrigin>%s,%s</PaperOrigin>", Num(d.PaperOrigin.y), Num(d.PaperOrigin.x));
  }
  writer.PrintLine(in, u"<CoordZ Offset=\"%s\" Factor=\"%s\"/>", Num(d.ZOffset), Num(d.ZFactor));
  writer.PrintLine(in, u"<Projection Projection=\"%d\" OrgPos=\"%s,%s\" iEP=\"%d\" MO=\"%.6f\"/>", d.Projection,
                   Num(d.OrgPos.y), Num(d.OrgPos.x), d.iEP, d.MO);
  writer.PrintLine(depth, u"</CoordInfo>");
  return 1;
}

int CoordInfo::ReadXml(const COXParserElement* element) {
  if (!element || element->GetName() != u"CoordInfo") return 0;
  CoordInfoData& d = m_data;
  FrameRead rectFrame, degFrame;
  for (size_t i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    if (!object || object->GetType() != kOxElement) continue;
    const auto* e = static_cast<const COXParserElement*>(object);
    const KwString& name = e->GetName();
    const KwString text = KwXmlGetText(e);
    if (name == u"CoordType") {
      if (const COXAttribute* a = Attr(e, u"Type")) d.Type = uint8_t(KwXmlGetAttrInt(a));
      if (const COXAttribute* a = Attr(e, u"JGD")) d.JGD = uint8_t(KwXmlGetAttrInt(a));
    } else if (name == u"CoordZ") {
      d.ZOffset = AttrDouble(e, u"Offset", d.ZOffset);
      d.ZFactor = AttrDouble(e, u"Factor", d.ZFactor);
    } else if (name == u"RectQP") {
      ReadNumbers(text, {&d.RectCorners[0].y, &d.RectCorners[0].x, &d.RectCorners[2].y, &d.RectCorners[2].x});
    } else if (name == u"RectFrame") {
      ReadFrameElement(e, rectFrame);
    } else if (name == u"DegFrame") {
      ReadFrameElement(e, degFrame);
    } else if (name == u"RectKei") {
      d.RectKei = KwXmlGetTextInt(e);
    } else if (name == u"UtmZone") {
      d.UtmZone = KwXmlGetTextInt(e);
    } else if (name == u"RectResolution") {
      d.RectResolution[0] = d.RectResolution[1] = KwWtof(text);
    } else if (name == u"PaperResolution") {
      d.PaperResolution[0] = d.PaperResolution[1] = KwWtof(text);
    } else if (name == u"RectScaleDenomi") {
      d.RectScaleDenomi = KwWtof(text);
    } else if (name == u"DegScaleDenomi") {
      d.DegScaleDenomi = KwWtof(text);
    } else if (name == u"PaperScaleDenomi") {
      d.PaperScaleDenomi = KwWtof(text);
    } else if (name == u"DegQP") {
      const size_t comma = text.find(u',');
      _FPOINT p0, p2;
      if (comma != KwString::npos && ParseDegPoint(KwStringView(text).substr(0, comma), p0) &&
          ParseDegPoint(KwStringView(text).substr(comma + 1), p2)) {
        d.DegCorners[0].x = p0.x, d.DegCorners[0].y = p0.y;
        d.DegCorners[2].x = p2.x, d.DegCorners[2].y = p2.y;
      }
    } else if (name == u"DegResolution") {
      d.HorizontalPixel = AttrDouble(e, u"HorizontalPixel", d.HorizontalPixel);
      d.VerticalPixel = AttrDouble(e, u"VerticalPixel", d.VerticalPixel);
      if (const COXAttribute* a = Attr(e, u"HorizontalUnit"))
        d.HorizontalUnit = KwParseDegrees(KwXmlGetAttr(a).c_str());
      if (const COXAttribute* a = Attr(e, u"VerticalUnit")) d.VerticalUnit = KwParseDegrees(KwXmlGetAttr(a).c_str());
    } else if (name == u"PaperSize") {
      ReadNumbers(text, {&d.PaperSize[0], &d.PaperSize[1]});
    } else if (name == u"PaperOrigin") {
      ReadNumbers(text, {&d.PaperOrigin.y, &d.PaperOrigin.x});
    } else if (name == u"Projection") {
      const COXAttribute* kind = Attr(e, u"Projection");
      if (!kind) kind = Attr(e, u"iProjection");
      if (kind) d.Projection = KwXmlGetAttrInt(kind);
      if (const COXAttribute* a = Attr(e, u"iEP")) d.iEP = KwXmlGetAttrInt(a);
      d.MO = AttrDouble(e, u"MO", d.MO);
      if (const COXAttribute* a = Attr(e, u"OrgPos")) ReadNumbers(KwXmlGetAttr(a), {&d.OrgPos.y, &d.OrgPos.x});
    }
  }
  // The full frames carry more than the two-corner elements, so they win whatever the
  // order in which the children came.
  ApplyFrame(rectFrame, d.RectCorners, d.RectFrameMode, d.FreeCorners);
  ApplyFrame(degFrame, d.DegCorners, d.DegFrameMode, d.FreeCorners);
  Recalc();
  return 1;
}
