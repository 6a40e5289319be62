#include "model/project/VltSysEnv.h"

#include <cmath>
#include <limits>

#include "foundation/KwNumFormat.h"
#include "model/base/VltSection.h"
#include "platform/CFile.h"
#include "platform/KwBinary.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

constexpr VltUnitRow kLengthUnits[] = {
    {u"(mm)", 1000.0},
    {u"(cm)", 100.0},
    {u"(m)", 1.0},
    {u"(km)", 0.001},
    {u"(ml)", 0.0006213711922373339},
    {u"(nm)", 0.0005399568034557236},
    {u"(inch)", 39.3701},
    {u"(feet)", 3.28084},
    {u"(yard)", 1.093613},
    {u"(尺)", 3.3},
    {u"(間)", 0.55},
};

constexpr VltUnitRow kAreaUnits[] = {
    {u"(mm2)", 1000000.0},
    {u"(cm2)", 10000.0},
    {u"(m2)", 1.0},
    {u"(a)", 0.01},
    {u"(ha)", 0.0001},
    {u"(km2)", 0.000001},
    {u"(inch2)", 1550.0031000062002},
    {u"(feet2)", 10.76391},
    {u"(yard2)", 1.19599},
    {u"(ml2)", 3.861021585424458e-07},
    {u"(acre)", 0.00024710516301527604},
    {u"(坪)", 0.30249955381315813},
    {u"(畝)", 0.010083328627779975},
    {u"(反)", 0.0010083328627779973},
    {u"(町)", 0.00010083328627779973},
    {u"(東京ドーム)", 2.1388086835632552e-05},
};

void ApplyTable(std::span<const VltUnitRow> table, const KwString& text, double& factor) {
  for (const VltUnitRow& row : table)
    if (KwAsciiEqualNoCase(text, row.text)) {
      factor = row.factor;
      return;
    }
}

// The longest string entry a block may hold, in UTF-16 units; longer counts read as empty.
constexpr int32_t kMaxStringUnits = 0x4000000;

// The font every environment starts from: the system's default GUI font.
LOGFONTW DefaultGuiLogFont() {
  LOGFONTW font;
  COLORREF unused = 0;
  KwXmlGetFont(nullptr, font, unused);
  return font;
}

void WriteLimits(KwBinaryWriter& w, const VltSymbolSizeLimits& s) {
  w.WriteI32(s.Size);
  w.WriteI32(s.Reserved);
  w.WriteF64(s.MinSymbolSize);
  w.WriteF64(s.MaxSymbolSize);
  w.WriteI32(s.MinSymbolHide);
  w.WriteI32(s.MaxSymbolHide);
  w.WriteBytes(s.Spare.data(), s.Spare.size());
}

bool ReadLimits(KwBinaryReader& r, VltSymbolSizeLimits& s) {
  VltSymbolSizeLimits t;
  t.Size = r.I32();
  t.Reserved = r.I32();
  t.MinSymbolSize = r.F64();
  t.MaxSymbolSize = r.F64();
  t.MinSymbolHide = r.I32();
  t.MaxSymbolHide = r.I32();
  r.ReadBytes(t.Spare.data(), t.Spare.size());
  if (!r.ok()) return false;
  s = t;
  return true;
}

// Entry 34 packs two flags: bit 0 and bit 8.
int32_t PackTipFlags(const VltSysEnv& e) { return (e.AttrTipBk ? 1 : 0) | ((e.AttrTipQShape ? 1 : 0) << 8); }

