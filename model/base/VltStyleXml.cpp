// The style elements of the model's XML: their writers on VltXmlWrite and their readers on
// VltBaseParser, kept together so that every attribute's spelling, vocabulary and number
// form is written and read in one place.
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/KwNumFormat.h"
#include "graphics/style/VSymbol.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "platform/KwFormat.h"
#include "xml/KwXmlValue.h"

namespace {

struct Word {
  const char16_t* text;
  int32_t value;
};

constexpr Word kPenStyles[] = {{u"SOLID", 0},      {u"DASH", 1}, {u"DOT", 2},    {u"DASHDOT", 3},
                               {u"DASHDOTDOT", 4}, {u"NULL", 5}, {u"AURORA", 6}, {u"USERSTYLE", 7}};
constexpr Word kEndCaps[] = {{u"ROUND", 0}, {u"SQUARE", 256}, {u"FLAT", 512}};
constexpr Word kJoins[] = {{u"ROUND", 0}, {u"BEVEL", 4096}, {u"MITER", 8192}};
constexpr Word kPenPatterns[] = {{u"SOLID", 0},     {u"BITMAP", 1},    {u"BDIAGONAL", 2},  {u"CROSS", 3},
                                 {u"DIAGCROSS", 4}, {u"FDIAGONAL", 5}, {u"HORIZONTAL", 6}, {u"VERTICAL", 7}};
constexpr Word kBrushPatterns[] = {{u"SOLID", 0},     {u"BITMAP", 1},    {u"BDIAGONAL", 2},  {u"CROSS", 3},
                                   {u"DIAGCROSS", 4}, {u"FDIAGONAL", 5}, {u"HORIZONTAL", 6}, {u"VERTICAL", 7},
                                   {u"HOLLOW", 8},    {u"SYMBOL", 9},    {u"AURORA", 63}};
constexpr Word kBrushModes[] = {{u"NONE", 0},
                                {u"TRANSPARENT", 1},
                                {u"PATHGRADIENT", 2},
                                {u"PATHGRADIENT_EC", 3},
                                {u"PATHGRADIENT_SURF", 4},
                                {u"PATHGRADIENT_SURF_EC", 5},
                                {u"LINEARGRADIENT_0", 10},
                                {u"LINEARGRADIENT_45", 11},
                                {u"LINEARGRADIENT_90", 12},
                                {u"LINEARGRADIENT_135", 13},
                                {u"LINEARGRADIENT_180", 14},
                                {u"LINEARGRADIENT_225", 15},
                                {u"LINEARGRADIENT_270", 16},
                                {u"LINEARGRADIENT_315", 17}};
// Vector-pattern bits of a pen's VpatPen element.
constexpr Word kVpatCaps[] = {{u"ROUND", 0}, {u"SQUARE", 1}, {u"FLAT", 2}};
constexpr Word kVpatJoins[] = {{u"ROUND", 0}, {u"BEVEL", 16}, {u"MITER", 32}};
constexpr Word kVpatFits[] = {{u"SEGMENT", 256}, {u"POLYLINE", 512}};
constexpr Word kLayerDispTypes[] = {{u"NODE", 0}, {u"ARC", 1}, {u"POL", 2}, {u"PNT", 3}};

template <size_t N>
const char16_t* TextOf(const Word (&words)[N], int32_t value) {
  for (const Word& w : words)
    if (w.value == value) return w.text;
  return nullptr;
}

// The value of a word; `found` tells whether the vocabulary holds it.
template <size_t N>
int32_t ValueOf(const Word (&words)[N], KwStringView text, bool* found = nullptr) {
  for (const Word& w : words)
    if (XmlNameIs(text, w.text)) {
      if (found) *found = true;
      return w.value;
    }
  if (found) *found = false;
  return 0;
}

// " Name=\"TEXT\"" (with the leading blank when asked), or nothing for an unknown value.
template <size_t N>
KwString WordAttr(const char16_t* name, const Word (&words)[N], int32_t value, bool leadingBlank) {
  const char16_t* text = TextOf(words, value);
  if (!text) return {};
  return KwFormat(leadingBlank ? u" %s=\"%s\"" : u"%s=\"%s\"", name, text);
}

KwString Caption(const StyleCaption& caption) { return XmlEscapeAttr(CaptionText(caption)); }

uint8_t Byte(const COXAttribute* a) { return static_cast<uint8_t>(KwXmlGetAttrInt(a)); }
float Float(const COXAttribute* a) { return static_cast<float>(KwXmlGetAttrDouble(a)); }

const char16_t* Name(const COXAttribute* a) {
  const char16_t* name = XmlLocalName(a);
  return name ? name : u"";
}
const char16_t* Name(const COXParserElement* e) {
  const char16_t* name = XmlLocalName(e);
  return name ? name : u"";
}

// Calls f for every child element.
template <class F>
void ForChildren(const COXParserElement* element, F f) {
  for (size_t i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    if (object && object->GetType() == kOxElement) f(static_cast<const COXParserElement*>(object));
  }
}

template <class F>
void ForAttributes(const COXParserElement* element, F f) {
  for (size_t i = 0; i < element->NumAttributes(); ++i) f(element->GetAttribute(i));
}

// The head every style record shares (caption, code range); true when the attribute was one of it.
template <class Record>
bool ReadRecordHead(const char16_t* name, const COXAttribute* a, Record& record) {
  if (XmlNameIs(name, u"Caption"))
    record.SetCaption(XmlUnescape(KwXmlGetAttrPtr(a)));
  else if (XmlNameIs(name, u"Range0"))
    record.Range0 = KwXmlGetAttrInt(a);
  else if (XmlNameIs(name, u"Range1"))
    record.Range1 = KwXmlGetAttrInt(a);
  else
    return false;
  return true;
}

StyleBlob ToBlob(PackedDib dib) {
  if (dib.empty()) return nullptr;
  return std::make_shared<std::vector<uint8_t>>(std::move(dib));
}

// The children a fill style and a point symbol share: a picture file or a vector symbol
// as the attached data (with its byte size), and the scale range.
void ReadStyleData(const VltBaseParser& parser, const COXParserElement* child, StyleBlob& data, uint32_t& size,
                   ScaleDispControl& scale) {
  const char16_t* name = Name(child);
  if (XmlNameIs(name, u"BitmapFile")) {
    data = ToBlob(parser.ReadImageRef(child));
    size = static_cast<uint32_t>(PackedDibSize(BlobBytes(data)));
  } else if (XmlNameIs(name, u"VSymbol")) {
    int32_t symbolSize = 0;
    data = parser.ReadVSymbol(child, symbolSize);
    size = static_cast<uint32_t>(symbolSize);
  } else if (XmlNameIs(name, u"ScaleDispControl")) {
    VltBaseParser::ReadScaleDispControl(child, scale);
  }
}

}  // namespace

