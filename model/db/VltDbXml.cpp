// The XML form of an attribute table: one <VltDb> element with the title, settings, font,
// link settings, field definitions, the three special rows and the records. It is the
// content of a ".ndvex" document and sits inside the XML forms of layers and projects.
// Names compare without regard to case; what the reader does not know it ignores.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "foundation/KwInputLimits.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwProgress.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbFile.h"
#include "platform/KwLastError.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {
// The shortest text that reads back as exactly this value.
KwString ExactDoubleText(double value) {
  char buffer[40];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return KwAsciiToString(std::string_view(buffer, size_t(end - buffer)));
}

constexpr int32_t kValueTextLength = 16384;

struct Keyword {
  int32_t code;
  const char16_t* name;
};

constexpr Keyword kTypeKeywords[] = {
    {0, u"String"},      {1, u"Integer"},   {2, u"IntegerZeroForward"},
    {3, u"Integer64"},   {4, u"Real"},      {5, u"BOOL"},
    {6, u"Degree"},      {8, u"Decimal"},   {9, u"Numeric"},
    {10, u"Alpha"},      {11, u"FontFace"}, {12, u"Color"},
    {13, u"TextSize"},   {14, u"Mask"},     {15, u"TextAlign"},
    {16, u"Rotation"},   {17, u"Circle"},   {18, u"ArcArrow"},
    {22, u"TextBox"},    {23, u"DateTime"}, {24, u"ScaleCtrl"},
    {25, u"TextAttrib"}, {26, u"Chart"},    {27, u"TextAttrib-B"},
    {30, u"BLOB"},       {31, u"DbInDb"},   {32, u"Enum"},
};

const COXAttribute* Attr(const COXParserElement* e, KwStringView name) {
  for (size_t i = 0; i < e->NumAttributes(); ++i) {
    const COXAttribute* a = e->GetAttribute(i);
    if (const char16_t* n = XmlLocalName(a); n && XmlNameIs(n, name)) return a;
  }
  return nullptr;
}

// The attribute's integer, `def` when it is missing.
int32_t AttrInt(const COXParserElement* e, KwStringView name, int32_t def = 0) {
  const COXAttribute* a = Attr(e, name);
  return a ? KwXmlGetAttrInt(a) : def;
}

KwString AttrText(const COXParserElement* e, KwStringView name) {
  const COXAttribute* a = Attr(e, name);
  return a ? KwXmlGetAttr(a) : KwString();
}

bool NameIs(const COXParserElement* e, KwStringView name) {
  const char16_t* n = XmlLocalName(e);
  return n && XmlNameIs(n, name);
}

// Child elements in document order.
template <class F>
void ForChildren(const COXParserElement* e, F&& f) {
  for (size_t i = 0; i < e->NumObjects(); ++i) {
    const COXParserObject* o = e->GetObject(i);
    if (o && o->GetType() == kOxElement) f(static_cast<const COXParserElement*>(o));
  }
}

KwString Cut(KwString text, size_t units) {
  if (text.size() > units - 1) text.resize(units - 1);
  return text;
}

KwString FaceName(const LOGFONTW& font) {
  const auto end = std::find(font.lfFaceName.begin(), font.lfFaceName.end(), u'\0');
  return KwString(font.lfFaceName.begin(), end);
}

DbLinkSettings ReadLink(const COXParserElement* e, const std::array<const char16_t*, 6>& names) {
  DbLinkSettings s;
  ForChildren(e, [&](const COXParserElement* c) {
    if (NameIs(c, u"Mode")) s.Mode = KwXmlGetTextInt(c);
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] && NameIs(c, names[i])) s.Texts[i] = KwXmlGetText(c);
  });
  return s;
}