// The entry tables read best one entry to a line.
// clang-format off
void WriteEntry(const VltSysEnv& e, int n, KwBinaryWriter& w) {
  switch (n) {
    case 1: w.WriteI32(e.CrossHair1); break;
    case 2: w.WriteI32(e.CrossHair2); break;
    case 3: w.WriteF64(e.MinTextSize); break;
    case 4: w.WriteF64(e.MaxTextSize); break;
    case 5: w.WriteI32(e.MinTextFix); break;
    case 6: w.WriteI32(e.MaxTextFix); break;
    case 7: w.WriteString(e.Separator); break;
    case 8: w.WriteI32(e.AttrInqMode); break;
    case 9: w.WriteF64(e.MinScaleDenomi); break;
    case 10: w.WriteF64(e.MinScaleRate); break;
    case 11: w.WriteI32(e.ApertureMode); break;
    case 12: w.WriteI32(e.DispAperture); break;
    case 13: w.WriteF64(e.ApertureSize); break;
    case 14: w.WriteI32(e.RotSymbol); break;
    case 15: w.WriteI32(e.RotText); break;
    case 16: for (double v : e.MarkSizes) w.WriteF64(v); break;
    case 17: w.WriteI32(e.LengthDecimal); break;
    case 18: w.WriteI32(e.LengthRound); break;
    case 19: w.WriteF64(e.LengthUnit); break;
    case 20: w.WriteString(e.LengthUnitText); break;
    case 21: w.WriteI32(e.AreaDecimal); break;
    case 22: w.WriteI32(e.AreaRound); break;
    case 23: w.WriteF64(e.AreaUnit); break;
    case 24: w.WriteString(e.AreaUnitText); break;
    case 25: w.WriteI32(e.StatusBar1); break;
    case 26: w.WriteI32(e.StatusBar2); break;
    case 27: w.WriteI32(e.StatusBar1_Decimal); break;
    case 28: w.WriteI32(e.StatusBar2_Decimal); break;
    case 29: w.WriteU32(e.SnapFlag); break;
    case 30: w.WriteI32(e.ImageDrawMode); break;
    case 31: w.WriteI32(e.DrawAttrWnd); break;
    case 32: w.WriteI32(e.LupeWnd); break;
    case 33: w.WriteI32(e.AttrTip); break;
    case 34: w.WriteI32(PackTipFlags(e)); break;
    case 35: for (int32_t v : e.Tip) w.WriteI32(v); break;
    case 37: w.WriteF64(e.MinViewScaleDenomi); break;
    case 38: w.WriteF64(e.MaxViewScaleDenomi); break;
    case 39: w.WriteI32(e.StatusBar3); break;
    case 40: w.WriteI32(e.StatusBar3_Decimal); break;
    case 41: w.WriteI32(e.StatusBar1_Zone); break;
    case 42: w.WriteI32(e.StatusBar2_Zone); break;
    case 43: w.WriteI32(e.ReservedInt1); break;
    case 44: w.WriteString(e.CreditText); break;
    case 45: e.CreditFont.Write(w); break;
    case 46:
      w.WriteI32(e.CreditFlags);
      w.WriteI32(e.CreditPosition);
      w.WriteU32(e.CreditTextColor);
      w.WriteU32(e.CreditBkColor);
      break;
    case 47: e.TipFont.Write(w); break;
    case 48: w.WriteU32(e.TipFontColor); break;
    case 49: for (int32_t v : e.MarkForms) w.WriteI32(v); break;
    case 50: w.WriteI32(e.PictureCacheSize); break;
    case 51: w.WriteI32(e.ReservedInt2); break;
    case 52: w.WriteI32(e.HeightDecimal); break;
    case 53: w.WriteI32(e.HeightRound); break;
    case 54: w.WriteF64(e.HeightUnit); break;
    case 55: w.WriteString(e.HeightUnitText); break;
    case 56: WriteLimits(w, e.SymbolSizeLimits); break;
    default: break;
  }
}

