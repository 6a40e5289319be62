// The canonical and display texts of attribute cells.
#include "model/db/VltDbFieldFormat.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/KwAngleText.h"
#include "foundation/KwDecimal.h"
#include "foundation/KwDecimalRound.h"
#include "foundation/KwNumFormat.h"
#include "model/db/VltCellSummary.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDateTime.h"
#include "model/db/VltDbField.h"
#include "platform/KwBinary.h"
#include "platform/KwFormat.h"

namespace {

constexpr size_t kWorkBuffer = 8192;
constexpr size_t kLongText = 16284;

VltCellSummaryHooks& Hooks() {
  static VltCellSummaryHooks hooks;
  return hooks;
}

// Bytes a value of the type code occupies, for the check against the value at hand: the
// cell size of the code read as a kind, except for texts, heap values and unknown codes.
uint32_t ValueBytes(int32_t type) {
  switch (type) {
    case 0:
    case 9:
    case 27:
    case 30:
    case 31:
      return 0;
    case 10:
      return 8;
    case 7:
      return 8;
    default:
      return VltFieldTypeName(type).empty() ? 0 : static_cast<uint32_t>(VltKindCellSize(type));
  }
}

const uint8_t* Bytes(const void* cell) { return static_cast<const uint8_t*>(cell); }
int64_t I64(const uint8_t* c) {
  return static_cast<int64_t>(uint64_t(VltCellU32(c, 0)) | uint64_t(VltCellU32(c, 4)) << 32);
}

bool ReadDecimal(const uint8_t* c, DECIMAL& d) {
  KwBinaryReader in(std::span<const uint8_t>(c, DECIMAL::kSize));
  return d.Read(in);
}

KwString DecimalText(const uint8_t* c) {
  DECIMAL d;
  KwString text;
  if (!ReadDecimal(c, d) || kwdec::ToStr(d, &text) != kS_OK) return {};
  return text;
}

KwString Cut(KwString text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// The "%E" form with the display width and decimals; a three-digit exponent with a
// leading zero loses that zero.
KwString ExponentText(double v, int32_t width, int32_t decimals) {
  KwString text = KwFormat(KwFormat(u"%%%d.%dE", width, decimals), v);
  if (text.size() >= 3 && text[text.size() - 3] == u'0') text.erase(text.size() - 3, 1);
  return text;
}

KwString FileNameOf(KwStringView path) {
  const size_t cut = path.find_last_of(u"/\\");
  return KwString(cut == KwStringView::npos ? path : path.substr(cut + 1));
}

}  // namespace

void VltSetCellSummaryHooks(const VltCellSummaryHooks& hooks) { Hooks() = hooks; }
const VltCellSummaryHooks& VltGetCellSummaryHooks() { return Hooks(); }

int32_t VltBlobTypeOf(const uint8_t* bytes, uint32_t length) {
  if (!bytes || length < kVltBlobHeadSize || VltCellU32(bytes, 0) != kVltBlobMagic) return 0;
  return VltCellI32(bytes, 4);
}

KwString VltBlobDisplayText(const uint8_t* bytes, uint32_t length) {
  if (!bytes || length == 0) return u"blob--";
  const int32_t type = VltBlobTypeOf(bytes, length);
  VltBlobSummary s;
  const bool known = Hooks().blob && type != 0 && Hooks().blob(bytes, length, type, s);
  switch (type) {
    case 1: {
      if (!known || !s.namesKnown || s.fileNames.empty()) return u"blob-file?";
      KwString names;
      for (size_t i = 0; i < s.fileNames.size() && i < 10; ++i) names += u" " + FileNameOf(s.fileNames[i]);
      if (s.fileNames.size() > 10) names += u" ...";
      return s.fileNames.size() > 1 ? KwFormat(u"FILE(%d):%s", static_cast<int32_t>(s.fileNames.size()), names)
                                    : KwFormat(u"FILE:%s", names);
    }
    case 6:
      if (!known || !s.recordingKnown) return {};
      return KwFormat(u"%04d/%02d/%02d %02d:%02d (%d秒)", s.year, s.month, s.day, s.hour, s.minute, s.lengthMs / 1000);
    case 7:
      if (!known || !s.recordingKnown) return {};
      return KwFormat(u"%04d/%02d/%02d %02d:%02d (%d X %d ピクセル)", s.year, s.month, s.day, s.hour, s.minute, s.width,
                      s.height);
    case 3:
      return u"VPAT";
    default:
      return u"blob??";
  }
}

KwString VltDbCellDisplayText(const uint8_t* bytes, uint32_t length) {
  if (!bytes || length == 0) return u"db--";
  if (VltBlobTypeOf(bytes, length) != 4) return u"db??";
  VltDbSummary s;
  if (!Hooks().db || !Hooks().db(bytes, length, s) || !s.readable) return u"db?";
  return KwFormat(u"%s %d X %d", Cut(s.name, 32), s.fieldCount, s.count);
}

KwString VltMakePaddedFormat(int32_t width) { return KwFormat(u"%%s%%%ds%%s", width); }

void VltReplaceBlanks(KwString& text, char16_t c) {
  for (char16_t& ch : text) {
    if (ch == u' ' || ch == u'\u3000') ch = c;
  }
}

void VltDbField::FormatValue(const void* cell, KwString& out, int bufferSize, uint32_t length) const {
  out.clear();
  if (!cell || bufferSize <= 0) return;
  // A value known to be narrower than the type's (a type kept in text cells, a stored
  // link column's key) is not read as that type.
  const uint32_t need = ValueBytes(Type);
  if (need > 0 && length > 0 && length < need) return;
  const uint8_t* c = Bytes(cell);
  switch (Type) {
    case 0:
    case 9:
      out = static_cast<const char16_t*>(cell);
      break;
    case 1:
    case 32:
      out = KwFormat(u"%d", VltCellI32(c, 0));
      break;
    case 2:
      out = KwFormat(KwFormat(u"%%0%dd", Disp1), VltCellI32(c, 0));
      break;
    case 3:
      out = KwFormat(u"%I64d", I64(c));
      break;
    case 4:
    case 10:
    case 16: {
      const double v = VltCellF64(c, 0);
      if (!std::isfinite(v)) break;
      // The record keeps any int32 here; the formatter prints no more places than its
      // width cap, so counts above it are the cap and the sums below cannot overflow.
      const int32_t places = std::min(Disp2, kKwFormatMaxWidth);
      if (Flags & kCurrency) {
        out = KwFormatDoubleBuf(v, places);
      } else if (Flags & kExponent) {
        const int32_t p = std::max(places, 15);
        out = KwFormat(KwFormat(u"%%%d.%dE", std::max(Disp1, p + 4), p), v);
      } else if (Flags & kHEX) {
        KwFormatDmsStr(out, v, places);
      } else {
        KwFormatDouble(out, v, std::max(places + 4, 15));
      }
      break;
    }
    case 5:
      out = KwFormat(u"%d", c[0]);
      break;
    case 6:
      out = KwFormatDms(VltCellF64(c, 0), 3);
      break;
    case 7:
      out = KwFormat(u"%d/%d", VltCellI32(c, 0), VltCellI32(c, 4));
      break;
    case 8:
      out = DecimalText(c);
      break;
    case 11:
      out = VltFontCellText(c);
      break;
    case 12:
      out = VltColorCellText(VltCellU32(c, 0), CmykMode);
      break;
    case 13:
      out = VltTextSizeCellText(c);
      break;
    case 14:
    case 15:
      out = KwFormat(u"%d", c[0]);
      break;
    case 17:
      out = VltCircleCellText(c);
      break;
    case 18:
      out = VltArcArrowCellText(c);
      break;
    case 22:
    case 26:
      out = VltTextBoxCellText(c);
      break;
    case 23:
      out = VltFormatDateTimeStr(DateTimeType, DateTimeTypeEx, VltCellF64(c, 0));
      break;
    case 24:
      out = VltScaleCtrlCellText(c);
      break;
    case 25:
      out = VltTextAttrCellText(c);
      break;
    default:
      break;
  }
  if (out.size() > static_cast<size_t>(bufferSize - 1)) out.resize(static_cast<size_t>(bufferSize - 1));
}

void VltDbField::FormatValueEx(const VltDbField& display, const VltDbField& value, const void* cell, KwString& out,
                               int bufferSize, uint32_t length) {
  out.clear();
  if (!cell || bufferSize <= 0) return;
  const int32_t type = value.Type;
  const uint32_t need = ValueBytes(type);
  const KwString typeName(VltFieldTypeName(type));
  if (need > 0 && length > 0 && length < need) return;
  const uint8_t* c = Bytes(cell);
  const KwString head = display.HeadHide ? KwString() : display.Head;
  const KwString tail = display.TailHide ? KwString() : display.Tail;
  const int32_t disp1 = display.Disp1, disp2 = display.Disp2;
  const int mode = display.ModeEx & 3;
  auto padded = [&](const KwString& text) { return KwFormat(VltMakePaddedFormat(disp1), head, text, tail); };
  auto framed = [&](const KwString& text) { return head + text + tail; };
  const bool currency = (display.Flags & kCurrency) != 0;
  const bool exponent = (display.Flags & kExponent) != 0;
  const bool hex = (display.Flags & kHEX) != 0;
  KwString work;

  switch (type) {
    case 0:
    case 9: {
      KwString text(static_cast<const char16_t*>(cell));
      if (text.size() >= static_cast<size_t>(bufferSize) || text.size() >= kLongText) {
        text.resize(std::min(text.size(), static_cast<size_t>(bufferSize - 1)));
        if (display.BlankMode == 1) VltReplaceBlanks(text, static_cast<char16_t>(display.BlankChar));
        work = std::move(text);
        break;
      }
      if (text.empty() && display.ShowEmpty == 0) break;
      if (display.BlankMode == 1) VltReplaceBlanks(text, static_cast<char16_t>(display.BlankChar));
      work = type == 0 ? framed(text) : padded(text);
      break;
    }
    case 1:
    case 2: {
      const int32_t v = VltCellI32(c, 0);
      if ((display.ZeroNul == 1 && v == 0) || (display.ZeroNul == 2 && v == INT32_MIN)) break;
      if (type == 1 && currency) {
        work = padded(KwFormatDoubleBuf(v, 0));
      } else {
        work = KwFormat(KwFormat(type == 1 ? u"%%s%%%dd%%s" : u"%%s%%0%dd%%s", disp1), head, v, tail);
      }
      break;
    }
    case 3: {
      const int64_t v = I64(c);
      if ((display.ZeroNul == 1 && v == 0) || (display.ZeroNul == 2 && v == INT64_MIN)) break;
      work = currency ? padded(KwFormatDoubleBuf(static_cast<double>(v), 0))
                      : KwFormat(KwFormat(u"%%s%%%dI64d%%s", disp1), head, v, tail);
      break;
    }
    case 4:
    case 10:
    case 16: {
      const double stored = VltCellF64(c, 0);
      double v = type == 16 ? CleanDouble(stored) : stored;
      if (mode != 0) v = RoundDecimalMode(v, disp2, mode);
      if ((display.ZeroNul == 1 && stored == 0) || !std::isfinite(v)) break;
      if (currency && type != 16) {
        work = padded(KwFormatDoubleBuf(v, disp2));
      } else if (exponent || (type != 16 && (v > 1e20 || v < -1e20))) {
        work = padded(ExponentText(v, disp1, disp2));
      } else if (hex) {
        KwString dms;
        KwFormatDmsStr(dms, v, disp2);
        work = padded(dms);
      } else {
        if (type != 16 && mode == 0) v = disp2 > 9 ? CleanDouble(v) : RoundDecimal(v, disp2);
        work = KwFormat(KwFormat(u"%%s%%%d.%df%%s", disp1, disp2), head, v, tail);
      }
      break;
    }
    case 6: {
      double v = CleanDouble(VltCellF64(c, 0));
      if (mode != 0) v = RoundDecimalMode(v, disp2, mode);
      work = framed(KwFormatDms(v, disp2));
      break;
    }
    case 5:
      work = framed(GetBoolText(&display, c[0]));
      break;
    case 7:
      if (VltCellI32(c, 4) > 0) work = KwFormat(u"%s%d/%d%s", head, VltCellI32(c, 0), VltCellI32(c, 4), tail);
      break;
    case 8: {
      DECIMAL d;
      ReadDecimal(c, d);
      if (d.Hi32 == 0 && d.Lo64 == 0 && display.ZeroNul != 0) break;
      const KwString text = DecimalText(c);
      if (!text.empty()) work = framed(text);
      break;
    }
    case 11:
      if (VltCellI32(c, 0) == static_cast<int32_t>(kVltFontCellSize)) {
        const uint32_t color = VltCellU32(c, kVltFontColorOffset);
        const double points =
            std::trunc(std::fabs(static_cast<double>(VltCellI32(c, kVltFontLogFontOffset))) * 72.0 / 96.0 + 0.5);
        work = KwFormat(u"%s %.1f pt %s%s%s %d %d", VltFontCellFace(c), points, (color & 0x80000000u) ? u" F" : u"",
                        (color & 0x07000000u) ? u" S" : u"", c[8] ? u" N" : u"", c[9], c[10]);
      } else {
        work = typeName + u":??";
      }
      break;
    case 12:
      work = VltColorCellText(VltCellU32(c, 0), value.CmykMode);
      break;
    case 13:
      work = VltCellI32(c, 0) == static_cast<int32_t>(kVltTextSizeCellSize)
                 ? KwFormat(u"H:%5.2f W:%5.2f P:%5.2f F:%d", VltCellF64(c, 16), VltCellF64(c, 24), VltCellF64(c, 32),
                            VltCellI32(c, 4))
                 : typeName + u":??";
      break;
    case 14:
      work = c[0] ? u"Mask On" : u"Mask Off";
      break;
    case 15:
      work = VltAlignName(c[0]);
      break;
    case 17:
      work = VltCellI32(c, 0) == static_cast<int32_t>(kVltCircleCellSize)
                 ? KwFormat(u"%s:%5.1f (%d)", typeName, VltCellF64(c, 1512), VltCellI32(c, 1520))
                 : typeName + u":??";
      break;
    case 18:
      work = typeName + (VltCellI32(c, 0) == static_cast<int32_t>(kVltArcArrowCellSize) ? u"" : u"??");
      break;
    case 22:
    case 26:
      work = typeName + (VltCellI32(c, 0) == static_cast<int32_t>(kVltTextBoxCellSize) ? u"" : u"??");
      break;
    case 23: {
      const double v = VltCellF64(c, 0);
      if (v == 0 || std::trunc(v) == kVltEpochDay) break;
      const KwString text = VltFormatDateTimeStr(display.DateTimeType, display.DateTimeTypeEx, v);
      if (text.empty() && display.ShowEmpty == 0) break;
      work = framed(text);
      break;
    }
    case 24:
      work = VltCellI32(c, 0) != 0 ? KwFormat(u"%s:%5.1f %5.1f", typeName, VltCellF32(c, 4), VltCellF32(c, 8))
                                   : typeName + u":??";
      break;
    case 25:
      if (VltCellI32(c, 0) == static_cast<int32_t>(kVltTextAttrCellSize)) {
        const uint8_t* size = c + kVltTextAttrSizeOffset;
        work = KwFormat(u"%s:%s H:%5.1f W:%5.1f P:%5.1f F:%d", typeName, VltFontCellFace(c + kVltTextAttrFontOffset),
                        VltCellF64(size, 16), VltCellF64(size, 24), VltCellF64(size, 32), VltCellI32(size, 4));
      } else {
        work = typeName + u"??";
      }
      break;
    case 27:
      work = typeName + (value.Note && value.Note->IsBound() ? u"" : u"??");
      break;
    case 30:
      work = VltBlobDisplayText(c, length);
      break;
    case 31:
      work = VltDbCellDisplayText(c, length);
      break;
    case 32:
      if (const KwString* text = display.FindEnumText(VltCellI32(c, 0))) work = framed(*text);
      break;
    default:
      break;
  }
  out = Cut(Cut(std::move(work), kWorkBuffer - 1), static_cast<size_t>(bufferSize - 1));
}
