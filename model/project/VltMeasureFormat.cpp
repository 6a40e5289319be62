#include "model/project/VltMeasureFormat.h"

#include "foundation/KwAngleText.h"
#include "foundation/KwDecimalRound.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwTypes.h"
#include "model/project/VltMgr.h"

const KwString& FormatLengthValue(KwString& out, double value, int32_t decimals, int32_t mode, int32_t flags,
                                  const char16_t* unit) {
  const double rounded = RoundDecimalMode(value, decimals, mode);
  if (flags & kVltFormatGrouped)
    KwFormatDoubleStr(out, rounded, decimals);
  else
    KwFormatFixed(out, rounded, decimals);
  if (unit && (flags & kVltFormatWithUnit)) out += unit;
  return out;
}

// ---- the project's formatting, with its environment's units ------------------------------

namespace {

const KwString& FormatGroup(KwString& out, double value, int32_t decimals, int32_t mode, double factor,
                            const KwString& unit, int32_t flags) {
  return FormatLengthValue(out, value * factor, decimals, mode, flags, unit.c_str());
}

// "%.Nf" of the value: the fixed form with that many decimals.
KwString Fixed(double value, int32_t decimals) {
  KwString text;
  KwFormatFixed(text, value, decimals);
  return text;
}

KwString Grouped(double value, int32_t decimals) {
  KwString text;
  KwFormatDoubleStr(text, value, decimals);
  return text;
}

}  // namespace

const KwString& VltMgr::FormatLength(KwString& out, double length, int32_t flags) const {
  const VltSysEnv& e = *m_sysEnv;
  return FormatGroup(out, length, e.LengthDecimal, e.LengthRound, e.LengthUnit, e.LengthUnitText, flags);
}

const KwString& VltMgr::FormatArea(KwString& out, double area, int32_t flags) const {
  const VltSysEnv& e = *m_sysEnv;
  return FormatGroup(out, area, e.AreaDecimal, e.AreaRound, e.AreaUnit, e.AreaUnitText, flags);
}

const KwString& VltMgr::FormatHeight(KwString& out, double height, int32_t flags) const {
  const VltSysEnv& e = *m_sysEnv;
  return FormatGroup(out, height, e.HeightDecimal, e.HeightRound, e.HeightUnit, e.HeightUnitText, flags);
}

const KwString& VltMgr::FormatCoord(KwString& out, const _FPOINT& point, int32_t type, int32_t decimals, bool unit,
                                    bool grouping) const {
  // Longitude and latitude: the decimals argument is the degree formatter's flag word.
  if (type == kVltCoordDegrees) return out = KwFormatLatLonDms(point, decimals);
  const VltSysEnv& e = *m_sysEnv;
  const double rx = RoundDecimalMode(point.x, decimals, e.LengthRound);
  const double ry = RoundDecimalMode(point.y, decimals, e.LengthRound);
  if (type == kVltCoordPaper) {
    // Paper values are printed as given, in millimetres, with the caller's decimals.
    const KwString mm = unit ? KwString(u"(mm)") : KwString();
    auto text = grouping ? Grouped : Fixed;
    return out = text(point.x, decimals) + mm + u" " + text(point.y, decimals) + mm;
  }
  // Plane rectangular coordinates read northing before easting.
  const double first = (type == kVltCoordPlane ? ry : rx) * e.LengthUnit;
  const double second = (type == kVltCoordPlane ? rx : ry) * e.LengthUnit;
  const int32_t n = e.LengthDecimal;
  const KwString suffix = unit ? e.LengthUnitText : KwString();
  auto text = grouping ? Grouped : Fixed;
  return out = text(first, n) + suffix + u" " + text(second, n) + suffix;
}