// Reads one entry from a reader that ends where the block ends. False when a fixed-size
// entry or a string's units run past the block; the fonts and the credit colours are
// left as they are when their record is cut short (the form has always allowed that).
bool ReadEntry(VltSysEnv& e, int n, KwBinaryReader& r, bool& tipFontRead) {
  auto i32 = [&r](int32_t& v) { return r.ReadI32(v); };
  auto f64 = [&r](double& v) { return r.ReadF64(v); };
  auto text = [&r](KwString& v) {
    int32_t count = 0;
    if (!r.ReadI32(count)) return false;
    if (count < 1 || count > kMaxStringUnits) {
      v.clear();
      return true;
    }
    if (static_cast<uint64_t>(count) * 2 > r.Remaining()) return false;
    KwString s(static_cast<size_t>(count), u'\0');
    for (char16_t& c : s) c = static_cast<char16_t>(r.U16());
    v = std::move(s);
    return true;
  };
  switch (n) {
    case 1: return i32(e.CrossHair1);
    case 2: return i32(e.CrossHair2);
    case 3: return f64(e.MinTextSize);
    case 4: return f64(e.MaxTextSize);
    case 5: return i32(e.MinTextFix);
    case 6: return i32(e.MaxTextFix);
    case 7: return text(e.Separator);
    case 8: return i32(e.AttrInqMode);
    case 9: return f64(e.MinScaleDenomi);
    case 10: return f64(e.MinScaleRate);
    case 11: return i32(e.ApertureMode);
    case 12: return i32(e.DispAperture);
    case 13: return f64(e.ApertureSize);
    case 14: return i32(e.RotSymbol);
    case 15: return i32(e.RotText);
    case 16: {
      if (r.Remaining() < e.MarkSizes.size() * 8) return false;
      for (double& v : e.MarkSizes) v = r.F64();
      return true;
    }
    case 17: return i32(e.LengthDecimal);
    case 18: return i32(e.LengthRound);
    case 19: return f64(e.LengthUnit);
    case 20: return text(e.LengthUnitText);
    case 21: return i32(e.AreaDecimal);
    case 22: return i32(e.AreaRound);
    case 23: return f64(e.AreaUnit);
    case 24: return text(e.AreaUnitText);
    case 25: return i32(e.StatusBar1);
    case 26: return i32(e.StatusBar2);
    case 27: return i32(e.StatusBar1_Decimal);
    case 28: return i32(e.StatusBar2_Decimal);
    case 29: return r.ReadU32(e.SnapFlag);
    case 30: return i32(e.ImageDrawMode);
    case 31: return i32(e.DrawAttrWnd);
    case 32: return i32(e.LupeWnd);
    case 33: return i32(e.AttrTip);
    case 34: {
      int32_t v = 0;
      if (!r.ReadI32(v)) return false;
      e.AttrTipBk = v & 1;
      e.AttrTipQShape = (v >> 8) & 1;
      return true;
    }
    case 35: {
      if (r.Remaining() < 16) return false;
      for (int32_t& v : e.Tip) v = r.I32();
      return true;
    }
    case 37: return f64(e.MinViewScaleDenomi);
    case 38: return f64(e.MaxViewScaleDenomi);
    case 39: return i32(e.StatusBar3);
    case 40: return i32(e.StatusBar3_Decimal);
    case 41: return i32(e.StatusBar1_Zone);
    case 42: return i32(e.StatusBar2_Zone);
    case 43: return i32(e.ReservedInt1);
    case 44: return text(e.CreditText);
    case 45:
    case 47: {
      LOGFONTW font;
      if (r.Remaining() >= LOGFONTW::kSize && font.Read(r)) {
        (n == 45 ? e.CreditFont : e.TipFont) = font;
        if (n == 47) tipFontRead = true;
      }
      return true;
    }
    case 46: {
      if (r.Remaining() < 16) return true;
      e.CreditFlags = r.I32();
      e.CreditPosition = r.I32();
      e.CreditTextColor = r.U32();
      e.CreditBkColor = r.U32();
      return true;
    }
    case 48: return !tipFontRead || r.ReadU32(e.TipFontColor);
    case 49: {
      if (r.Remaining() < e.MarkForms.size() * 4) return false;
      for (int32_t& v : e.MarkForms) v = r.I32();
      return true;
    }
    case 50: return i32(e.PictureCacheSize);
    case 51: return i32(e.ReservedInt2);
    case 52: return i32(e.HeightDecimal);
    case 53: return i32(e.HeightRound);
    case 54: return f64(e.HeightUnit);
    case 55: return text(e.HeightUnitText);
    case 56: return ReadLimits(r, e.SymbolSizeLimits);
    default: return true;
  }
}