KwString PenStyleAttr(uint32_t style, int32_t pattern) {
  KwString text;
  if (!(style & 8)) text += WordAttr(u"Style", kPenStyles, static_cast<int32_t>(style & 0xF), false);
  if (style & 0x10000) {
    text += u" Geometric=\"1\"";
    text += WordAttr(u"EndCap", kEndCaps, static_cast<int32_t>(style & 0xF00), true);
    text += WordAttr(u"Join", kJoins, static_cast<int32_t>(style & 0xF000), true);
    text += WordAttr(u"Pattern", kPenPatterns, pattern, true);
  }
  return text;
}

KwString BrushPatternAttr(int32_t pattern, int32_t mode) {
  KwString text;
  if (pattern >= 10 && pattern <= 62)
    text += KwFormat(u" ExHatch=\"%d\"", pattern);
  else
    text += WordAttr(u"Pattern", kBrushPatterns, pattern, false);
  text += WordAttr(u"Mode", kBrushModes, mode, true);
  return text;
}

// ---- writers ---------------------------------------------------------------------------

void VltXmlWrite::WriteScaleDispControl(int32_t depth, const ScaleDispControl& control) {
  PrintLine(depth, u"<ScaleDispControl Ctrl=\"%d\" MinDenomi=\"%s\" MaxDenomi=\"%s\"/>", control.Ctrl,
            FormatXmlDouble(control.MinDenomi), FormatXmlDouble(control.MaxDenomi));
}

