// The XML element "VltDispMode": title, the mode switches with the two flag sets, the
// per-layer entries and the draw order. The XML form carries less than the binary form:
// block bytes without an attribute, the flag-set option bytes, and of each entry the id,
// NoAttrInq, the mesh name, blocks and fields and most of the background-image block keep
// the values the mode had before reading.
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "model/render/VltDispMode.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

namespace At = DispModeBlockAt;

struct Named {
  const char16_t* name;
  int at;
};

// "Mode" attributes in the order written, in three lines and a last one.
constexpr Named kModeLine1[] = {
    {u"Grid", At::Grid}, {u"GridCross", At::GridCross}, {u"GridCoord", At::GridCoord},  {u"WaLine", At::WaLine},
    {u"Wai", At::Wai},   {u"BkPicture", At::BkPicture}, {u"ChukiAlign", At::ChukiAlign}};
constexpr Named kModeLine2[] = {{u"BkColor", At::BkColor},       {u"IndirectDraw", At::IndirectDraw},
                                {u"Union", At::Union},           {u"SemiCoordConv", At::SemiCoordConv},
                                {u"HideBpos", At::HideBpos},     {u"InScreenText", At::InScreenText},
                                {u"QuickShape", At::QuickShape}, {u"BackProject", At::BackProject},
                                {u"ScaleBar2", At::ScaleBar2}};
constexpr Named kModeLine3[] = {{u"GridAuto", At::GridAuto}, {u"GridType", At::GridType}};
constexpr Named kModeLast[] = {{u"DrawLayerMode", At::DrawLayerMode}};

// Flag-set attributes, five lines.
constexpr Named kFlags1[] = {{u"ArcLine", DispFlagAt::ArcLine},
                             {u"ArcVertex", DispFlagAt::ArcVertex},
                             {u"ArcArrow", DispFlagAt::ArcArrow},
                             {u"ArcAttrib", DispFlagAt::ArcAttrib}};
constexpr Named kFlags2[] = {{u"TNode", DispFlagAt::TNode}, {u"JNode", DispFlagAt::JNode}};
constexpr Named kFlags3[] = {{u"PolFill", DispFlagAt::PolFill}, {u"PolAttrib", DispFlagAt::PolAttrib}};
constexpr Named kFlags4[] = {{u"Pnt", DispFlagAt::Pnt}, {u"PntAttrib", DispFlagAt::PntAttrib}};
constexpr Named kFlags5[] = {{u"Frame", DispFlagAt::Frame}, {u"Image", DispFlagAt::Image}};
constexpr Named kFlagsAll[] = {{u"ArcLine", DispFlagAt::ArcLine},       {u"ArcVertex", DispFlagAt::ArcVertex},
                               {u"ArcArrow", DispFlagAt::ArcArrow},     {u"ArcAttrib", DispFlagAt::ArcAttrib},
                               {u"TNode", DispFlagAt::TNode},           {u"JNode", DispFlagAt::JNode},
                               {u"NodeAttrib", DispFlagAt::NodeAttrib}, {u"PolFill", DispFlagAt::PolFill},
                               {u"PolAttrib", DispFlagAt::PolAttrib},   {u"Pnt", DispFlagAt::Pnt},
                               {u"PntAttrib", DispFlagAt::PntAttrib},   {u"Frame", DispFlagAt::Frame},
                               {u"Image", DispFlagAt::Image},           {u"ScaleCtrl", DispFlagAt::ScaleCtrl}};

// Field lists in XML order with their storage index.
struct FieldList {
  const char16_t* name;
  int kind;
};
constexpr FieldList kFieldLists[] = {{u"ArcField", 1}, {u"NodeField", 0}, {u"PolField", 2}, {u"PntField", 3}};
constexpr FieldList kRenderTitles[] = {
    {u"ArcRenderTitle", 1}, {u"NodeRenderTitle", 0}, {u"PolRenderTitle", 2}, {u"PntRenderTitle", 3}};