// Settings of a field beyond the form's first four lines of attributes. Each is written
// only when it differs from the default of the field's type, on a fifth line of the start
// tag; a file without them (an older one) reads as before: every setting at its default.
template <class T>
struct Setting {
  const char16_t* name;
  T VltDbField::*member;
};
constexpr Setting<uint8_t> kByteSettings[] = {
    {u"Lock", &VltDbField::Lock},           {u"ZeroNul", &VltDbField::ZeroNul},
    {u"AutoNumber", &VltDbField::AutoNumber}, {u"ShowEmpty", &VltDbField::ShowEmpty},
    {u"Html", &VltDbField::Html},           {u"MarkWhite", &VltDbField::MarkWhite},
    {u"CmykMode", &VltDbField::CmykMode},   {u"ShowLinkKey", &VltDbField::ShowLinkKey},
    {u"ImeMode", &VltDbField::ImeMode},     {u"Private", &VltDbField::Private},
    {u"BlankMode", &VltDbField::BlankMode}, {u"ExtraByte", &VltDbField::ExtraByte},
    {u"StoreFlags", &VltDbField::StoreFlags},
};
constexpr Setting<int32_t> kIntSettings[] = {
    {u"ModeEx", &VltDbField::ModeEx},       {u"CharSize", &VltDbField::CharSize},
    {u"CalcTrigger", &VltDbField::CalcTrigger}, {u"BlankChar", &VltDbField::BlankChar},
    {u"ExtraInt1", &VltDbField::ExtraInt1}, {u"ExtraInt2", &VltDbField::ExtraInt2},
};
constexpr int32_t kOptionBits = 0x1F;  // the bits the five option attributes carry

// The calculation kind the Flag attributes of FieldCalc and FieldRank give a reader.
int32_t ImpliedCalcKind(const VltDbField& f) {
  if (f.Rank && !f.Rank->Entries.empty() && IsRankColumn(f)) return 2;
  if (!f.GetCalcExpr().empty() && IsCalcColumn(f)) return 1;
  return 0;
}

template <size_t N>
KwString ByteList(const uint8_t* bytes) {
  KwString out;
  for (size_t i = 0; i < N; ++i) out += (i ? u"," : u"") + KwFormat(u"%d", bytes[i]);
  return out;
}

// The attributes of the fifth line, each with its leading blank; empty when every
// setting is at its default.
KwString ExtraFieldAttributes(const VltDbField& f) {
  const VltDbField defaults(f.Type);
  KwString out;
  for (const auto& s : kByteSettings)
    if (f.*s.member != defaults.*s.member) out += KwFormat(u" %s=\"%d\"", KwString(s.name), f.*s.member);
  for (const auto& s : kIntSettings)
    if (f.*s.member != defaults.*s.member) out += KwFormat(u" %s=\"%d\"", KwString(s.name), f.*s.member);
  // An alignment the keyword of the first line cannot name (it names 0, 1 and 2 only).
  if (VltAlignFromKeyword(VltAlignKeyword(f.Align)) != f.Align) out += KwFormat(u" AlignCode=\"%d\"", f.Align);
  if (f.CalcKind != ImpliedCalcKind(f)) out += KwFormat(u" CalcKind=\"%d\"", f.CalcKind);
  if (f.Flags & ~kOptionBits) out += KwFormat(u" Flags=\"%d\"", f.Flags);
  // The date-time attributes of the fourth line are there for the date-time type only.
  if (f.Type != kVltTypeDateTime && (f.DateTimeType != defaults.DateTimeType || f.DateTimeTypeEx != 0))
    out += KwFormat(u" DateTimeType=\"%02X\" DateTimeTypeEx=\"%02X\"", f.DateTimeType, f.DateTimeTypeEx);
  if (!std::equal(f.Hide.begin() + 4, f.Hide.end(), defaults.Hide.begin() + 4))
    out += u" HideEx=\"" + ByteList<4>(f.Hide.data() + 4) + u"\"";
  if (f.AccessLevels != defaults.AccessLevels) out += u" AccessLevels=\"" + ByteList<4>(f.AccessLevels.data()) + u"\"";
  if (f.BackColorSet) out += KwFormat(u" BackColorSet=\"%d\" BackColor=\"%06X\"", f.BackColorSet, f.BackColor & 0xFFFFFF);
  if (f.TrueText != defaults.TrueText) out += u" TrueText=\"" + XmlEscapeAttr(f.TrueText) + u"\"";
  if (f.FalseText != defaults.FalseText) out += u" FalseText=\"" + XmlEscapeAttr(f.FalseText) + u"\"";
  return out;
}

template <size_t N>
void ReadByteList(const COXAttribute* a, uint8_t* bytes) {
  if (!a) return;
  KwIntArray values;
  KwXmlGetAttrIntList(a, values);
  for (size_t i = 0; i < N && i < size_t(values.GetSize()); ++i) bytes[i] = static_cast<uint8_t>(values[intptr_t(i)]);
}