void VltXmlWrite::WriteArcPen(int32_t depth, const ArcPen& pen, int32_t level) {
  PrintLine(depth, u"<ArcPen Caption=\"%s\" Range0=\"%d\" Range1=\"%d\"", Caption(pen.Caption), pen.Range0, pen.Range1);
  PrintLine(depth, u"  %s Color=\"%s\" Width=\"%.2f\"", PenStyleAttr(pen.Style, pen.Pattern),
            FormatColorText(pen.Color), static_cast<double>(pen.Width));
  PrintLine(depth, u"  Color2=\"%s\" Alpha2=\"%d\" Gamma=\"%d\" AuroraFlag=\"%d\"", FormatColorText(pen.Color2),
            pen.Alpha2, pen.Gamma, pen.AuroraFlag);
  PrintLine(depth, u"  Alpha=\"%d\" Line2D=\"%d\" GdiplusFlag=\"%d\">", pen.Alpha, pen.Line2D, pen.GdiplusFlag);
  if (pen.DashCount > 0) {
    KwString dashes;
    const int count = std::min<int>(pen.DashCount, 12);
    for (int i = 0; i < count; ++i)
      dashes += KwFormat(i ? u", %.2f" : u"%.2f", static_cast<double>(pen.DashStyle[size_t(i)]));
    PrintLine(depth + 1, u"<DashStyle>%s</DashStyle>", dashes);
  }
  if (pen.PatternBitmap && !GetOption(u"NoData")) {
    const KwString path = WritePatternBitmap(pen.PatternBitmap, u"ArcPenPat");
    if (!path.empty()) PrintLine(depth + 1, u"<BitmapFile>%s</BitmapFile>", XmlEscape(path));
  }
  if (pen.HasVectorPattern()) {
    const auto bits = static_cast<int32_t>(pen.VpatBits);
    KwString tail = WordAttr(u"Fit", kVpatFits, bits & 0xF00, false);
    tail += WordAttr(u"EndCap", kVpatCaps, bits & 0xF, true);
    tail += WordAttr(u"Join", kVpatJoins, bits & 0xF0, true);
    PrintLine(depth + 1, u"<VpatPen Factor=\"%s\" FixSize=\"%d\" WidthCtrl=\"%d\" %s>", FormatXmlFloat(pen.VpatFactor),
              pen.FixSize, pen.WidthCtrl, tail);
    WriteVSymbol(depth + 2, BlobBytes(pen.VectorPattern), level + 1);
    PrintLine(depth + 1, u"</VpatPen>");
  }
  if (level <= 0) WriteScaleDispControl(depth + 1, pen.Scale);
  PrintLine(depth, u"</ArcPen>");
}

void VltXmlWrite::WritePolBrush(int32_t depth, const PolBrush& brush, int32_t level) {
  if (level > 3) return;
  PrintLine(depth, u"<PolBrush Caption=\"%s\" Range0=\"%d\" Range1=\"%d\"", Caption(brush.Caption), brush.Range0,
            brush.Range1);
  PrintLine(depth, u"  %s Color=\"%s\" ColorTP=\"%s\"", BrushPatternAttr(brush.Pattern, brush.Mode),
            FormatColorText(brush.Color), FormatColorText(brush.ColorTP));
  PrintLine(depth,
            u"  Alpha=\"%d\" Alpha2=\"%d\" Gamma=\"%d\" ExBrush=\"%d\" GdiplusFlag=\"%d\" AuroraFlag=\"%d\" "
            u"AuroraWidth=\"%.2f\"",
            brush.Alpha, brush.Alpha2, brush.Gamma, brush.ExBrush, brush.GdiplusFlag, brush.AuroraFlag,
            static_cast<double>(brush.AuroraWidth));
  const int kind = PolBrush::GetPatternKind(&brush) & 3;
  if (GetOption(u"NoData")) {
    PrintLine(depth, u">");
  } else if (brush.Pattern == PolBrush::kBitmap && kind == kImageDib) {
    PrintLine(depth, u">");
    const KwString path = WritePatternBitmap(brush.PatternImage, u"PolBrushPat");
    if (!path.empty()) PrintLine(depth + 1, u"<BitmapFile>%s</BitmapFile>", XmlEscape(path));
  } else if (brush.Pattern == PolBrush::kSymbol && kind == kImageVSymbol) {
    PrintLine(depth, u"  Factor=\"%s\" SizeFix=\"%d\">", FormatXmlDouble(brush.Factor), brush.SizeFix);
    WriteVSymbol(depth + 1, BlobBytes(brush.PatternImage), level + 1);
  } else {
    PrintLine(depth, u">");
  }
  if (level <= 0) WriteScaleDispControl(depth + 1, brush.Scale);
  PrintLine(depth, u"</PolBrush>");
}

void VltXmlWrite::WritePntPat(int32_t depth, const PntPat& pat, int32_t level) {
  const int kind = PntPat::GetImageKind(&pat) & 3;
  KwString attr = KwFormat(u"Caption=\"%s\" Range0=\"%d\" Range1=\"%d\"", Caption(pat.Caption), pat.Range0, pat.Range1);
  if (kind == kImageDib) attr += KwFormat(u" tpMode=\"%d\" ColorTP=\"%s\"", pat.tpMode, FormatColorText(pat.ColorTP));
  if (kind == kImageVSymbol) attr += KwFormat(u" Factor=\"%s\"", FormatXmlDouble(pat.Factor));
  attr += KwFormat(u"  Spot=\"%s,%s\"", FormatXmlDouble(pat.Spot.x), FormatXmlDouble(pat.Spot.y));
  attr += KwFormat(u"  Alpha=\"%d\" ExPat=\"%d\" GdiplusFlag=\"%d\"", pat.Alpha, pat.ExPat, pat.GdiplusFlag);
  PrintLine(depth, u"<PntPat %s>", attr);
  if (!GetOption(u"NoData")) {
    if (kind == kImageDib) {
      const KwString path = WritePatternBitmap(pat.Image, u"PntPat");
      if (!path.empty()) PrintLine(depth + 1, u"<BitmapFile>%s</BitmapFile>", XmlEscape(path));
    } else if (kind == kImageVSymbol) {
      WriteVSymbol(depth + 1, BlobBytes(pat.Image), 1);
    }
  }
  if (level <= 0) WriteScaleDispControl(depth + 1, pat.Scale);
  PrintLine(depth, u"</PntPat>");
}

