// The XML form of a quick-shape set: the writer's lines and the reader of one parsed
// element at a time.
#include <functional>

#include "foundation/KwNumFormat.h"
#include "model/base/VltBaseParser.h"
#include "platform/KwFormat.h"
#include "render/view/VltQShape.h"
#include "xml/KwXmlParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

constexpr uint32_t kNoBackground = 0xFFFFFFFFu;

int R(uint32_t c) { return int(c & 0xFF); }
int G(uint32_t c) { return int((c >> 8) & 0xFF); }
int B(uint32_t c) { return int((c >> 16) & 0xFF); }

void WriteMemo(KwXmlWrite& w, int depth, const QShapeMemo& memo) {
  if (memo.IsEmpty()) return;
  w.PrintLine(depth, u"<QShapeMemo Type=\"%d\">%s</QShapeMemo>", memo.kind, XmlEscape(memo.text));
}

void WriteVector(KwXmlWrite& w, int d, const QShapeV& e) {
  const KwString arrow =
      e.Arrow > 0 ? KwFormat(u"Arrow=\"%.2f\" ArrowFlag=\"%u\"", double(e.Arrow), e.ArrowFlag) : KwString();
  const KwString fill = e.FillType >= 0 ? KwFormat(u"FillColor=\"%d,%d,%d\" FillType=\"%d\"", R(e.FillColor),
                                                   G(e.FillColor), B(e.FillColor), e.FillType)
                                        : KwString();
  w.PrintLine(d + 1,
              u"<QShapeV Type=\"%d\" uID=\"%I64X\" uTm=\"%I64X\" LineType=\"%d\" Width=\"%.2f\" Color=\"%d,%d,%d\" "
              u"Fix=\"%d\" Hide=\"%d\" Alpha=\"%.2f\" Mark=\"%d\" %s %s>",
              e.Type, e.uID, e.uTm, e.LineType, double(e.Width), R(e.Color), G(e.Color), B(e.Color), int(e.Fix),
              int(e.Hide), double(e.Alpha), int(e.Mark), arrow, fill);
  w.PrintLine(d + 2, u"<POS>");
  const intptr_t n = e.points.GetSize();
  KwString line;
  for (intptr_t i = 0; i < n; ++i) {
    const KwString x = FormatXmlDouble(e.points[i].x), y = FormatXmlDouble(e.points[i].y);
    line += i + 1 < n ? KwFormat(u"%s,%s, ", x, y) : KwFormat(u"%s,%s", x, y);
    if ((i + 1) % 10 == 0 || i + 1 == n) {
      w.WriteLine(d + 3, line);
      line.clear();
    }
  }
  w.PrintLine(d + 2, u"</POS>");
  WriteMemo(w, d + 2, e.memo);
  w.PrintLine(d + 1, u"</QShapeV>");
}

void WriteSymbol(KwXmlWrite& w, int d, const QShapeS& e) {
  const bool memo = !e.memo.IsEmpty();
  w.PrintLine(d + 1,
              u"<QShapeS Type=\"%d\" uID=\"%I64X\" uTm=\"%I64X\" Pos=\"%s %s\" Color=\"%d,%d,%d\" Fix=\"%d\" "
              u"Hide=\"%d\" Mark=\"%d\" Open=\"%d\" Size=\"%.2f\"%s>",
              e.Type, e.uID, e.uTm, FormatXmlDouble(e.Pos.x), FormatXmlDouble(e.Pos.y), R(e.Color), G(e.Color),
              B(e.Color), int(e.Fix), int(e.Hide), int(e.Mark), e.Open, double(e.Size), memo ? u"" : u" /");
  if (!memo) return;
  WriteMemo(w, d + 2, e.memo);
  w.PrintLine(d + 1, u"</QShapeS>");
}

