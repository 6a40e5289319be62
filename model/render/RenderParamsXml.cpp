// The XML form of a rendering-parameter set, the element "RenderParams": the title, the
// five style tables (arrows and text boxes as PntPat elements), the descriptor for sets
// of pictures, and the palette window (id list, column widths, modes, font, frame and
// window placement). Writer options: "NoData" leaves out image data and the palette
// window's content, "SysPal" writes the short form of a system palette, "Picture" adds
// the coordinate descriptor.
#include "foundation/KwCharClass.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "model/render/RenderParams.h"
#include "xml/KwXmlValue.h"

namespace {

constexpr const char16_t* kIdNames[] = {u"Pen", u"Brush", u"PntPat", u"ArcArrow", u"TextBox"};

bool IsSeparator(char16_t c) { return c == u' ' || c == u',' || c == u'\r' || c == u'\n' || c == u'\t'; }

std::vector<KwString> Tokens(KwStringView text) {
  std::vector<KwString> out;
  KwString token;
  for (char16_t c : text) {
    if (IsSeparator(c)) {
      if (!token.empty()) out.push_back(std::move(token));
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) out.push_back(std::move(token));
  return out;
}

// Leading decimal digits (0 for none), saturating.
uint32_t LeadingNumber(KwStringView text) {
  uint64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    value = std::min<uint64_t>(value * 10 + uint64_t(c - u'0'), 0xFFFFFFFFu);
  }
  return static_cast<uint32_t>(value);
}

int32_t LeadingInt(KwStringView text) {
  bool negative = false;
  if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) {
    negative = text[0] == u'-';
    text.remove_prefix(1);
  }
  const int64_t v = std::min<int64_t>(LeadingNumber(text), int64_t(INT32_MAX) + 1);
  return static_cast<int32_t>(negative ? -v : std::min<int64_t>(v, INT32_MAX));
}

void ReadIdList(std::vector<uint32_t>& ids, KwStringView text) {
  ids.clear();
  for (const KwString& token : Tokens(text)) {
    for (uint32_t k = 0; k < 5; ++k) {
      const KwStringView name = kIdNames[k];
      if (token.compare(0, name.size(), name) != 0) continue;
      KwStringView rest = KwStringView(token).substr(name.size());
      const auto cut = [](char16_t c) { return c == u' ' || c == u'(' || c == u')' || c == u'[' || c == u']'; };
      while (!rest.empty() && cut(rest.front())) rest.remove_prefix(1);
      size_t end = 0;
      while (end < rest.size() && !cut(rest[end])) ++end;
      if (end == 0) continue;
      ids.push_back((0x1000000u << k) | (LeadingNumber(rest.substr(0, end)) & PaletteId::kIndexMask));
    }
  }
}

template <class F>
void ForAttributes(const COXParserElement* e, F f) {
  for (size_t i = 0; i < e->NumAttributes(); ++i) f(XmlLocalName(e->GetAttribute(i)), e->GetAttribute(i));
}

template <class F>
void ForChildren(const COXParserElement* e, F f) {
  for (size_t i = 0; i < e->NumObjects(); ++i) {
    const COXParserObject* o = e->GetObject(i);
    if (o->GetType() == kOxElement) f(static_cast<const COXParserElement*>(o));
  }
}