void VltXmlWrite::WriteVSymbol(int32_t depth, std::span<const uint8_t> symbol, int32_t level) {
  VSymbolHeader header;
  if (!VSymbol::IsVSymbol(symbol) || !header.Read(symbol)) return;
  PrintLine(depth, u"<VSymbol %s>",
            KwFormat(u" Rotation=\"%s\" Rect=\"%s,%s,%s,%s\"", KwFormatDouble(header.Rotation, 6),
                     FormatXmlDouble(header.Rect[0]), FormatXmlDouble(header.Rect[1]), FormatXmlDouble(header.Rect[2]),
                     FormatXmlDouble(header.Rect[3])));
  for (const VPatSegment& segment : VSymbol::Segments(symbol)) {
    const int circle = segment.IsCircle() ? 1 : 0;
    // A segment of neither type carries a pen payload (that is how the reader builds one)
    // and is written as a polyline.
    const bool polygon = (segment.Kind & 0xF) == VPatSegment::kPolygon;
    if (polygon) {
      PrintLine(depth + 1, u"<VPatSegment Type=\"Polygon\" Circle=\"%d\">", circle);
      PolBrush brush;
      segment.Brush().ToPolBrush(brush);
      WritePolBrush(depth + 2, brush, level);
    } else {
      PrintLine(depth + 1, u"<VPatSegment Type=\"Polyline\" Circle=\"%d\">", circle);
      ArcPen pen;
      segment.Pen().ToArcPen(pen);
      WriteArcPen(depth + 2, pen, level);
    }
    std::vector<_FPOINT> points;
    points.reserve(static_cast<size_t>(segment.Count));
    for (int i = 0; i < segment.Count; ++i) points.push_back(segment.Point(i));
    PrintLine(depth + 2, u"<POS>");
    WritePointList(depth + 3, points.data(), points.size());
    PrintLine(depth + 2, u"</POS>");
    PrintLine(depth + 1, u"</VPatSegment>");
  }
  PrintLine(depth, u"</VSymbol>");
}

void VltXmlWrite::WriteLayerDisp(int32_t depth, const LayerDisp* displays) {
  if (!displays) return;
  static constexpr int kOrder[] = {1, 0, 2, 3};  // arc, node, polygon, point
  for (int type : kOrder) {
    for (int bk = 0; bk < 2; ++bk) {
      PrintLine(depth, u"<LayerDisp Type=\"%s\" BK=\"%d\">", TextOf(kLayerDispTypes, type), bk);
      WriteLDShape(depth + 1, displays[type * 2 + bk]);
      PrintLine(depth, u"</LayerDisp>");
    }
  }
}

void VltXmlWrite::WriteLDShape(int32_t depth, const LayerDisp& d) {
  const auto& s = d.LDShape;
  const auto& a = d.LDAttrib;
  PrintLine(depth, u"<LDShape>%d,%d,%d,%d,%d,%d,%d,%d</LDShape>", s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]);
  PrintLine(depth, u"<LDAttrib>%d,%d,%d,%d,%d,%d,%d,%d</LDAttrib>", a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
  PrintLine(depth, u"<LDOptions Horzontal=\"%d\" SizeFix=\"%d\" NoGdiplus=\"%d\" NoMark=\"%d\"/>", d.Horzontal,
            d.SizeFix, d.NoGdiplus, d.NoMark);
  WriteFont(depth, d.Font, d.FontColor);
}