template <size_t N>
KwString Attributes(const Named (&list)[N], const uint8_t* bytes) {
  KwString out;
  for (const Named& n : list) {
    if (!out.empty()) out += u' ';
    out += KwFormat(u"%s=\"%d\"", n.name, int32_t(bytes[n.at]));
  }
  return out;
}

template <class F>
void ForAttributes(const COXParserElement* element, F f) {
  for (size_t i = 0; i < element->NumAttributes(); ++i) {
    const COXAttribute* a = element->GetAttribute(i);
    const char16_t* name = XmlLocalName(a);
    if (name && *name) f(KwStringView(name), a);
  }
}

template <class F>
void ForChildren(const COXParserElement* element, F f) {
  for (size_t i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* o = element->GetObject(i);
    if (!o || o->GetType() != kOxElement) continue;
    const auto* child = static_cast<const COXParserElement*>(o);
    const char16_t* name = XmlLocalName(child);
    if (name && *name) f(KwStringView(name), child);
  }
}

void WriteDispFlagsXml(KwXmlWrite& w, int32_t depth, const uint8_t* f, const char16_t* name) {
  w.PrintLine(depth, u"<%s ", name);
  w.PrintLine(depth, u"    %s", Attributes(kFlags1, f));
  w.PrintLine(depth, u"    %s  NodeAttrib=\"%d\"", Attributes(kFlags2, f), int32_t(f[DispFlagAt::NodeAttrib]));
  w.PrintLine(depth, u"    %s", Attributes(kFlags3, f));
  w.PrintLine(depth, u"    %s", Attributes(kFlags4, f));
  w.PrintLine(depth, u"    %s  ScaleCtrl=\"%d\" />", Attributes(kFlags5, f), int32_t(f[DispFlagAt::ScaleCtrl]));
}

void WriteLayerDispModeXml(KwXmlWrite& w, int32_t e, const LayerDispMode& m) {
  w.PrintLine(e, u"<LayerDispMode>");
  w.PrintLine(e + 1, u"<LayerTitle>%s</LayerTitle>", XmlEscape(m.LayerTitle));
  w.PrintLine(e + 1, u"<LayerStatus>%d</LayerStatus>", m.LayerStatus);
  for (const FieldList& t : kRenderTitles)
    w.PrintLine(e + 1, u"<%s>%s</%s>", t.name, XmlEscape(m.RenderNames[size_t(t.kind)]), t.name);
  if (auto* styles = dynamic_cast<VltXmlWrite*>(&w)) styles->WriteLayerDisp(e + 1, m.Disps.data());
  w.PrintLine(e + 1,
              u"<Flags ImageDisp=\"%d\" ImageDispLevel=\"%d\" PolFillLevel=\"%d\" NoTextAlign=\"%d\" "
              u"TextInScreen=\"%d\" />",
              int32_t(m.BkImage.Disp), int32_t(m.BkImage.Level), m.PolFillLevel, m.NoTextAlign, m.TextInScreen);
  if (auto* styles = dynamic_cast<VltXmlWrite*>(&w)) styles->WriteScaleDispControl(e + 1, m.Scale);
  for (const FieldList& l : kFieldLists) {
    w.PrintLine(e + 1, u"<%s>", l.name);
    for (const LayerDispField& f : m.Fields[size_t(l.kind)])
      w.PrintLine(e + 2,
                  u"<Field Name=\"%s\" DispKeyF=\"%d\" DispKeyB=\"%d\" RenderKey=\"%d\" RenderSubKey=\"%d\" "
                  u"Type=\"%d\" Order=\"%d\" />",
                  XmlEscape(f.Name), int32_t(f.DispKeyF), int32_t(f.DispKeyB), int32_t(f.RenderKey),
                  int32_t(f.RenderSubKey), f.Type, f.Order);
    w.PrintLine(e + 1, u"</%s>", l.name);
  }
  w.PrintLine(e, u"</LayerDispMode>");
}