void ReadExtraFieldAttributes(const COXParserElement* e, VltDbField& f) {
  for (const auto& s : kByteSettings)
    if (Attr(e, s.name)) f.*s.member = static_cast<uint8_t>(AttrInt(e, s.name));
  for (const auto& s : kIntSettings)
    if (Attr(e, s.name)) f.*s.member = AttrInt(e, s.name);
  if (Attr(e, u"AlignCode")) f.Align = AttrInt(e, u"AlignCode");
  if (Attr(e, u"CalcKind")) f.CalcKind = static_cast<uint8_t>(AttrInt(e, u"CalcKind"));
  if (Attr(e, u"Flags")) f.Flags = AttrInt(e, u"Flags");
  ReadByteList<4>(Attr(e, u"HideEx"), f.Hide.data() + 4);
  ReadByteList<4>(Attr(e, u"AccessLevels"), f.AccessLevels.data());
  if (Attr(e, u"BackColorSet")) {
    f.BackColorSet = static_cast<uint8_t>(AttrInt(e, u"BackColorSet"));
    if (const COXAttribute* a = Attr(e, u"BackColor")) f.BackColor = KwXmlGetAttrHex(a) & 0xFFFFFF;
  }
  if (Attr(e, u"TrueText")) f.TrueText = Cut(AttrText(e, u"TrueText"), 32);
  if (Attr(e, u"FalseText")) f.FalseText = Cut(AttrText(e, u"FalseText"), 32);
}