// clang-format on

void SetBlockError(const char* why) {
  KwSetLastError(kKwErrBadFormat, std::string_view(std::string("System environment block: ") + why));
}

}  // namespace

std::span<const VltUnitRow> LengthUnitTable() { return kLengthUnits; }
std::span<const VltUnitRow> AreaUnitTable() { return kAreaUnits; }

VltSysEnv::VltSysEnv() {
  TipFont = DefaultGuiLogFont();
  CreditFont = DefaultGuiLogFont();
}

std::vector<uint8_t> VltSysEnv::WriteBlockBytes() const {
  KwBinaryWriter w;
  w.WriteI32(kHeaderSize);
  w.WriteI32(0);  // total length, filled in below
  w.WriteI32(kSlotCount);
  w.WriteI32(kVersion);
  w.WriteZeros(16 + kSlotCount * 4);
  std::array<uint32_t, kSlotCount> offsets{};
  for (int n = 1; n <= 56; ++n) {
    if (n == 36) continue;
    offsets[n] = static_cast<uint32_t>(w.Size());
    WriteEntry(*this, n, w);
  }
  std::vector<uint8_t> block = w.TakeBuffer();
  auto put = [&block](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) block[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(4, static_cast<uint32_t>(block.size()));
  for (int i = 0; i < kSlotCount; ++i) put(kHeaderSize + 4 * i, offsets[i]);
  return block;
}

int VltSysEnv::WriteBlock(CFile& file) {
  const std::vector<uint8_t> block = WriteBlockBytes();
  file.Write(block.data(), static_cast<uint32_t>(block.size()));
  return 1;
}

int VltSysEnv::ReadBlock(CFile& file, int64_t /*length: the block carries its own*/) {
  uint8_t head[kHeaderSize];
  if (file.Read(head, kHeaderSize) != kHeaderSize) {
    SetBlockError("the header is cut short");
    return 0;
  }
  KwBinaryReader hr(std::span<const uint8_t>(head, kHeaderSize));
  const int32_t headerSize = hr.I32();
  const int32_t total = hr.I32();
  if (headerSize != kHeaderSize) {
    SetBlockError("the header size is not 32");
    return 0;
  }
  // The total is checked against the bytes really there before anything is allocated.
  if (total < kFirstEntry || static_cast<uint64_t>(total - kHeaderSize) > VltBytesLeft(file)) {
    SetBlockError("the stated length does not fit the data");
    return 0;
  }
  std::vector<uint8_t> block(static_cast<size_t>(total));
  std::copy(head, head + kHeaderSize, block.begin());
  if (!VltReadExact(file, block.data() + kHeaderSize, block.size() - kHeaderSize)) {
    SetBlockError("the block is cut short");
    return 0;
  }
  return ReadBlockBytes(block);
}

int VltSysEnv::ReadBlockBytes(std::span<const uint8_t> block) {
  KwBinaryReader hr(block);
  const int32_t headerSize = hr.I32();
  const int32_t total = hr.I32();
  if (!hr.ok() || headerSize != kHeaderSize) {
    SetBlockError("the header is not that of an environment block");
    return 0;
  }
  if (total < kFirstEntry || static_cast<uint64_t>(total) > block.size()) {
    SetBlockError("the stated length does not fit the data");
    return 0;
  }
  block = block.first(static_cast<size_t>(total));
  hr.Skip(kHeaderSize - 8);
  std::array<uint32_t, kSlotCount> offsets{};
  for (uint32_t& offset : offsets) offset = hr.U32();

  // Entries are read into a copy, so a block that turns out bad changes nothing.
  VltSysEnv next = *this;
  bool tipFontRead = false;
  for (int n = 1; n < kSlotCount; ++n) {
    const uint32_t offset = offsets[n];
    if (offset == 0 || n == 36 || n > 56) continue;
    if (offset < static_cast<uint32_t>(kFirstEntry) || offset >= block.size()) {
      SetBlockError("an entry lies outside the block");
      return 0;
    }
    KwBinaryReader r(block.subspan(offset));
    if (!ReadEntry(next, n, r, tipFontRead)) {
      SetBlockError("an entry runs past the end of the block");
      return 0;
    }
  }
  if (next.SymbolSizeLimits.Size != VltSymbolSizeLimits::kSize) {
    next.SymbolSizeLimits = VltSymbolSizeLimits();
    next.SymbolSizeLimits.Size = 0;
  }
  next.ApplyUnitFactors();
  *this = std::move(next);
  return 1;
}

void VltSysEnv::ApplyUnitFactors() {
  ApplyTable(kLengthUnits, LengthUnitText, LengthUnit);
  ApplyTable(kAreaUnits, AreaUnitText, AreaUnit);
  ApplyTable(kLengthUnits, HeightUnitText, HeightUnit);
}

// ---- XML ---------------------------------------------------------------------------------

int32_t VltSysEnv::WriteXml(KwXmlWrite& writer, int level) const {
  auto d = [](double v) { return FormatXmlDouble(v); };
  auto t = [](const KwString& v) { return XmlEscapeAttr(v); };
  writer.PrintLine(level, u"<SystemEnvParams>");
  writer.PrintLine(level, u"<ENV1 MinViewScaleDenomi=\"%s\" MaxViewScaleDenomi=\"%s\"", d(MinViewScaleDenomi),
                   d(MaxViewScaleDenomi));
  writer.PrintLine(level,
                   u"      CrossHair1=\"%d\" CrossHair2=\"%d\" MinTextSize=\"%s\" MaxTextSize=\"%s\" "
                   u"MinTextFix=\"%d\" MaxTextFix=\"%d\"",
                   CrossHair1, CrossHair2, d(MinTextSize), d(MaxTextSize), MinTextFix, MaxTextFix);
  writer.PrintLine(level, u"      Separator=\"%s\" />", t(Separator));
  writer.PrintLine(level,
                   u"<ENV2 AttrInqMode=\"%d\" MinScaleDenomi=\"%s\" MinScaleRate=\"%s\" ApertureSize=\"%s\" "
                   u"ApertureMode=\"%d\" DispAperture=\"%d\"",
                   AttrInqMode, d(MinScaleDenomi), d(MinScaleRate), d(ApertureSize), ApertureMode, DispAperture);
  writer.PrintLine(level,
                   u"      RotSymbol=\"%d\" RotText=\"%d\" VertexMetric=\"%s\" ArrowMetric=\"%s\" "
                   u"NodeMetric=\"%s\" PntMetric=\"%s\"",
                   RotSymbol, RotText, d(MarkSizes[0]), d(MarkSizes[1]), d(MarkSizes[2]), d(MarkSizes[3]));
  writer.PrintLine(level,
                   u"      VertexPattern=\"%d\" ArrowPattern=\"%d\" TNodePattern=\"%d\" JNodePattern=\"%d\" "
                   u"PntPattern=\"%d\"",
                   MarkForms[0], MarkForms[1], MarkForms[2], MarkForms[3], MarkForms[4]);
  writer.PrintLine(level, u"     LengthDecimal=\"%d\" LengthUnit=\"%s\" LengthUnitText=\"%s\" LengthRound=\"%d\"",
                   LengthDecimal, d(LengthUnit), t(LengthUnitText), LengthRound);
  writer.PrintLine(level, u"     AreaDecimal=\"%d\" AreaUnit=\"%s\" AreaUnitText=\"%s\" AreaRound=\"%d\"", AreaDecimal,
                   d(AreaUnit), t(AreaUnitText), AreaRound);
  writer.PrintLine(level,
                   u"     StatusBar1=\"%d\" StatusBar2=\"%d\" StatusBar3=\"%d\" StatusBar1_Decimal=\"%d\" "
                   u"StatusBar2_Decimal=\"%d\" StatusBar3_Decimal=\"%d\"",
                   StatusBar1, StatusBar2, StatusBar3, StatusBar1_Decimal, StatusBar2_Decimal, StatusBar3_Decimal);
  writer.PrintLine(level, u"     ImageDrawMode=\"%d\" DrawAttrWnd=\"%d\" LupeWnd=\"%d\" SnapFlag=\"%08X\" />",
                   ImageDrawMode, DrawAttrWnd, LupeWnd, SnapFlag);
  writer.PrintLine(level, u"<ENV3 AttrTip=\"%d\" AttrTipBk=\"%d\" AttrTipQShape=\"%d\"", AttrTip, AttrTipBk,
                   AttrTipQShape);
  writer.PrintLine(level, u"     Tip1=\"%d\" Tip2=\"%d\" Tip3=\"%d\" Tip4=\"%d\">", Tip[0], Tip[1], Tip[2], Tip[3]);
  writer.WriteFont(level + 1, TipFont, TipFontColor);
  writer.PrintLine(level, u"</ENV3>");
  writer.PrintLine(level, u"</SystemEnvParams>");
  return 1;
}

int32_t VltSysEnv::ReadXml(const COXParserElement* element) {
  if (!element || !KwAsciiEqualNoCase(element->GetName(), u"SystemEnvParams")) return 0;
  for (size_t i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    if (object && object->GetType() == kOxElement) ReadXmlEnv(static_cast<const COXParserElement*>(object));
  }
  ApplyUnitFactors();
  return 1;
}

namespace {

// A double read as an integer, cut toward zero; values no int32 holds give 0.
int32_t TruncatedInt(const COXAttribute* a) {
  const double v = std::trunc(KwXmlGetAttrDouble(a));
  if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())) return 0;
  return static_cast<int32_t>(v);
}