void ReadLayerDispFieldList(const COXParserElement* element, std::vector<LayerDispField>& fields) {
  ForChildren(element, [&](KwStringView name, const COXParserElement* child) {
    if (!XmlNameIs(name, u"Field")) return;
    LayerDispField f;
    ForAttributes(child, [&](KwStringView attr, const COXAttribute* a) {
      if (XmlNameIs(attr, u"Name"))
        f.Name = KwXmlGetAttr(a);
      else if (XmlNameIs(attr, u"DispKeyF"))
        f.DispKeyF = uint8_t(KwXmlGetAttrInt(a));
      else if (XmlNameIs(attr, u"DispKeyB"))
        f.DispKeyB = uint8_t(KwXmlGetAttrInt(a));
      else if (XmlNameIs(attr, u"RenderKey"))
        f.RenderKey = uint8_t(KwXmlGetAttrInt(a));
      else if (XmlNameIs(attr, u"RenderSubKey"))
        f.RenderSubKey = uint8_t(KwXmlGetAttrInt(a));
      else if (XmlNameIs(attr, u"Type"))
        f.Type = KwXmlGetAttrInt(a);
      else if (XmlNameIs(attr, u"Order"))
        f.Order = KwXmlGetAttrInt(a);
    });
    fields.push_back(std::move(f));
  });
}

LayerDispMode ReadLayerDispMode(const COXParserElement* element) {
  LayerDispMode m;
  ForChildren(element, [&](KwStringView name, const COXParserElement* child) {
    if (XmlNameIs(name, u"LayerTitle")) {
      m.LayerTitle = KwXmlGetText(child);
      return;
    }
    if (XmlNameIs(name, u"LayerStatus")) {
      m.LayerStatus = KwXmlGetTextInt(child);
      return;
    }
    for (const FieldList& t : kRenderTitles)
      if (XmlNameIs(name, t.name)) {
        m.RenderNames[size_t(t.kind)] = KwXmlGetText(child);
        return;
      }
    if (XmlNameIs(name, u"LayerDisp")) {
      VltBaseParser::ReadLayerDisp(child, m.Disps.data());
    } else if (XmlNameIs(name, u"Flags")) {
      ForAttributes(child, [&](KwStringView attr, const COXAttribute* a) {
        if (XmlNameIs(attr, u"ImageDisp"))
          m.BkImage.Disp = uint8_t(KwXmlGetAttrInt(a));
        else if (XmlNameIs(attr, u"ImageDispLevel"))
          m.BkImage.Level = uint8_t(KwXmlGetAttrInt(a));
        else if (XmlNameIs(attr, u"PolFillLevel"))
          m.PolFillLevel = KwXmlGetAttrInt(a);
        else if (XmlNameIs(attr, u"NoTextAlign"))
          m.NoTextAlign = KwXmlGetAttrInt(a);
        else if (XmlNameIs(attr, u"TextInScreen"))
          m.TextInScreen = KwXmlGetAttrInt(a);
      });
    } else if (XmlNameIs(name, u"ScaleDispControl")) {
      VltBaseParser::ReadScaleDispControl(child, m.Scale);
    } else {
      for (const FieldList& l : kFieldLists)
        if (XmlNameIs(name, l.name)) ReadLayerDispFieldList(child, m.Fields[size_t(l.kind)]);
    }
  });
  return m;
}

}  // namespace