std::unique_ptr<VltDbField> ReadFieldDef(const COXParserElement* e) {
  auto f = std::make_unique<VltDbField>(VltFieldTypeFromKeyword(AttrText(e, u"Type")));
  f->Name = Cut(AttrText(e, u"Name"), 256);
  f->Align = VltAlignFromKeyword(AttrText(e, u"Align"));
  static constexpr const char16_t* kOptions[] = {u"Relation", u"Exponent", u"IGC", u"HEX", u"Currency"};
  for (int i = 0; i < 5; ++i)
    if (AttrInt(e, kOptions[i]) > 0) f->Flags |= 1 << i;
  if (Attr(e, u"FieldSize")) f->FieldSize = AttrInt(e, u"FieldSize");
  if (Attr(e, u"Disp1")) f->Disp1 = AttrInt(e, u"Disp1");
  if (Attr(e, u"Disp2")) f->Disp2 = AttrInt(e, u"Disp2");
  f->DispKeyF = static_cast<uint8_t>(AttrInt(e, u"DispKeyF"));
  f->DispKeyB = static_cast<uint8_t>(AttrInt(e, u"DispKeyB"));
  f->RenderKey = static_cast<uint8_t>(Attr(e, u"RenderKey") ? AttrInt(e, u"RenderKey") : AttrInt(e, u"RenderMainKey"));
  f->RenderSubKey = static_cast<uint8_t>(AttrInt(e, u"RenderSubKey"));
  f->AttachKey = static_cast<uint8_t>(AttrInt(e, u"AttachKey"));
  f->SearchKey = static_cast<uint8_t>(AttrInt(e, u"SearchKey"));
  static constexpr const char16_t* kHides[] = {u"HideWin", u"HideInq", u"HideMenu", u"HideSrch"};
  for (size_t i = 0; i < 4; ++i) f->Hide[i] = static_cast<uint8_t>(AttrInt(e, kHides[i]));
  f->Qdisp = static_cast<uint8_t>(AttrInt(e, u"Qdisp"));
  if (const COXAttribute* a = Attr(e, u"DateTimeType")) f->DateTimeType = static_cast<uint8_t>(KwXmlGetAttrHex(a));
  if (const COXAttribute* a = Attr(e, u"DateTimeTypeEx")) f->DateTimeTypeEx = static_cast<uint8_t>(KwXmlGetAttrHex(a));

  ForChildren(e, [&](const COXParserElement* c) {
    if (NameIs(c, u"Head")) {
      f->Head = Cut(KwXmlGetText(c), 32);
      f->HeadHide = static_cast<uint8_t>(AttrInt(c, u"Hide", f->HeadHide));
    } else if (NameIs(c, u"Tail")) {
      f->Tail = Cut(KwXmlGetText(c), 32);
      f->TailHide = static_cast<uint8_t>(AttrInt(c, u"Hide", f->TailHide));
    } else if (NameIs(c, u"FieldCalc")) {
      const KwString expr = KwXmlGetText(c);
      f->SetCalcExpr(expr.c_str());
      if (AttrInt(c, u"Flag") == 1) f->CalcKind = 1;
    } else if (NameIs(c, u"FieldRank")) {
      if (AttrInt(c, u"Flag") == 1) f->CalcKind = 2;
      FieldRank rank;
      rank.Ref = Cut(AttrText(c, u"Ref"), 257);
      ForChildren(c, [&](const COXParserElement* r) {
        if (!NameIs(r, u"RankDef")) return;
        RankDef def;
        def.Rank = AttrInt(r, u"Rank");
        def.Flags = static_cast<uint32_t>(AttrInt(r, u"Flags"));
        if (const COXAttribute* a = Attr(r, u"Range0")) def.Range0 = KwXmlGetAttrDouble(a);
        if (const COXAttribute* a = Attr(r, u"Range1")) def.Range1 = KwXmlGetAttrDouble(a);
        rank.Entries.push_back(def);
      });
      f->SetRankDef(rank);
    } else if (NameIs(c, u"DataBaseLink")) {
      f->DbLink.Status = AttrInt(c, u"Status");
      f->DbLink.Mode = AttrInt(c, u"Mode");
      ForChildren(c, [&](const COXParserElement* l) {
        if (NameIs(l, u"DbName")) f->DbLink.DbName = Cut(KwXmlGetText(l), 256);
        if (NameIs(l, u"RefField")) f->DbLink.RefField = Cut(KwXmlGetText(l), 256);
        if (NameIs(l, u"KeyField")) f->DbLink.KeyField = Cut(KwXmlGetText(l), 256);
        if (NameIs(l, u"MapField")) f->DbLink.MapField = Cut(KwXmlGetText(l), 256);
      });
    } else if (NameIs(c, u"NoteDef")) {
      VltNoteDef note;
      if (VltNoteDef::ReadXml(note, c)) f->SetNoteDef(&note);
    } else if (NameIs(c, u"FreeText")) {
      f->FreeText = KwXmlGetText(c);
    } else if (NameIs(c, u"OptionText")) {
      f->OptionText = KwXmlGetText(c);
    } else if (NameIs(c, u"EnumDef")) {
      f->Enum.push_back({AttrInt(c, u"Value"), Cut(KwXmlGetText(c), 256)});
    } else if (NameIs(c, u"LinkKey")) {
      const int32_t slot = AttrInt(c, u"Slot", -1);
      if (slot < 0 || slot >= VltDbField::kLinkKeyCount) return;
      VltLinkKeyPair& pair = f->LinkKeys[size_t(slot)];
      pair.InUse = AttrInt(c, u"InUse");
      pair.ThisField = Cut(AttrText(c, u"ThisField"), 256);
      pair.LinkedField = Cut(AttrText(c, u"LinkedField"), 256);
    }
  });
  ReadExtraFieldAttributes(e, *f);
  return f;
}

}  // namespace

// ---- keywords ------------------------------------------------------------------------------

KwStringView VltFieldTypeKeyword(int32_t code) {
  for (const Keyword& k : kTypeKeywords)
    if (k.code == code) return k.name;
  return {};
}

int32_t VltFieldTypeFromKeyword(KwStringView keyword) {
  for (const Keyword& k : kTypeKeywords)
    if (XmlNameIs(keyword, k.name)) return k.code;
  return 0;
}

KwStringView VltAlignKeyword(int32_t code) {
  switch (code) {
    case 1:
      return u"CENTER";
    case 2:
      return u"RIGHT";
    default:
      return u"LEFT";
  }
}

int32_t VltAlignFromKeyword(KwStringView keyword) {
  if (XmlNameIs(keyword, u"CENTER")) return 1;
  if (XmlNameIs(keyword, u"RIGHT")) return 2;
  return 0;
}

// ---- writing -------------------------------------------------------------------------------