void VltXmlWrite::WriteFontEx(int32_t depth, const LOGFONTW& font, COLORREF color, const FontExtension& extension) {
  KwString colorText;
  if ((color & 0x80000000u) == 0)
    colorText = KwFormat(u"Color=\"%d,%d,%d\"", GetRValue(color), GetGValue(color), GetBValue(color));
  PrintLine(depth,
            u"<FontEx Name=\"%s\" Height=\"%.2f\" Width=\"%.2f\" Escapement=\"%d\" Orientation=\"%d\" Weight=\"%d\" "
            u"Italic=\"%d\" Underline=\"%d\" %s FontSize=\"%d\" FontFlag=\"%d\" FontHeight=\"%s\" FontWidth=\"%s\" "
            u"FontPitch=\"%s\"/>",
            XmlEscapeAttr(font.FaceName()), std::fabs(static_cast<double>(font.lfHeight)) * 72 / 96,
            std::fabs(static_cast<double>(font.lfWidth)) * 72 / 96, font.lfEscapement, font.lfOrientation,
            font.lfWeight, font.lfItalic, font.lfUnderline, colorText, extension.Size == FontExtension::kInUse ? 1 : 0,
            extension.FontFlag, FormatXmlDouble(extension.FontHeight), FormatXmlDouble(extension.FontWidth),
            FormatXmlDouble(extension.FontPitch));
}

// ---- readers ---------------------------------------------------------------------------

int VltBaseParser::ReadScaleDispControl(const COXParserElement* element, ScaleDispControl& control) {
  control = ScaleDispControl{};
  int seen = 0;
  ForAttributes(element, [&](const COXAttribute* a) {
    const char16_t* name = Name(a);
    if (XmlNameIs(name, u"Ctrl")) {
      control.Ctrl = KwXmlGetAttrInt(a);
      seen |= 1;
    } else if (XmlNameIs(name, u"MinDenomi")) {
      control.MinDenomi = Float(a);
      seen |= 2;
    } else if (XmlNameIs(name, u"MaxDenomi")) {
      control.MaxDenomi = Float(a);
      seen |= 4;
    }
  });
  return seen == 7 ? 1 : 0;
}

int VltBaseParser::ReadArcPen(const COXParserElement* element, ArcPen& pen) const {
  pen = ArcPen{};
  ForAttributes(element, [&](const COXAttribute* a) {
    const char16_t* name = Name(a);
    const KwString& text = KwXmlGetAttrPtr(a);
    if (ReadRecordHead(name, a, pen)) return;
    if (XmlNameIs(name, u"Style"))
      pen.Style |= static_cast<uint32_t>(ValueOf(kPenStyles, text));
    else if (XmlNameIs(name, u"Geometric")) {
      if (KwXmlGetAttrInt(a) == 1) pen.Style |= 0x10000;
    } else if (XmlNameIs(name, u"EndCap"))
      pen.Style |= static_cast<uint32_t>(ValueOf(kEndCaps, text));
    else if (XmlNameIs(name, u"Join"))
      pen.Style |= static_cast<uint32_t>(ValueOf(kJoins, text));
    else if (XmlNameIs(name, u"Pattern"))
      pen.Pattern = ValueOf(kPenPatterns, text);
    // Colours keep a fourth number (the top byte) when one is written.
    else if (XmlNameIs(name, u"Color"))
      pen.Color = KwXmlGetAttrColor(a);
    else if (XmlNameIs(name, u"Color2"))
      pen.Color2 = KwXmlGetAttrColor(a);
    else if (XmlNameIs(name, u"Width"))
      pen.Width = Float(a);
    else if (XmlNameIs(name, u"Alpha"))
      pen.Alpha = Byte(a);
    else if (XmlNameIs(name, u"GdiplusFlag"))
      pen.GdiplusFlag = Byte(a);
    else if (XmlNameIs(name, u"AuroraFlag"))
      pen.AuroraFlag = Byte(a);
    else if (XmlNameIs(name, u"Alpha2"))
      pen.Alpha2 = Byte(a);
    else if (XmlNameIs(name, u"Gamma"))
      pen.Gamma = Byte(a);
    else if (XmlNameIs(name, u"Line2D"))
      pen.Line2D = KwXmlGetAttrInt(a);
  });
  ForChildren(element, [&](const COXParserElement* child) {
    const char16_t* name = Name(child);
    if (XmlNameIs(name, u"DashStyle")) {
      KwDoubleArray values;
      ParseDoubleListText(KwXmlGetTextPtr(child), values);
      const intptr_t n = std::min<intptr_t>(values.GetSize(), 12);
      for (intptr_t i = 0; i < n; ++i) pen.DashStyle[size_t(i)] = static_cast<float>(values[i]);
      pen.DashCount = static_cast<uint8_t>(n);
    } else if (XmlNameIs(name, u"BitmapFile")) {
      pen.PatternBitmap = ToBlob(ReadImageRef(child));
    } else if (XmlNameIs(name, u"ScaleDispControl")) {
      ReadScaleDispControl(child, pen.Scale);
    } else if (XmlNameIs(name, u"VpatPen")) {
      ForChildren(child, [&](const COXParserElement* inner) {
        if (!XmlNameIs(Name(inner), u"VSymbol")) return;
        int32_t size = 0;
        pen.VectorPattern = ReadVSymbol(inner, size);  // the last one counts
        pen.VectorPatternSize = size;
      });
      const bool geometric = (pen.Style & 0x10000) != 0;
      ForAttributes(child, [&](const COXAttribute* a) {
        const char16_t* attr = Name(a);
        const KwString& text = KwXmlGetAttrPtr(a);
        bool found = false;
        if (XmlNameIs(attr, u"Factor"))
          pen.VpatFactor = Float(a);
        else if (XmlNameIs(attr, u"FixSize"))
          pen.FixSize = Byte(a);
        else if (XmlNameIs(attr, u"WidthCtrl"))
          pen.WidthCtrl = Byte(a);
        else if (XmlNameIs(attr, u"EndCap")) {
          pen.VpatBits |= static_cast<uint32_t>(ValueOf(kVpatCaps, text, &found));
          if (found && !geometric) pen.Style |= static_cast<uint32_t>(ValueOf(kEndCaps, text));
        } else if (XmlNameIs(attr, u"Join")) {
          pen.VpatBits |= static_cast<uint32_t>(ValueOf(kVpatJoins, text, &found));
          if (found && !geometric) pen.Style |= static_cast<uint32_t>(ValueOf(kJoins, text));
        } else if (XmlNameIs(attr, u"Fit")) {
          pen.VpatBits |= static_cast<uint32_t>(ValueOf(kVpatFits, text));
        }
      });
      if (pen.VectorPattern && pen.VectorPatternSize != 0) pen.VpatBits |= kVpatInUse;
    }
  });
  return 1;
}