void WritePattern(KwXmlWrite& w, int d, const QShapePat& e) {
  const bool memo = !e.memo.IsEmpty();
  w.PrintLine(d + 1,
              u"<QShapePat Type=\"%d\" uID=\"%I64X\" uTm=\"%I64X\" Pos=\"%s %s\" Fix=\"%d\" Hide=\"%d\" Mark=\"%d\" "
              u"RenderID=\"%d\" Size=\"%s\"%s>",
              e.Type, e.uID, e.uTm, FormatXmlDouble(e.Pos.x), FormatXmlDouble(e.Pos.y), int(e.Fix), int(e.Hide),
              int(e.Mark), e.RenderID, KwFormatDouble(e.Size, 2), memo ? u"" : u" /");
  if (!memo) return;
  WriteMemo(w, d + 2, e.memo);
  w.PrintLine(d + 1, u"</QShapePat>");
}

void WriteText(KwXmlWrite& w, int d, const QShapeT& e) {
  const KwString bk = e.ColorBk == kNoBackground
                          ? KwString()
                          : KwFormat(u" ColorBk=\"%d,%d,%d\"", R(e.ColorBk), G(e.ColorBk), B(e.ColorBk));
  w.PrintLine(d + 1,
              u"<QShapeT Type=\"%d\" uID=\"%I64X\" uTm=\"%I64X\" Pos=\"%s %s\" Color=\"%d,%d,%d\"%s Fix=\"%d\" "
              u"Hide=\"%d\" Height=\"%.2f\" BkMode=\"%d\" Align=\"%d\" Mark=\"%d\" >",
              e.Type, e.uID, e.uTm, FormatXmlDouble(e.Pos.x), FormatXmlDouble(e.Pos.y), R(e.Color), G(e.Color),
              B(e.Color), bk, int(e.Fix), int(e.Hide), double(e.Height), int(e.BkMode), e.Align, int(e.Mark));
  if (!e.Text.empty()) w.PrintLine(d + 2, u"<QShapeText>%s</QShapeText>", XmlEscape(e.Text));
  WriteMemo(w, d + 2, e.memo);
  w.PrintLine(d + 1, u"</QShapeT>");
}

// Every LF that does not follow a CR becomes CR LF.
KwString LfToCrLf(const KwString& text) {
  KwString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) out += u'\r';
    out += text[i];
  }
  return out;
}

// ---- reading ----

void ForEachAttribute(const COXParserElement* e, const std::function<void(const KwString&, const COXAttribute*)>& f) {
  for (size_t i = 0; i < e->NumAttributes(); ++i) {
    const COXAttribute* a = e->GetAttribute(i);
    f(a->GetName(), a);
  }
}

void ForEachChild(const COXParserElement* e, const std::function<void(const COXParserElement*)>& f) {
  for (size_t i = 0; i < e->NumObjects(); ++i) {
    const COXParserObject* o = e->GetObject(i);
    if (o && o->GetType() == kOxElement) f(static_cast<const COXParserElement*>(o));
  }
}

// "color" and "fillcolor" in exactly these spellings are hexadecimal COLORREFs; any other
// mix of cases is colour text.
bool ReadColour(const KwString& name, const COXAttribute* a, const char16_t* lower, uint32_t& out) {
  if (name == lower) {
    out = KwXmlGetAttrHex(a);
    return true;
  }
  if (XmlNameIs(name, lower)) {
    out = KwXmlGetAttrColor(a);
    return true;
  }
  return false;
}

// x,y or x,y,z; a single number sets only x and an empty value leaves the point.
void ReadPos(const COXAttribute* a, _FPOINT& p) {
  if (KwXmlGetAttrPoint3(a, p)) return;
  const KwString text = KwXmlGetAttr(a);
  if (text.find_first_of(u"0123456789") != KwString::npos) p.x = KwXmlGetAttrDouble(a);
}