bool VltDb::WriteXmlElement(KwXmlWrite& w, int32_t d, KwProgress* progress) {
  const bool noData = w.GetOption(u"NoData") != 0;
  w.PrintLine(d, u"<VltDb>");
  w.WriteVltExVersion(d + 1);
  w.PrintLine(d + 1, u"<Title>%s</Title>", XmlEscape(GetName()));
  if (w.GetOption(u"LinkedPath")) w.PrintLine(d + 1, u"<FilePath>%s</FilePath>", XmlEscape(GetPathName()));
  w.PrintLine(d + 1, u"<Status>%d</Status>", GetStatus());
  w.PrintLine(d + 1, u"<DispMode>%d</DispMode>", DispMode);
  w.PrintLine(d + 1, u"<LockField>%d</LockField>", LockField);
  if (auto* model = dynamic_cast<VltXmlWrite*>(&w)) model->WriteMemo(d + 1, GetMemo());
  w.PrintLine(d + 1, u"<Font Name=\"%s\" Height=\"%.1f\"/>", XmlEscapeAttr(FaceName(Font)),
              std::abs(double(Font.lfHeight)) * 72.0 / 96.0);

  if (IsDaoLinked() || IsDaoConfigured()) {
    const auto& t = DAOLink.Texts;
    w.PrintLine(d + 1, u"<DAOLink Flag=\"%d\">", IsDaoLinked() ? 1 : 0);
    w.PrintLine(d + 2, u"<Mode>%d</Mode>", DAOLink.Mode);
    w.PrintLine(d + 2, u"<Title>%s</Title>", XmlEscape(t[0]));
    w.PrintLine(d + 2, u"<Path>%s</Path>", XmlEscape(t[1]));
    w.PrintLine(d + 2, u"<Connect>%s</Connect>", XmlEscape(DbConnectWithoutPassword(t[2])));
    w.PrintLine(d + 2, u"<SQL>%s</SQL>", XmlEscape(t[3]));
    w.PrintLine(d + 2, u"<TableName>%s</TableName>", XmlEscape(t[4]));
    w.PrintLine(d + 2, u"<QueryName>%s</QueryName>", XmlEscape(t[5]));
    w.PrintLine(d + 1, u"</DAOLink>");
  }
  if (IsAdoLinked() || IsAdoConfigured()) {
    const auto& t = ADOLink.Texts;
    w.PrintLine(d + 1, u"<ADOLink Flag=\"%d\">", IsAdoLinked() ? 1 : 0);
    w.PrintLine(d + 2, u"<Mode>%d</Mode>", ADOLink.Mode);
    w.PrintLine(d + 2, u"<Connect>%s</Connect>", XmlEscape(DbConnectWithoutPassword(t[0])));
    w.PrintLine(d + 2, u"<User>%s</User>", XmlEscape(t[1]));
    w.PrintLine(d + 2, u"<TableName>%s</TableName>", XmlEscape(t[3]));
    w.PrintLine(d + 2, u"<SQL>%s</SQL>", XmlEscape(t[4]));
    w.PrintLine(d + 2, u"<ProcName>%s</ProcName>", XmlEscape(t[5]));
    w.PrintLine(d + 1, u"</ADOLink>");
  }

  w.PrintLine(d + 1, u"<FieldDefs>");
  static constexpr const char16_t* kOptions[] = {u" Relation=\"1\"", u" Exponent=\"1\"", u" IGC=\"1\"", u" HEX=\"1\"",
                                                 u" Currency=\"1\""};
  for (const auto& fp : Fields) {
    const VltDbField& f = *fp;
    KwString options;
    for (int i = 0; i < 5; ++i)
      if (f.Flags & (1 << i)) options += kOptions[i];
    w.PrintLine(d + 2, u"<FieldDef Name=\"%s\" Type=\"%s\" Align=\"%s\"%s", XmlEscapeAttr(f.Name),
                KwString(VltFieldTypeKeyword(f.Type)), KwString(VltAlignKeyword(f.Align)), options);
    w.PrintLine(d + 2, u"  FieldSize=\"%d\" Disp1=\"%d\" Disp2=\"%d\"", f.FieldSize, f.Disp1, f.Disp2);
    w.PrintLine(d + 2,
                u"  DispKeyF=\"%d\" DispKeyB=\"%d\" RenderKey=\"%d\" RenderMainKey=\"%d\" RenderSubKey=\"%d\" "
                u"AttachKey=\"%d\" SearchKey=\"%d\"",
                f.DispKeyF, f.DispKeyB, f.RenderKey, f.RenderKey, f.RenderSubKey, f.AttachKey, f.SearchKey);
    const KwString dateTime = f.Type == kVltTypeDateTime ? KwFormat(u" DateTimeType=\"%02X\" DateTimeTypeEx=\"%02X\"",
                                                                    f.DateTimeType, f.DateTimeTypeEx)
                                                         : KwString();
    const KwString extra = ExtraFieldAttributes(f);
    w.PrintLine(d + 2, u"  HideWin=\"%d\" HideInq=\"%d\" HideMenu=\"%d\" HideSrch=\"%d\" Qdisp=\"%d\" %s%s", f.Hide[0],
                f.Hide[1], f.Hide[2], f.Hide[3], f.Qdisp, dateTime, extra.empty() ? KwString(u">") : KwString());
    if (!extra.empty()) w.PrintLine(d + 2, u" %s>", extra);
    w.PrintLine(d + 3, u"<Head Hide=\"%d\">%s</Head>", f.HeadHide, XmlEscape(f.Head));
    w.PrintLine(d + 3, u"<Tail Hide=\"%d\">%s</Tail>", f.TailHide, XmlEscape(f.Tail));
    if (f.DbLink.Status != 0) {
      w.PrintLine(d + 3, u"<DataBaseLink Status=\"%d\" Mode=\"%d\">", f.DbLink.Status, f.DbLink.Mode);
      w.PrintLine(d + 4, u"<DbName>%s</DbName>", XmlEscape(f.DbLink.DbName));
      if (!f.DbLink.RefField.empty()) w.PrintLine(d + 4, u"<RefField>%s</RefField>", XmlEscape(f.DbLink.RefField));
      w.PrintLine(d + 4, u"<KeyField>%s</KeyField>", XmlEscape(f.DbLink.KeyField));
      w.PrintLine(d + 4, u"<MapField>%s</MapField>", XmlEscape(f.DbLink.MapField));
      w.PrintLine(d + 3, u"</DataBaseLink>");
    }
    const KwString expr = f.GetCalcExpr();
    if (!expr.empty())
      w.PrintLine(d + 3, u"<FieldCalc Flag=\"%d\">%s</FieldCalc>", IsCalcColumn(f) ? 1 : 0, XmlEscape(expr));
    if (f.Rank && !f.Rank->Entries.empty()) {
      w.PrintLine(d + 3, u"<FieldRank  Flag=\"%d\" Ref=\"%s\">", IsRankColumn(f) ? 1 : 0, XmlEscapeAttr(f.Rank->Ref));
      for (const RankDef& r : f.Rank->Entries)
        w.PrintLine(d + 4, u"<RankDef Rank=\"%d\" Range0=\"%s\" Range1=\"%s\"%s/>", r.Rank, FormatXmlDouble(r.Range0),
                    FormatXmlDouble(r.Range1), r.Flags ? KwFormat(u" Flags=\"%d\"", r.Flags) : KwString());
      w.PrintLine(d + 3, u"</FieldRank>");
    }
    if (f.Note) f.Note->WriteXml(w, d + 3);
    if (!f.FreeText.empty()) w.PrintLine(d + 3, u"<FreeText>%s</FreeText>", XmlEscape(f.FreeText));
    if (!f.OptionText.empty()) w.PrintLine(d + 3, u"<OptionText>%s</OptionText>", XmlEscape(f.OptionText));
    for (const VltEnumEntry& entry : f.Enum)
      w.PrintLine(d + 3, u"<EnumDef Value=\"%d\">%s</EnumDef>", entry.Value, XmlEscape(entry.Text));
    for (size_t k = 0; k < f.LinkKeys.size(); ++k) {
      const VltLinkKeyPair& pair = f.LinkKeys[k];
      if (pair.InUse || !pair.ThisField.empty() || !pair.LinkedField.empty())
        w.PrintLine(d + 3, u"<LinkKey Slot=\"%d\" InUse=\"%d\" ThisField=\"%s\" LinkedField=\"%s\"/>", int32_t(k),
                    pair.InUse, XmlEscapeAttr(pair.ThisField), XmlEscapeAttr(pair.LinkedField));
    }
    w.PrintLine(d + 2, u"</FieldDef>");
  }
  w.PrintLine(d + 1, u"</FieldDefs>");

  const int32_t fields = GetFieldCount();
  bool anyStored = false;
  for (int32_t i = 0; i < fields; ++i) anyStored = anyStored || !IsVirtualField(i);
  KwString text;
  if (anyStored) {
    w.PrintLine(d + 1, u"<ExRecords>");
    for (int32_t n = 0; n <= 2; ++n) {
      w.PrintLine(d + 2, u"<ExRec ID=\"%d\">", n);
      for (int32_t i = 0; i < fields; ++i) {
        if (IsVirtualField(i)) continue;
        text.clear();
        GetValueText(i, -n, text, kValueTextLength, false);
        if (!text.empty()) w.PrintLine(d + 3, u"<Fd ID=\"%d\">%s</Fd>", i + 1, XmlEscape(text));
      }
      w.PrintLine(d + 2, u"</ExRec>");
    }
    w.PrintLine(d + 1, u"</ExRecords>");
  }
  if (ExtLink[0] == 0 && !noData) {
    const uint32_t mask = progress ? progress->GetStepMask(uint64_t(std::max(RecordCount, 0)), 0) : 0;
    w.PrintLine(d + 1, u"<Records Num=\"%d\">", RecordCount);
    if (anyStored) {
      for (int32_t r = 1; r <= RecordCount; ++r) {
        if (progress && (uint32_t(r) & mask) == 1) progress->SetPos(r - 1, RecordCount);
        w.PrintLine(d + 2, u"<Rec%s>", IsSelected(r) ? KwString(u" M=\"1\"") : KwString());
        for (int32_t i = 0; i < fields; ++i) {
          if (IsVirtualField(i)) continue;
          if (VltDbIsProtected(*Fields[size_t(i)]) && (kVltDbProtectSwitches & 2)) continue;
          text.clear();
          GetValueText(i, r, text, kValueTextLength, false);
          if (text.empty()) continue;
          // A real value is written as the field shows it; when that text does not read back
          // as the stored value (fewer decimals shown, a heading or tail, the shown digits of
          // large magnitudes), the exact value goes beside it so that nothing drifts.
          if (Fields[size_t(i)]->Type == kVltTypeReal) {
            const double value = GetDouble(i, r);
            if (std::isfinite(value) && KwWtof(text) != value) {
              w.PrintLine(d + 3, u"<Fd ID=\"%d\" V=\"%s\">%s</Fd>", i + 1, ExactDoubleText(value), XmlEscape(text));
              continue;
            }
          }
          w.PrintLine(d + 3, u"<Fd ID=\"%d\">%s</Fd>", i + 1, XmlEscape(text));
        }
        w.PrintLine(d + 2, u"</Rec>");
      }
    }
    w.PrintLine(d + 1, u"</Records>");
  }
  w.PrintLine(d, u"</VltDb>");
  w.WriteText(u"\r\n");
  return true;
}