void ReadPaletteWindow(RenderParams& set, const COXParserElement* element) {
  PaletteWindowBlock& b = set.Palette;
  ForChildren(element, [&](const COXParserElement* child) {
    const KwString name = XmlLocalName(child);
    if (XmlNameIs(name, u"IDList")) {
      ReadIdList(set.PaletteIds, KwXmlGetText(child));
    } else if (XmlNameIs(name, u"ColumnWidth")) {
      for (const KwString& t : Tokens(KwXmlGetText(child))) set.ColumnWidths.push_back(LeadingInt(t));
    } else if (XmlNameIs(name, u"Mode")) {
      const std::pair<const char16_t*, int32_t*> ints[] = {
          {u"ArcPen", &b.ModeArcPen},   {u"PolBrush", &b.ModePolBrush},
          {u"PntPat", &b.ModePntPat},   {u"ArcArrow", &b.ModeArcArrow},
          {u"TextBox", &b.ModeTextBox}, {u"Caption", &b.ModeCaption},
          {u"Range", &b.ModeRange},     {u"Dan", &b.ModeDan},
          {u"Retsu", &b.ModeRetsu},     {u"StretchText", &b.ModeStretchText}};
      const std::pair<const char16_t*, uint8_t*> bytes[] = {
          {u"HideNullPen", &b.HideNullPen}, {u"HideNullBrush", &b.HideNullBrush}, {u"HideNullPat", &b.HideNullPat},
          {u"HideDefPen", &b.HideDefPen},   {u"HideDefBrush", &b.HideDefBrush},   {u"HideDefPat", &b.HideDefPat}};
      ForAttributes(child, [&](const char16_t* attr, const COXAttribute* a) {
        for (const auto& [key, field] : ints)
          if (XmlNameIs(attr, key)) *field = KwXmlGetAttrInt(a);
        for (const auto& [key, field] : bytes)
          if (XmlNameIs(attr, key)) *field = static_cast<uint8_t>(KwXmlGetAttrInt(a));
      });
    } else if (XmlNameIs(name, u"Font")) {
      KwXmlGetFont(child, b.Font, b.FontColor);
    } else if (XmlNameIs(name, u"Frame")) {
      ForAttributes(child, [&](const char16_t* attr, const COXAttribute* a) {
        if (XmlNameIs(attr, u"Title")) b.FrameTitle = KwXmlGetAttrInt(a);
        if (XmlNameIs(attr, u"Frame")) b.FrameFrame = KwXmlGetAttrInt(a);
        if (XmlNameIs(attr, u"PolFrame")) b.FramePolFrame = KwXmlGetAttrInt(a);
        if (XmlNameIs(attr, u"FrameWidth")) b.FrameWidth = KwXmlGetAttrDouble(a);
        if (XmlNameIs(attr, u"PolFrameWidth")) b.FramePolFrameWidth = KwXmlGetAttrDouble(a);
      });
    } else if (XmlNameIs(name, u"Window")) {
      const std::pair<const char16_t*, int32_t*> ints[] = {
          {u"NoFrame", &b.WindowNoFrame}, {u"X", &b.WindowX},           {u"Y", &b.WindowY},
          {u"Width", &b.WindowWidth},     {u"Height", &b.WindowHeight}, {u"Zoom", &b.WindowZoom}};
      ForAttributes(child, [&](const char16_t* attr, const COXAttribute* a) {
        for (const auto& [key, field] : ints)
          if (XmlNameIs(attr, key)) *field = KwXmlGetAttrInt(a);
      });
    }
  });
}

}  // namespace

int32_t RenderParams::ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) {
  const KwString name = XmlLocalName(element);
  const auto inside = [&](KwStringView parent) { return parser && parser->IsInElement(parent, 1); };
  if (XmlNameIs(name, u"RenderParams")) {
    XmlEndObject(parser);
    return 1;
  }
  if (XmlNameIs(name, u"Title")) {
    SetName(KwXmlGetText(element).c_str());
    return 1;
  }
  if (XmlNameIs(name, u"ArcPen") && inside(u"ArcPens")) {
    ArcPen pen;
    parser->ReadArcPen(element, pen);
    AddArcPens(&pen, 1, 0);  // sorted once, when the table ends
    ArcPen::FreeOwned(&pen);
    return 1;
  }
  if (XmlNameIs(name, u"PolBrush") && inside(u"PolBrushes")) {
    PolBrush brush;
    parser->ReadPolBrush(element, brush);
    AddPolBrushes(&brush, 1, 0);
    PolBrush::FreePattern(&brush);
    return 1;
  }
  if (XmlNameIs(name, u"PntPat")) {
    PointTable* table = inside(u"PntPats")     ? &PntPats
                        : inside(u"ArcArrows") ? &ArcArrows
                        : inside(u"TextBoxes") ? &TexBoxes
                                               : nullptr;
    if (table) {
      PntPat pat;
      parser->ReadPntPat(element, pat);
      AddStylesToTable(*table, &pat, 1, 0);
      PntPat::FreeImage(&pat);
      return 1;
    }
  }
  // A style table is sorted once when it ends (its element comes after its records):
  // sorting after every record made reading quadratic in the records.
  if (XmlNameIs(name, u"ArcPens")) {
    SortArcPens(1);
    return 1;
  }
  if (XmlNameIs(name, u"PolBrushes")) {
    SortPolBrushes(1);
    return 1;
  }
  if (PointTable* table = XmlNameIs(name, u"PntPats")     ? &PntPats
                          : XmlNameIs(name, u"ArcArrows") ? &ArcArrows
                          : XmlNameIs(name, u"TextBoxes") ? &TexBoxes
                                                          : nullptr) {
    SortPointTable(*table);
    return 1;
  }
  if (XmlNameIs(name, u"PaletteWindow")) {
    ReadPaletteWindow(*this, element);
    return 1;
  }
  if (XmlNameIs(name, u"CoordInfo") && inside(u"RenderParams")) {
    // The descriptor a picture's set carries comes back with it.
    if (ReadXml(element)) Recalc();
    return 1;
  }
  return 0;
}