int VltBaseParser::ReadPolBrush(const COXParserElement* element, PolBrush& brush) const {
  brush = PolBrush{};
  ForAttributes(element, [&](const COXAttribute* a) {
    const char16_t* name = Name(a);
    const KwString& text = KwXmlGetAttrPtr(a);
    if (ReadRecordHead(name, a, brush)) return;
    if (XmlNameIs(name, u"Pattern"))
      brush.Pattern = static_cast<uint8_t>(ValueOf(kBrushPatterns, text));
    else if (XmlNameIs(name, u"ExHatch"))
      brush.Pattern = Byte(a);
    else if (XmlNameIs(name, u"Mode"))
      brush.Mode = static_cast<uint8_t>(ValueOf(kBrushModes, text));
    else if (XmlNameIs(name, u"Color"))
      brush.Color = KwXmlGetAttrColor(a);
    else if (XmlNameIs(name, u"ColorTP"))
      brush.ColorTP = KwXmlGetAttrColor(a);
    else if (XmlNameIs(name, u"Alpha"))
      brush.Alpha = Byte(a);
    else if (XmlNameIs(name, u"Alpha2"))
      brush.Alpha2 = Byte(a);
    else if (XmlNameIs(name, u"Gamma"))
      brush.Gamma = Byte(a);
    else if (XmlNameIs(name, u"GdiplusFlag"))
      brush.GdiplusFlag = Byte(a);
    else if (XmlNameIs(name, u"AuroraFlag"))
      brush.AuroraFlag = Byte(a);
    else if (XmlNameIs(name, u"SizeFix"))
      brush.SizeFix = Byte(a);
    else if (XmlNameIs(name, u"ExBrush"))
      brush.ExBrush = KwXmlGetAttrInt(a);
    else if (XmlNameIs(name, u"Factor"))
      brush.Factor = Float(a);
    else if (XmlNameIs(name, u"AuroraWidth"))
      brush.AuroraWidth = Float(a);
  });
  ForChildren(element, [&](const COXParserElement* child) {
    ReadStyleData(*this, child, brush.PatternImage, brush.PatternSize, brush.Scale);
  });
  return 1;
}

int VltBaseParser::ReadPntPat(const COXParserElement* element, PntPat& pat) const {
  pat = PntPat{};
  ForAttributes(element, [&](const COXAttribute* a) {
    const char16_t* name = Name(a);
    if (ReadRecordHead(name, a, pat)) return;
    if (XmlNameIs(name, u"tpMode"))
      pat.tpMode = KwXmlGetAttrInt(a);
    else if (XmlNameIs(name, u"ExPat"))
      pat.ExPat = KwXmlGetAttrInt(a);
    else if (XmlNameIs(name, u"ColorTP"))
      pat.ColorTP = KwXmlGetAttrColor(a);
    else if (XmlNameIs(name, u"Spot")) {
      double xy[2] = {0, 0};
      KwXmlGetAttr2Doubles(a, xy);
      pat.Spot = {xy[0], xy[1]};
    } else if (XmlNameIs(name, u"Alpha"))
      pat.Alpha = Byte(a);
    else if (XmlNameIs(name, u"GdiplusFlag"))
      pat.GdiplusFlag = Byte(a);
    else if (XmlNameIs(name, u"Factor"))
      pat.Factor = Float(a);
  });
  ForChildren(element,
              [&](const COXParserElement* child) { ReadStyleData(*this, child, pat.Image, pat.ImageSize, pat.Scale); });
  return 1;
}