// ---- reading -------------------------------------------------------------------------------

int32_t VltDb::ReadXmlElement(const COXParserElement* c, VltBaseParser* parser) {
  if (!c || c->GetType() != kOxElement) return 0;
  if (NameIs(c, u"VltDb")) {
    XmlEndObject(parser);
    return 1;
  }
  const auto& names = parser ? parser->GetNameStack() : std::vector<KwString>();
  const bool direct = !names.empty() && XmlNameIs(names.back(), u"VltDb");
  if (direct) {
    if (NameIs(c, u"Title")) {
      SetName(KwXmlGetText(c).c_str());
    } else if (NameIs(c, u"FilePath")) {
      // A link: the project reads the file when its document ends.
      SetPathName(KwXmlGetText(c));
      SetLinkMode(kLinkNotLoaded);
    } else if (NameIs(c, u"Status")) {
      SetStatus(KwXmlGetTextInt(c));
    } else if (NameIs(c, u"DispMode")) {
      SetDispMode(KwXmlGetTextInt(c));
    } else if (NameIs(c, u"LockField")) {
      LockField = KwXmlGetTextInt(c);
    } else if (NameIs(c, u"Memo")) {
      KwString memo;
      KwXmlGetTextMultiline(c, memo);
      SetMemo(memo);
    } else if (NameIs(c, u"Font")) {
      const KwString face = XmlUnescape(AttrText(c, u"Name"));
      if (!face.empty()) Font.SetFaceName(face);
      const KwString height = AttrText(c, u"Height");
      if (!height.empty()) {
        const double h = KwXmlGetAttrDouble(Attr(c, u"Height"));
        const double pixels = std::abs(h * 96.0 / 72.0);
        // Rounded: the points are written to a tenth, so truncating lost a pixel on some
        // heights (15 px -> 11.2 pt -> 14 px) and the height drifted with every save.
        if (std::isfinite(pixels) && pixels < 1e6) Font.lfHeight = -static_cast<int32_t>(std::lround(pixels));
      }
    } else if (NameIs(c, u"DAOLink")) {
      const KwString flag = AttrText(c, u"Flag");
      SetDaoLink(ReadLink(c, {u"Title", u"Path", u"Connect", u"SQL", u"TableName", u"QueryName"}),
                 !flag.empty() && AttrInt(c, u"Flag") == 1 ? 1 : 0, 1);
    } else if (NameIs(c, u"ADOLink")) {
      const KwString flag = AttrText(c, u"Flag");
      SetAdoLink(ReadLink(c, {u"Connect", u"User", nullptr, u"TableName", u"SQL", u"ProcName"}),
                 !flag.empty() && AttrInt(c, u"Flag") == 1 ? 1 : 0, 1);
    } else if (NameIs(c, u"DbSearchCore")) {
      // The search settings belong to the search library, which reads them itself.
    } else if (NameIs(c, u"Records")) {
      bool allVirtual = true;
      for (int32_t i = 0; i < GetFieldCount(); ++i) allVirtual = allVirtual && IsVirtualField(i);
      // Records without stored fields take no bytes in the document, so nothing bears a
      // declared count out: it is taken up to a limit only.
      const int32_t num = AttrInt(c, u"Num");
      if (allVirtual && num > 0) {
        if (num > KwGetCountLimit(kKwLimitRowsWithoutCellsKey, kKwLimitRowsWithoutCellsDefault))
          KwSetLastError(kKwErrTooLarge,
                         u"the table declares more records than the limit \"RowsWithoutCellsMax\" allows");
        else
          SetRecordCount(num);
      }
      return 1;  // its records were taken one by one
    } else {
      return NameIs(c, u"FieldDefs") || NameIs(c, u"ExRecords") ? 1 : 0;
    }
    return 1;
  }
  if (NameIs(c, u"Rec")) {
    const int32_t record = RecordCount + 1;
    if (!SetRecordCount(record)) return 1;
    ClearRecord(record);
    if (AttrInt(c, u"M") != 0) AddToSelection(record, false);
    // Reading is not an edit: the values taken from the file neither stamp their items
    // nor mark records changed.
    const int32_t hold = TouchHold;
    TouchHold = 1;
    ForChildren(c, [&](const COXParserElement* fd) {
      const int32_t id = AttrInt(fd, u"ID");
      if (!NameIs(fd, u"Fd") || id < 1 || id > GetFieldCount()) return;
      SetValueText(id - 1, record, KwXmlGetText(fd).c_str(), 0);
      if (const COXAttribute* exact = Attr(fd, u"V"); exact && GetField(id - 1)->Type == kVltTypeReal) {
        const double value = KwWtof(KwXmlGetAttr(exact));
        if (std::isfinite(value)) SetDouble(id - 1, record, value);
      }
    });
    TouchHold = hold;
    return 1;  // nothing of a record is kept: large tables read in flat memory
  }
  if (NameIs(c, u"ExRec")) {
    const int32_t id = AttrInt(c, u"ID");
    if (id < 0 || id > kScratchRows) return 1;
    const int32_t hold = TouchHold;
    TouchHold = 1;
    ForChildren(c, [&](const COXParserElement* fd) {
      const int32_t field = AttrInt(fd, u"ID");
      if (NameIs(fd, u"Fd") && field >= 1 && field <= GetFieldCount())
        SetValueText(field - 1, -id, KwXmlGetText(fd).c_str(), 0);
    });
    TouchHold = hold;
    return 1;
  }
  if (NameIs(c, u"FieldDef")) {
    AddField(ReadFieldDef(c));
    return 1;
  }
  return 0;
}

void VltDb::XmlEndObject(VltBaseParser*) {
  // The render keys stay as the file has them, as the binary reader leaves them.
  FixupFields(0xFFFF | kFixupKeepRenderKeys);
  // External links stay as configured: they are connected on the user's request only.
  if (OwnerLayer) {
    const int32_t n = ItemKind >= 1 && ItemKind <= 4 ? OwnerLayer->GetItemCount(ItemKind) : RecordCount;
    if (n != RecordCount) SetRecordCount(n);
  }
  SetModified(0);
}
