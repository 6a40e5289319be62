// The XML form of the wide-area raster set inside a project document: <VltWai> with its
// <Cache> and <Options>, then one <VltWaiLayer> per layer up to the last one holding
// images, each with its title, flags, colour-mask colours, scale range and one <WAI> line
// per placed image. Element and attribute names compare without regard to case.
#include <cmath>
#include <cstdlib>

#include "foundation/KwAngleText.h"
#include "foundation/KwNumFormat.h"
#include "model/base/CoordInfo.h"
#include "model/base/VltBaseParser.h"
#include "model/project/VltMgr.h"
#include "raster/widearea/VltWai.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

int32_t Red(uint32_t c) { return int32_t(c & 0xFF); }
int32_t Green(uint32_t c) { return int32_t((c >> 8) & 0xFF); }
int32_t Blue(uint32_t c) { return int32_t((c >> 16) & 0xFF); }

// Items split at spaces, commas, tabs and line breaks.
std::vector<KwString> SplitList(const KwString& text) {
  std::vector<KwString> out;
  KwString item;
  for (char16_t c : text) {
    if (c == u' ' || c == u',' || c == u'\t' || c == u'\r' || c == u'\n') {
      if (!item.empty()) out.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.empty()) out.push_back(item);
  return out;
}

double ToDouble(const KwString& text) {
  COXAttribute attribute(u"v", text);
  return KwXmlGetAttrDouble(&attribute);
}

}  // namespace

// ---- writing ------------------------------------------------------------------------------

bool VltWai::WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress*) {
  writer.PrintLine(depth, u"<VltWai>");
  writer.PrintLine(depth + 1, u"<Cache MB=\"%d\" />", m_cacheLimit);
  writer.PrintLine(depth + 1, u"<Options DrawAllLayer=\"%d\" />", m_drawAll);
  int last = -1;
  for (int i = 0; i < GetLayerCount(); ++i)
    if (m_layers[size_t(i)]->GetImageCount() > 0) last = i;
  for (int i = 0; i <= last; ++i)
    if (!m_layers[size_t(i)]->WriteXmlElement(writer, depth + 1, nullptr)) return false;
  writer.PrintLine(depth, u"</VltWai>");
  return true;
}

bool VltWaiLayer::WriteXmlElement(KwXmlWrite& w, int32_t depth, KwProgress*) {
  w.PrintLine(depth, u"<VltWaiLayer>");
  const int32_t d = depth + 1;
  if (const KwString title = GetName(); !title.empty()) w.PrintLine(d, u"<Title>%s</Title>", XmlEscape(title));
  const KwString blend = m_blend != 0 ? KwFormat(u"Alpha=\"%d\" Blend=\"%u\"", m_alpha, uint32_t(m_blend)) : KwString();
  w.PrintLine(d,
              u"<Flags Hide=\"%d\" NoGdiplus=\"%d\" Grayed=\"%d\" RegResoX=\"%s\" RegResoY=\"%s\" RegResoUnit=\"%d\" "
              u"Color=\"%d,%d,%d\" BitMask=\"%02X\" BitMaskC=\"%02X\" Transparent=\"%d\" TransparentEx=\"%u\" "
              u"TopLevel=\"%d\" ColorTP=\"%d,%d,%d\" %s />",
              m_hide, m_noGdiplus, m_grayed, KwFormatDouble(m_regResoX, 10), KwFormatDouble(m_regResoY, 10),
              m_regResoUnit, Red(m_color), Green(m_color), Blue(m_color), uint32_t(m_bitMask.BitMask),
              uint32_t(m_bitMask.BitMaskC), m_transparent, m_transparentEx, m_topLevel, Red(m_colorTP),
              Green(m_colorTP), Blue(m_colorTP), blend);
  for (int i = 0; i < 8; ++i) {
    const uint32_t c = m_bitMask.Colors[size_t(i)];
    w.PrintLine(d, u"<BitMaskC%d>%d,%d,%d</BitMaskC%d>", i, Red(c), Green(c), Blue(c), i);
  }
  w.PrintLine(d, u"<ScaleDispControl Ctrl=\"%d\" MinDenomi=\"%s\" MaxDenomi=\"%s\"/>", m_scale.Ctrl,
              FormatXmlDouble(m_scale.MinDenomi), FormatXmlDouble(m_scale.MaxDenomi));
  for (int i = 0; i < GetImageCount(); ++i) {
    const _VltWaiImage& r = m_images[size_t(i)];
    const CoordInfoData& p = r.placement;
    const KwString path = XmlEscapeAttr(GetImagePathText(i));
    const int32_t W = r.header.biWidth, H = r.header.biHeight, BIT = r.header.biBitCount;
    if (p.Type == CoordInfoData::kTypePlane) {
      w.PrintLine(d,
                  u"<WAI Path=\"%s\" CT=\"RECT\" W=\"%d\" H=\"%d\" BIT=\"%d\" RC=\"%s %s %s %s\" K=\"%d\" SC=\"%.0f\" "
                  u"WE=\"%d\" Hide=\"%d\"/>",
                  path, W, H, BIT, FormatXmlDouble(p.RectCorners[0].y), FormatXmlDouble(p.RectCorners[0].x),
                  FormatXmlDouble(p.RectCorners[2].y), FormatXmlDouble(p.RectCorners[2].x), p.RectKei,
                  p.RectScaleDenomi, r.WE, int32_t(r.Hide));
    } else if (p.Type == CoordInfoData::kTypeDegrees) {
      w.PrintLine(d,
                  u"<WAI Path=\"%s\" CT=\"DEG\" W=\"%d\" H=\"%d\" BIT=\"%d\" RC=\"%s %s\" SC=\"%.0f\" WE=\"%d\" "
                  u"Hide=\"%d\"/>",
                  path, W, H, BIT, KwFormatLatLonDms(p.DegCorners[0], 3), KwFormatLatLonDms(p.DegCorners[2], 3),
                  p.RectScaleDenomi, r.WE, int32_t(r.Hide));
    } else if (p.Type == CoordInfoData::kTypePaper) {
      w.PrintLine(d,
                  u"<WAI Path=\"%s\" CT=\"PAPER\" W=\"%d\" H=\"%d\" BIT=\"%d\" PI=\"%s %s %s %s %s\" WE=\"%d\" "
                  u"Hide=\"%d\"/>",
                  path, W, H, BIT, FormatXmlDouble(p.PaperSize[0]), FormatXmlDouble(p.PaperSize[1]),
                  FormatXmlDouble(p.PaperScaleDenomi), FormatXmlDouble(p.PaperOrigin.y),
                  FormatXmlDouble(p.PaperOrigin.x), r.WE, int32_t(r.Hide));
    }
  }
  w.PrintLine(depth, u"</VltWaiLayer>");
  return true;
}