StyleBlob VltBaseParser::ReadVSymbol(const COXParserElement* element, int32_t& size) const {
  size = 0;
  if (!element || !XmlNameIs(Name(element), u"VSymbol")) return nullptr;
  constexpr size_t kInitial = 6344;
  auto block = std::make_shared<std::vector<uint8_t>>();
  block->reserve(kInitial);
  block->assign(VSymbolHeader::kSize, 0);
  VSymbolHeader header;
  ForAttributes(element, [&](const COXAttribute* a) {
    const char16_t* name = Name(a);
    if (XmlNameIs(name, u"Rotation")) {
      header.Rotation = Float(a);
    } else if (XmlNameIs(name, u"Rect")) {
      KwFPointArray points;
      KwXmlGetAttrFPoint2List(a, points);
      if (points.GetSize() >= 2) {
        header.Rect[0] = points[0].x;
        header.Rect[1] = points[0].y;
        header.Rect[2] = points[1].x;
        header.Rect[3] = points[1].y;
      }
    }
  });
  int64_t total = 0;
  ForChildren(element, [&](const COXParserElement* child) {
    if (!XmlNameIs(Name(child), u"VPatSegment")) return;
    int32_t flags = 0;
    ForAttributes(child, [&](const COXAttribute* a) {
      const char16_t* name = Name(a);
      if (XmlNameIs(name, u"Type")) {
        const KwString& text = KwXmlGetAttrPtr(a);
        if (XmlNameIs(text, u"Polyline"))
          flags |= VPatSegment::kLine;
        else if (XmlNameIs(text, u"Polygon"))
          flags |= VPatSegment::kPolygon;
      } else if (XmlNameIs(name, u"Circle")) {
        if (KwXmlGetAttrInt(a) != 0) flags |= VPatSegment::kCircle;
      }
    });
    if (flags <= 0) return;
    ArcPen pen;
    PolBrush brush;
    KwFPointArray points;
    ForChildren(child, [&](const COXParserElement* inner) {
      const char16_t* name = Name(inner);
      if (XmlNameIs(name, u"PolBrush")) {
        ReadPolBrush(inner, brush);
        flags = (flags & ~0xF) | VPatSegment::kPolygon;
      } else if (XmlNameIs(name, u"ArcPen")) {
        ReadArcPen(inner, pen);
        flags = (flags & ~0xF) | VPatSegment::kLine;
      } else if (XmlNameIs(name, u"POS")) {
        points.RemoveAll();
        KwXmlGetTextFPoint2List(inner, points);
      }
    });
    const intptr_t n = points.GetSize();
    if (n < 2) return;
    const int64_t segmentSize = static_cast<int64_t>(VPatSegment::kFixedSize) + 24 * static_cast<int64_t>(n);
    // The block's sizes are 32-bit fields: a symbol that would pass them is cut here.
    if (static_cast<int64_t>(block->size()) + segmentSize > std::numeric_limits<int32_t>::max()) return;
    if (block->size() + static_cast<size_t>(segmentSize) >= block->capacity())
      block->reserve(block->size() + static_cast<size_t>(segmentSize) + block->capacity());
    KwBinaryWriter w;
    w.WriteI32(flags);
    w.WriteI32(static_cast<int32_t>(n));
    if ((flags & 0xF) == VPatSegment::kPolygon) {
      SegmentBrush::FromPolBrush(brush).Write(w);
      w.WriteZeros(SegmentPen::kSize - SegmentBrush::kSize);
    } else {
      SegmentPen::FromArcPen(pen).Write(w);
    }
    for (intptr_t i = 0; i < n; ++i) {
      w.WriteF64(points[i].x);
      w.WriteF64(points[i].y);
      w.WriteF64(0);
    }
    block->insert(block->end(), w.Buffer().begin(), w.Buffer().end());
    ++header.SegmentCount;
    total += segmentSize;
  });
  header.HeaderSize = VSymbolHeader::kSize;
  header.SegmentBytes = static_cast<int32_t>(total);
  KwBinaryWriter head;
  header.Write(head);
  std::copy(head.Buffer().begin(), head.Buffer().end(), block->begin());
  block->shrink_to_fit();
  size = static_cast<int32_t>(block->size());
  return block;
}