// The attributes every element kind shares; true when the name was one of them.
bool ReadCommon(const KwString& n, const COXAttribute* a, QShapeElm& e) {
  if (XmlNameIs(n, u"Type"))
    e.Type = KwXmlGetAttrInt(a);
  else if (XmlNameIs(n, u"uID"))
    e.uID = uint64_t(KwXmlGetAttrHex64(a));
  else if (XmlNameIs(n, u"uTm"))
    e.uTm = KwXmlGetAttrHex64(a);
  else if (XmlNameIs(n, u"Fix"))
    e.Fix = uint8_t(KwXmlGetAttrInt(a));
  else if (XmlNameIs(n, u"Hide"))
    e.Hide = uint8_t(KwXmlGetAttrInt(a));
  else if (XmlNameIs(n, u"Mark"))
    e.Mark = uint8_t(KwXmlGetAttrInt(a));
  else
    return false;
  return true;
}

void ReadMemoChild(const COXParserElement* c, QShapeElm& e) {
  if (!XmlNameIs(c->GetName(), u"QShapeMemo")) return;
  e.memo.kind = 0;
  ForEachAttribute(c, [&](const KwString& n, const COXAttribute* a) {
    if (XmlNameIs(n, u"Type")) e.memo.kind = KwXmlGetAttrInt(a);
  });
  e.memo.text = LfToCrLf(KwXmlGetText(c));
}

std::unique_ptr<QShapeElm> ReadVector(const COXParserElement* el) {
  auto e = std::make_unique<QShapeV>();
  ForEachAttribute(el, [&](const KwString& n, const COXAttribute* a) {
    if (ReadCommon(n, a, *e) || ReadColour(n, a, u"color", e->Color) || ReadColour(n, a, u"fillcolor", e->FillColor))
      return;
    if (XmlNameIs(n, u"LineType"))
      e->LineType = KwXmlGetAttrInt(a);
    else if (XmlNameIs(n, u"Width"))
      e->Width = float(KwXmlGetAttrDouble(a));
    else if (XmlNameIs(n, u"Arrow"))
      e->Arrow = float(KwXmlGetAttrDouble(a));
    else if (XmlNameIs(n, u"ArrowFlag"))
      e->ArrowFlag = uint32_t(KwXmlGetAttrInt64(a));
    else if (XmlNameIs(n, u"FillType"))
      e->FillType = KwXmlGetAttrInt(a);
    else if (XmlNameIs(n, u"Alpha"))
      e->Alpha = float(KwXmlGetAttrDouble(a));
    else if (XmlNameIs(n, u"Points"))
      KwXmlGetAttrFPoint2List(a, e->points);
  });
  ForEachChild(el, [&](const COXParserElement* c) {
    if (XmlNameIs(c->GetName(), u"Pos"))
      KwXmlGetTextFPoint2List(c, e->points);
    else
      ReadMemoChild(c, *e);
  });
  return e;
}

std::unique_ptr<QShapeElm> ReadSymbol(const COXParserElement* el) {
  auto e = std::make_unique<QShapeS>();
  ForEachAttribute(el, [&](const KwString& n, const COXAttribute* a) {
    if (ReadCommon(n, a, *e) || ReadColour(n, a, u"color", e->Color)) return;
    if (XmlNameIs(n, u"Size"))
      e->Size = float(KwXmlGetAttrDouble(a));
    else if (XmlNameIs(n, u"Pos"))
      ReadPos(a, e->Pos);
    else if (XmlNameIs(n, u"Open"))
      e->Open = KwXmlGetAttrInt(a);
  });
  ForEachChild(el, [&](const COXParserElement* c) { ReadMemoChild(c, *e); });
  return e;
}

std::unique_ptr<QShapeElm> ReadText(const COXParserElement* el) {
  auto e = std::make_unique<QShapeT>();
  e->Type = 91;
  ForEachAttribute(el, [&](const KwString& n, const COXAttribute* a) {
    if (ReadCommon(n, a, *e) || ReadColour(n, a, u"color", e->Color)) return;
    if (XmlNameIs(n, u"Height"))
      e->Height = float(KwXmlGetAttrDouble(a));
    else if (XmlNameIs(n, u"ColorBk"))
      e->ColorBk = KwXmlGetAttrColor(a);
    else if (XmlNameIs(n, u"BkMode"))
      e->BkMode = uint8_t(KwXmlGetAttrInt(a));
    else if (XmlNameIs(n, u"Pos"))
      ReadPos(a, e->Pos);
    else if (XmlNameIs(n, u"Text"))
      e->Text = LfToCrLf(KwXmlGetAttr(a));
    else if (XmlNameIs(n, u"Align"))
      e->Align = KwXmlGetAttrInt(a);
  });
  ForEachChild(el, [&](const COXParserElement* c) {
    if (XmlNameIs(c->GetName(), u"QShapeText"))
      e->Text = LfToCrLf(KwXmlGetText(c));
    else
      ReadMemoChild(c, *e);
  });
  return e;
}