// ---- reading ------------------------------------------------------------------------------

void VltWai::XmlBeginChild(const COXParserElement* element, VltBaseParser* parser) {
  if (!element || !parser || !XmlNameIs(element->GetName(), u"VltWaiLayer")) return;
  // The k-th layer element fills layer k; a layer is appended only when there is none.
  if (m_xmlLayer >= GetLayerCount()) {
    auto layer = std::make_unique<VltWaiLayer>();
    layer->SetOwnerSet(this);
    layer->SetOwner(GetOwner());
    m_layers.push_back(std::move(layer));
  }
  parser->PushTarget(m_layers[size_t(m_xmlLayer++)].get());
}

int32_t VltWai::ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) {
  if (!element) return 0;
  const KwString& name = element->GetName();
  if (XmlNameIs(name, u"VltWai")) return VltBase::ReadXmlElement(element, parser);
  if (XmlNameIs(name, u"Cache")) {
    element->ForEachAttribute([&](const KwString& a, const COXAttribute* v) {
      if (XmlNameIs(a, u"MB")) m_cacheLimit = KwXmlGetAttrInt(v);
    });
    return 1;
  }
  if (XmlNameIs(name, u"Options")) {
    element->ForEachAttribute([&](const KwString& a, const COXAttribute* v) {
      if (XmlNameIs(a, u"DrawAllLayer")) m_drawAll = KwXmlGetAttrInt(v);
    });
    return 1;
  }
  return 0;
}

void VltWai::XmlEndObject(VltBaseParser* parser) {
  // A later read of the same set starts again at layer 0; a read set is unchanged.
  m_xmlLayer = 0;
  VltBase::XmlEndObject(parser);
  ClearModified();
}

void VltWaiLayer::ReadFlags(const COXParserElement* element) {
  element->ForEachAttribute([&](const KwString& a, const COXAttribute* v) {
    if (XmlNameIs(a, u"Hide")) m_hide = KwXmlGetAttrInt(v);
    else if (XmlNameIs(a, u"NoGdiplus")) m_noGdiplus = KwXmlGetAttrInt(v);
    else if (XmlNameIs(a, u"Grayed")) m_grayed = KwXmlGetAttrInt(v);
    else if (XmlNameIs(a, u"Transparent") || XmlNameIs(a, u"Transparet")) m_transparent = KwXmlGetAttrInt(v);
    else if (XmlNameIs(a, u"TopLevel")) m_topLevel = KwXmlGetAttrInt(v);
    else if (XmlNameIs(a, u"Color")) m_color = KwXmlGetAttrColor(v);
    else if (XmlNameIs(a, u"ColorTP")) m_colorTP = KwXmlGetAttrColor(v);
    else if (XmlNameIs(a, u"BitMask")) m_bitMask.BitMask = uint8_t(KwXmlGetAttrHex(v));
    else if (XmlNameIs(a, u"BitMaskC")) m_bitMask.BitMaskC = uint8_t(KwXmlGetAttrHex(v));
    else if (XmlNameIs(a, u"TransparentEx")) m_transparentEx = uint32_t(KwXmlGetAttrInt64(v));
    else if (XmlNameIs(a, u"Alpha")) {
      m_alpha = KwXmlGetAttrInt(v);
      m_blend = 1;
    } else if (XmlNameIs(a, u"Blend")) m_blend = KwXmlGetAttrInt(v);
    else if (XmlNameIs(a, u"RegResoX")) m_regResoX = KwXmlGetAttrDouble(v);
    else if (XmlNameIs(a, u"RegResoY")) m_regResoY = KwXmlGetAttrDouble(v);
    else if (XmlNameIs(a, u"RegResoUnit")) {
      const double unit = KwXmlGetAttrDouble(v);
      m_regResoUnit = std::isfinite(unit) && std::fabs(unit) < 2e9 ? int32_t(unit) : 0;
    }
  });
}