bool RenderParams::WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress*) {
  auto* styles = dynamic_cast<VltXmlWrite*>(&writer);
  const bool sysPal = writer.GetOption(u"SysPal") != 0;
  const bool noData = writer.GetOption(u"NoData") != 0;
  const int32_t recordDepth = sysPal ? 1 : 0;
  const int L = depth;
  writer.PrintLine(L, u"<RenderParams>");
  if (!sysPal) writer.PrintLine(L + 1, u"<Title>%s</Title>", XmlEscape(GetName()));
  if (styles && !ArcPens.empty()) {
    writer.PrintLine(L + 1, u"<ArcPens>");
    for (const PenEntry& e : ArcPens) styles->WriteArcPen(L + 2, e.Style, recordDepth);
    writer.PrintLine(L + 1, u"</ArcPens>");
  }
  if (styles && !PolBrushes.empty()) {
    writer.PrintLine(L + 1, u"<PolBrushes>");
    for (const BrushEntry& e : PolBrushes) styles->WritePolBrush(L + 2, e.Style, recordDepth);
    writer.PrintLine(L + 1, u"</PolBrushes>");
  }
  const auto points = [&](const PointTable& table, const char16_t* open, const char16_t* close, int32_t level) {
    if (!styles || table.empty()) return;
    writer.PrintLine(L + 1, open);
    for (const PointEntry& e : table) styles->WritePntPat(L + 2, e.Style, level);
    writer.PrintLine(L + 1, close);
  };
  points(PntPats, u"<PntPats>", u"</PntPats>", recordDepth);
  if (sysPal) {
    writer.PrintLine(L, u"</RenderParams>");
    return true;
  }
  points(ArcArrows, u"<ArcArrows>", u"</ArcArrows>", 0);
  points(TexBoxes, u"<TextBoxes>", u"</TextBoxes>", 0);
  if (writer.GetOption(u"Picture")) WriteXml(writer, L + 1);
  writer.PrintLine(L + 1, u"<PaletteWindow>");
  if (!noData) {
    const PaletteWindowBlock& b = Palette;
    std::vector<KwString> ids;
    for (uint32_t id : PaletteIds) {
      for (uint32_t k = 0; k < 5; ++k) {
        if (id & (0x1000000u << k)) {
          ids.push_back(KwFormat(u"%s(%d)", kIdNames[k], static_cast<int32_t>(PaletteId::Index(id))));
          break;
        }
      }
    }
    if (!ids.empty()) {
      writer.PrintLine(L + 2, u"<IDList>");
      writer.WriteStringList(L + 3, ids);
      writer.PrintLine(L + 2, u"</IDList>");
    }
    if (!ColumnWidths.empty()) {
      writer.PrintLine(L + 2, u"<ColumnWidth>");
      writer.WriteIntList(L + 3, ColumnWidths.data(), ColumnWidths.size());
      writer.PrintLine(L + 2, u"</ColumnWidth>");
    }
    writer.PrintLine(L + 2, u"<Mode ArcPen=\"%d\" PolBrush=\"%d\" PntPat=\"%d\" ArcArrow=\"%d\" TextBox=\"%d\"",
                     b.ModeArcPen, b.ModePolBrush, b.ModePntPat, b.ModeArcArrow, b.ModeTextBox);
    writer.PrintLine(L + 2, u"      Caption=\"%d\" Range=\"%d\"", b.ModeCaption, b.ModeRange);
    writer.PrintLine(L + 2, u"      Dan=\"%d\" Retsu=\"%d\"", b.ModeDan, b.ModeRetsu);
    writer.PrintLine(L + 2, u"      StretchText=\"%d\"", b.ModeStretchText);
    writer.PrintLine(L + 2, u"      HideNullPen=\"%d\" HideNullBrush=\"%d\" HideNullPat=\"%d\"", b.HideNullPen,
                     b.HideNullBrush, b.HideNullPat);
    writer.PrintLine(L + 2, u"      HideDefPen=\"%d\" HideDefBrush=\"%d\" HideDefPat=\"%d\" />", b.HideDefPen,
                     b.HideDefBrush, b.HideDefPat);
    writer.WriteFont(L + 2, b.Font, b.FontColor);
    writer.PrintLine(L + 2,
                     u"<Frame Title=\"%d\" Frame=\"%d\" PolFrame=\"%d\" FrameWidth=\"%s\" PolFrameWidth=\"%s\" />",
                     b.FrameTitle, b.FrameFrame, b.FramePolFrame, FormatXmlDouble(b.FrameWidth),
                     FormatXmlDouble(b.FramePolFrameWidth));
    writer.PrintLine(L + 2, u"<Window NoFrame=\"%d\" X=\"%d\" Y=\"%d\" Width=\"%d\" Height=\"%d\" Zoom=\"%d\" />",
                     b.WindowNoFrame, b.WindowX, b.WindowY, b.WindowWidth, b.WindowHeight, b.WindowZoom);
  }
  writer.PrintLine(L + 1, u"</PaletteWindow>");
  writer.PrintLine(L, u"</RenderParams>");
  return true;
}