bool VltDispMode::WriteXmlElement(KwXmlWrite& w, int32_t d, KwProgress*) {
  const uint8_t* b = m_block.Bytes.data();
  w.PrintLine(d, u"<VltDispMode>");
  w.PrintLine(d + 1, u"<Title>%s</Title>", XmlEscape(GetName()));
  const _FPOINT space = m_block.GetPoint(At::GridSpace);
  w.PrintLine(d + 1, u"<Mode ");
  w.PrintLine(d + 1, u"    %s", Attributes(kModeLine1, b));
  w.PrintLine(d + 1, u"    %s", Attributes(kModeLine2, b));
  w.PrintLine(d + 1, u"    %s GridSpace=\"%s,%s\"", Attributes(kModeLine3, b), FormatXmlDouble(space.x),
              FormatXmlDouble(space.y));
  w.PrintLine(d + 1, u"    %s>", Attributes(kModeLast, b));
  WriteDispFlagsXml(w, d + 2, m_block.FlagSet(At::Foreground), u"Foreground");
  WriteDispFlagsXml(w, d + 2, m_block.FlagSet(At::Background), u"Background");
  w.PrintLine(d + 1, u"</Mode>");
  if (!m_entries.empty()) {
    w.PrintLine(d + 1, u"<LayerDispModes>");
    for (const LayerDispMode& e : m_entries) WriteLayerDispModeXml(w, d + 2, e);
    w.PrintLine(d + 1, u"</LayerDispModes>");
  }
  w.PrintLine(d + 1, u"<DrawOrder>");
  for (const _VltPaintDrawOrder& o : m_drawOrder)
    w.PrintLine(d + 2, u"<DOE ID=\"%d\" Skip=\"%d\"/>", int32_t(o.code), o.skip ? 1 : 0);
  w.PrintLine(d + 1, u"</DrawOrder>");
  w.PrintLine(d, u"</VltDispMode>\r\n");
  return true;
}

int32_t VltDispMode::ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) {
  const char16_t* local = XmlLocalName(element);
  if (!local || !*local) return 0;
  const KwStringView name(local);
  if (name == u"[Root]") {
    ForChildren(element, [&](KwStringView, const COXParserElement* child) { ReadXmlElement(child, parser); });
    return 1;
  }
  if (XmlNameIs(name, u"VltDispMode")) {
    XmlEndObject(parser);
    return 1;
  }
  if (XmlNameIs(name, u"Title")) {
    VltBase::SetName(KwXmlGetText(element).c_str());
    return 1;
  }
  if (XmlNameIs(name, u"Mode")) {
    ForAttributes(element, [&](KwStringView attr, const COXAttribute* a) {
      if (XmlNameIs(attr, u"GridSpace")) {
        _FPOINT p;
        KwXmlGetAttrPoint3(a, p);
        m_block.SetPoint(At::GridSpace, p);
        return;
      }
      for (const Named& n : kModeLine1)
        if (XmlNameIs(attr, n.name)) m_block[n.at] = uint8_t(KwXmlGetAttrInt(a));
      for (const Named& n : kModeLine2)
        if (XmlNameIs(attr, n.name)) m_block[n.at] = uint8_t(KwXmlGetAttrInt(a));
      for (const Named& n : kModeLine3)
        if (XmlNameIs(attr, n.name)) m_block[n.at] = uint8_t(KwXmlGetAttrInt(a));
      for (const Named& n : kModeLast)
        if (XmlNameIs(attr, n.name)) m_block[n.at] = uint8_t(KwXmlGetAttrInt(a));
    });
    return 1;
  }
  if (XmlNameIs(name, u"Foreground") || XmlNameIs(name, u"BackGround")) {
    uint8_t* set = m_block.FlagSet(XmlNameIs(name, u"Foreground") ? At::Foreground : At::Background);
    ForAttributes(element, [&](KwStringView attr, const COXAttribute* a) {
      for (const Named& n : kFlagsAll)
        if (XmlNameIs(attr, n.name)) set[n.at] = uint8_t(KwXmlGetAttrInt(a));
    });
    return 1;
  }
  if (XmlNameIs(name, u"DrawOrder")) {
    m_drawOrder.clear();
    ForChildren(element, [&](KwStringView child, const COXParserElement* doe) {
      if (!XmlNameIs(child, u"DOE")) return;
      _VltPaintDrawOrder entry;
      ForAttributes(doe, [&](KwStringView attr, const COXAttribute* a) {
        if (XmlNameIs(attr, u"Skip"))
          entry.skip = uint8_t(KwXmlGetAttrInt(a));
        else if (XmlNameIs(attr, u"ID"))
          entry.code = uint16_t(KwXmlGetAttrInt(a));
      });
      m_drawOrder.push_back(entry);
    });
    return 1;
  }
  if (XmlNameIs(name, u"LayerDispMode")) {
    m_entries.push_back(ReadLayerDispMode(element));
    return 1;
  }
  return 0;
}