void VltWaiLayer::ReadWai(const COXParserElement* element) {
  CoordInfoData placement;
  BITMAPINFOHEADER header;
  header.biBitCount = 1;
  KwString path, ct;
  std::vector<KwString> rc, pi;
  int32_t we = 0, hide = 0;
  element->ForEachAttribute([&](const KwString& a, const COXAttribute* v) {
    if (XmlNameIs(a, u"Path")) path = KwXmlGetAttr(v);
    else if (XmlNameIs(a, u"CT")) ct = KwXmlGetAttr(v);
    else if (XmlNameIs(a, u"W")) header.biWidth = KwXmlGetAttrInt(v);
    else if (XmlNameIs(a, u"H")) header.biHeight = KwXmlGetAttrInt(v);
    else if (XmlNameIs(a, u"BIT")) header.biBitCount = uint16_t(KwXmlGetAttrInt(v));
    else if (XmlNameIs(a, u"WE")) we = KwXmlGetAttrInt(v);
    else if (XmlNameIs(a, u"Hide")) hide = KwXmlGetAttrInt(v);
    else if (XmlNameIs(a, u"K")) placement.RectKei = KwXmlGetAttrInt(v);
    else if (XmlNameIs(a, u"SC")) placement.RectScaleDenomi = placement.DegScaleDenomi = KwXmlGetAttrInt(v);
    else if (XmlNameIs(a, u"RC")) rc = SplitList(KwXmlGetAttr(v));
    else if (XmlNameIs(a, u"PI")) pi = SplitList(KwXmlGetAttr(v));
  });
  if (rc.size() >= 4) {
    if (KwAsciiEqualNoCase(ct, u"DEG")) {
      placement.DegCorners[0].x = KwParseDegrees(rc[0].c_str());
      placement.DegCorners[0].y = KwParseDegrees(rc[1].c_str());
      placement.DegCorners[2].x = KwParseDegrees(rc[2].c_str());
      placement.DegCorners[2].y = KwParseDegrees(rc[3].c_str());
      placement.Type = CoordInfoData::kTypeDegrees;
    } else {
      placement.RectCorners[0].y = ToDouble(rc[0]);
      placement.RectCorners[0].x = ToDouble(rc[1]);
      placement.RectCorners[2].y = ToDouble(rc[2]);
      placement.RectCorners[2].x = ToDouble(rc[3]);
      placement.Type = CoordInfoData::kTypePlane;
    }
  }
  if (pi.size() >= 5) {
    placement.PaperSize[0] = ToDouble(pi[0]);
    placement.PaperSize[1] = ToDouble(pi[1]);
    placement.PaperScaleDenomi = ToDouble(pi[2]);
    placement.PaperOrigin.y = ToDouble(pi[3]);
    placement.PaperOrigin.x = ToDouble(pi[4]);
    placement.Type = CoordInfoData::kTypePaper;
  }
  if (path.empty()) return;
  // The frame is completed from the two corners the element stores.
  CoordInfo info;
  info.SetCoordParam(placement);
  info.Recalc();
  info.GetData(placement);
  const int n = AddImageFile(path, placement, header, we);
  if (n > 0) m_images[size_t(n - 1)].Hide = uint8_t(hide);
}

int32_t VltWaiLayer::ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) {
  if (!element) return 0;
  const KwString& name = element->GetName();
  if (XmlNameIs(name, u"VltWaiLayer")) return VltBase::ReadXmlElement(element, parser);
  if (XmlNameIs(name, u"Title")) {
    SetName(KwXmlGetTextPtr(element).c_str());
    return 1;
  }
  if (XmlNameIs(name, u"Flags")) {
    ReadFlags(element);
    return 1;
  }
  if (XmlNameIs(name, u"ScaleDispControl")) {
    VltBaseParser::ReadScaleDispControl(element, m_scale);
    return 1;
  }
  if (XmlNameIs(name, u"WAI")) {
    ReadWai(element);
    return 1;
  }
  for (int i = 0; i < 8; ++i)
    if (XmlNameIs(name, KwFormat(u"BitMaskC%d", i))) {
      m_bitMask.Colors[size_t(i)] = KwXmlGetTextColor(element);
      return 1;
    }
  return 0;
}