struct AttrSlot {
  const char16_t* name;
  enum Kind { kInt, kDouble, kTrunc, kText, kHex } kind;
  void* field;
};

void ReadSlots(const COXParserElement* element, std::initializer_list<AttrSlot> slots) {
  for (size_t i = 0; i < element->NumAttributes(); ++i) {
    const COXAttribute* a = element->GetAttribute(i);
    for (const AttrSlot& slot : slots) {
      if (!KwAsciiEqualNoCase(a->GetName(), slot.name)) continue;
      switch (slot.kind) {
        case AttrSlot::kInt:
          *static_cast<int32_t*>(slot.field) = KwXmlGetAttrInt(a);
          break;
        case AttrSlot::kDouble:
          *static_cast<double*>(slot.field) = KwXmlGetAttrDouble(a);
          break;
        case AttrSlot::kTrunc:
          *static_cast<int32_t*>(slot.field) = TruncatedInt(a);
          break;
        case AttrSlot::kText:
          *static_cast<KwString*>(slot.field) = KwXmlGetAttr(a);
          break;
        case AttrSlot::kHex:
          *static_cast<uint32_t*>(slot.field) = KwHexToInt(KwXmlGetAttr(a).c_str());
          break;
      }
      break;
    }
  }
}

}  // namespace