std::unique_ptr<QShapeElm> ReadPattern(const COXParserElement* el) {
  auto e = std::make_unique<QShapePat>();
  e->Type = 81;
  ForEachAttribute(el, [&](const KwString& n, const COXAttribute* a) {
    if (ReadCommon(n, a, *e)) return;
    if (XmlNameIs(n, u"RenderID"))
      e->RenderID = KwXmlGetAttrInt(a);
    else if (XmlNameIs(n, u"Pos"))
      ReadPos(a, e->Pos);
    else if (XmlNameIs(n, u"Size"))
      e->Size = KwXmlGetAttrDouble(a);
  });
  ForEachChild(el, [&](const COXParserElement* c) { ReadMemoChild(c, *e); });
  return e;
}

}  // namespace

bool VltQShape::WriteXmlElement(KwXmlWrite& w, int32_t d, KwProgress*) {
  w.PrintLine(d, u"<VltQShape>");
  w.PrintLine(d + 1, u"<Title>%s</Title>", XmlEscape(GetName()));
  if (Type > 0) w.PrintLine(d + 1, u"<Coord Std=\"%d\" Type=\"%d\" Kei=\"%d\" Zone=\"%d\"/>", Std, Type, Kei, Zone);
  for (int32_t i = 1; i <= GetCount(); ++i) {
    const QShapeElm* e = GetElement(i);
    if (!e) continue;
    if (e->IsVector())
      WriteVector(w, d, static_cast<const QShapeV&>(*e));
    else if (e->IsSymbol())
      WriteSymbol(w, d, static_cast<const QShapeS&>(*e));
    else if (e->IsText())
      WriteText(w, d, static_cast<const QShapeT&>(*e));
    else if (e->IsPattern())
      WritePattern(w, d, static_cast<const QShapePat&>(*e));
  }
  w.PrintLine(d, u"</VltQShape>");
  return true;
}

int32_t VltQShape::ReadXmlElement(const COXParserElement* el, VltBaseParser* parser) {
  if (!el || el->GetType() != kOxElement) return 0;
  const KwString& name = el->GetName();
  if (XmlNameIs(name, u"VltQShape")) {
    XmlEndObject(parser);
  } else if (XmlNameIs(name, u"Title")) {
    SetName(KwXmlGetText(el).c_str());
  } else if (XmlNameIs(name, u"Coord")) {
    ForEachAttribute(el, [&](const KwString& n, const COXAttribute* a) {
      if (XmlNameIs(n, u"Std"))
        Std = KwXmlGetAttrInt(a);
      else if (XmlNameIs(n, u"Type"))
        Type = KwXmlGetAttrInt(a);
      else if (XmlNameIs(n, u"Kei"))
        Kei = KwXmlGetAttrInt(a);
      else if (XmlNameIs(n, u"Zone"))
        Zone = KwXmlGetAttrInt(a);
    });
  } else if (XmlNameIs(name, u"QShapeV")) {
    AppendRead(ReadVector(el));
  } else if (XmlNameIs(name, u"QShapeS")) {
    AppendRead(ReadSymbol(el));
  } else if (XmlNameIs(name, u"QShapeT")) {
    AppendRead(ReadText(el));
  } else if (XmlNameIs(name, u"QShapePat")) {
    AppendRead(ReadPattern(el));
  } else {
    return 0;
  }
  return 1;
}