int VltBaseParser::ReadLayerDisp(const COXParserElement* element, LayerDisp* displays) {
  if (!element || !displays || !XmlNameIs(Name(element), u"LayerDisp")) return 0;
  int32_t type = -1, bk = -1;
  ForAttributes(element, [&](const COXAttribute* a) {
    const char16_t* name = Name(a);
    if (XmlNameIs(name, u"Type")) {
      bool found = false;
      const int32_t value = ValueOf(kLayerDispTypes, KwXmlGetAttrPtr(a), &found);
      if (found) type = value;
    } else if (XmlNameIs(name, u"BK")) {
      bk = KwXmlGetAttrInt(a) != 0 ? 1 : 0;
    }
  });
  if (type < 0 || bk < 0) return 0;
  LayerDisp& d = displays[type * 2 + bk];
  ForChildren(element, [&](const COXParserElement* child) {
    const char16_t* name = Name(child);
    const bool shape = XmlNameIs(name, u"LDShape");
    if (shape || XmlNameIs(name, u"LDAttrib")) {
      KwIntArray values;
      KwXmlGetTextIntList(child, values);
      auto& bytes = shape ? d.LDShape : d.LDAttrib;
      const intptr_t n = std::min<intptr_t>(values.GetSize(), 8);
      for (intptr_t i = 0; i < n; ++i) bytes[size_t(i)] = static_cast<uint8_t>(values[i]);
    } else if (XmlNameIs(name, u"LDOptions")) {
      ForAttributes(child, [&](const COXAttribute* a) {
        const char16_t* attr = Name(a);
        if (XmlNameIs(attr, u"Horzontal"))
          d.Horzontal = Byte(a);
        else if (XmlNameIs(attr, u"SizeFix"))
          d.SizeFix = Byte(a);
        else if (XmlNameIs(attr, u"NoGdiplus"))
          d.NoGdiplus = Byte(a);
        else if (XmlNameIs(attr, u"NoMark"))
          d.NoMark = Byte(a);
      });
    } else if (XmlNameIs(name, u"Font")) {
      KwXmlGetFont(child, d.Font, d.FontColor);
    }
  });
  return 1;
}

int VltBaseParser::ReadFontEx(const COXParserElement* element, LOGFONTW& font, COLORREF& color,
                              FontExtension& extension) {
  COLORREF unused = 0;
  KwXmlGetFont(nullptr, font, unused);  // the default GUI font
  extension = FontExtension{};
  if (!element) return 1;
  ForAttributes(element, [&](const COXAttribute* a) {
    const char16_t* name = Name(a);
    if (XmlNameIs(name, u"Name"))
      font.SetFaceName(XmlUnescape(KwXmlGetAttrPtr(a)));
    else if (int32_t pixels = 0; XmlNameIs(name, u"Height") && KwXmlGetAttrFontPixels(a, pixels))
      font.lfHeight = -pixels;
    else if (XmlNameIs(name, u"Width"))
      KwXmlGetAttrFontPixels(a, font.lfWidth);
    else if (XmlNameIs(name, u"Escapement"))
      font.lfEscapement = KwXmlGetAttrInt(a);
    else if (XmlNameIs(name, u"Orientation"))
      font.lfOrientation = KwXmlGetAttrInt(a);
    else if (XmlNameIs(name, u"Weight"))
      font.lfWeight = KwXmlGetAttrInt(a);
    else if (XmlNameIs(name, u"Italic"))
      font.lfItalic = Byte(a);
    else if (XmlNameIs(name, u"Underline"))
      font.lfUnderline = Byte(a);
    else if (XmlNameIs(name, u"Color")) {
      int32_t rgb[3] = {0, 0, 0};
      KwXmlGetAttr3Ints(a, rgb);
      color = RGB(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2]));
    } else if (XmlNameIs(name, u"FontSize")) {
      extension.Size = KwXmlGetAttrInt(a) != 0 ? FontExtension::kInUse : 0;
    } else if (XmlNameIs(name, u"FontFlag")) {
      extension.FontFlag = KwXmlGetAttrInt(a);
    } else if (XmlNameIs(name, u"FontHeight")) {
      extension.FontHeight = KwXmlGetAttrDouble(a);
    } else if (XmlNameIs(name, u"FontWidth")) {
      extension.FontWidth = KwXmlGetAttrDouble(a);
    } else if (XmlNameIs(name, u"FontPitch")) {
      extension.FontPitch = KwXmlGetAttrDouble(a);
    }
  });
  return 1;
}