void VltSysEnv::ReadXmlEnv(const COXParserElement* element) {
  if (!element) return;
  const KwString& name = element->GetName();
  using S = AttrSlot;
  if (KwAsciiEqualNoCase(name, u"ENV1")) {
    ReadSlots(element, {{u"MinViewScaleDenomi", S::kDouble, &MinViewScaleDenomi},
                        {u"MaxViewScaleDenomi", S::kDouble, &MaxViewScaleDenomi},
                        {u"MinTextSize", S::kDouble, &MinTextSize},
                        {u"MaxTextSize", S::kDouble, &MaxTextSize},
                        {u"CrossHair1", S::kInt, &CrossHair1},
                        {u"CrossHair2", S::kInt, &CrossHair2},
                        {u"MinTextFix", S::kInt, &MinTextFix},
                        {u"MaxTextFix", S::kInt, &MaxTextFix},
                        {u"Separator", S::kText, &Separator}});
  } else if (KwAsciiEqualNoCase(name, u"ENV2")) {
    // The aperture and inquiry attributes the writer puts here are not read back.
    ReadSlots(element, {{u"RotSymbol", S::kInt, &RotSymbol},
                        {u"RotText", S::kInt, &RotText},
                        {u"VertexPattern", S::kInt, &MarkForms[0]},
                        {u"ArrowPattern", S::kInt, &MarkForms[1]},
                        {u"TNodePattern", S::kInt, &MarkForms[2]},
                        {u"JNodePattern", S::kInt, &MarkForms[3]},
                        {u"PntPattern", S::kInt, &MarkForms[4]},
                        {u"LengthDecimal", S::kInt, &LengthDecimal},
                        {u"LengthRound", S::kInt, &LengthRound},
                        {u"AreaDecimal", S::kInt, &AreaDecimal},
                        {u"AreaRound", S::kInt, &AreaRound},
                        {u"VertexMetric", S::kDouble, &MarkSizes[0]},
                        {u"ArrowMetric", S::kDouble, &MarkSizes[1]},
                        {u"NodeMetric", S::kDouble, &MarkSizes[2]},
                        {u"PntMetric", S::kDouble, &MarkSizes[3]},
                        {u"LengthUnit", S::kDouble, &LengthUnit},
                        {u"AreaUnit", S::kDouble, &AreaUnit},
                        {u"LengthUnitText", S::kText, &LengthUnitText},
                        {u"AreaUnitText", S::kText, &AreaUnitText},
                        {u"StatusBar1", S::kTrunc, &StatusBar1},
                        {u"StatusBar2", S::kTrunc, &StatusBar2},
                        {u"StatusBar3", S::kTrunc, &StatusBar3},
                        {u"StatusBar1_Decimal", S::kTrunc, &StatusBar1_Decimal},
                        {u"StatusBar2_Decimal", S::kTrunc, &StatusBar2_Decimal},
                        {u"StatusBar3_Decimal", S::kTrunc, &StatusBar3_Decimal},
                        {u"ImageDrawMode", S::kTrunc, &ImageDrawMode},
                        {u"DrawAttrWnd", S::kTrunc, &DrawAttrWnd},
                        {u"LupeWnd", S::kTrunc, &LupeWnd},
                        {u"SnapFlag", S::kHex, &SnapFlag}});
  } else if (KwAsciiEqualNoCase(name, u"ENV3")) {
    ReadSlots(element, {{u"AttrTip", S::kInt, &AttrTip},
                        {u"AttrTipBk", S::kInt, &AttrTipBk},
                        {u"AttrTipQShape", S::kInt, &AttrTipQShape},
                        {u"Tip1", S::kInt, &Tip[0]},
                        {u"Tip2", S::kInt, &Tip[1]},
                        {u"Tip3", S::kInt, &Tip[2]},
                        {u"Tip4", S::kInt, &Tip[3]}});
    for (size_t i = 0; i < element->NumObjects(); ++i) {
      const COXParserObject* object = element->GetObject(i);
      if (!object || object->GetType() != kOxElement) continue;
      const auto* child = static_cast<const COXParserElement*>(object);
      if (!KwAsciiEqualNoCase(child->GetName(), u"Font")) continue;
      // A font without a colour keeps the colour held so far.
      KwXmlGetFont(child, TipFont, TipFontColor);
      break;
    }
  }
}
