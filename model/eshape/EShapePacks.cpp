#include "model/eshape/EShapePacks.h"

#include <cfloat>
#include <cmath>

#include "foundation/KwNumFormat.h"
#include "model/base/LayerDisp.h"
#include "model/base/VltBaseParser.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

float EShapeNarrowFloat(double v) {
  if (v > FLT_MAX) return INFINITY;
  if (v < -FLT_MAX) return -INFINITY;
  return float(v);
}

// ---- binary layouts --------------------------------------------------------------------------

void LinePack::Write(KwBinaryWriter& w) const {
  w.WriteI32(type);
  w.WriteU16(arrowS);
  w.WriteU16(arrowE);
  w.WriteF32(width);
  w.WriteF32(arrowSS);
  w.WriteF32(arrowES);
  w.WriteU32(col);
  w.WriteU8(fix);
  w.WriteZeros(3);
}

bool LinePack::Read(KwBinaryReader& r) {
  LinePack p;
  p.type = r.I32();
  p.arrowS = r.U16();
  p.arrowE = r.U16();
  p.width = r.F32();
  p.arrowSS = r.F32();
  p.arrowES = r.F32();
  p.col = r.U32();
  p.fix = r.U8();
  if (!r.Skip(3)) return false;
  *this = p;
  return true;
}

void FillPack::Write(KwBinaryWriter& w) const {
  w.WriteI32(type);
  w.WriteU32(col);
  w.WriteU32(col2);
}

bool FillPack::Read(KwBinaryReader& r) {
  FillPack p;
  p.type = r.I32();
  p.col = r.U32();
  p.col2 = r.U32();
  if (!r.ok()) return false;
  *this = p;
  return true;
}

TextPack::TextPack() : font(VltStockGuiLogFont()) {}

void TextPack::Write(KwBinaryWriter& w) const {
  for (float s : size) w.WriteF32(s);
  w.WriteU8(fix);
  w.WriteU8(frame);
  w.WriteU8(mask);
  w.WriteU8(shadow);
  w.WriteU8(bylayer);
  w.WriteZeros(3);
  w.WriteU32(col);
  w.WriteU32(col2);
  font.Write(w);
}

bool TextPack::Read(KwBinaryReader& r) {
  TextPack p;
  for (float& s : p.size) s = r.F32();
  p.fix = r.U8();
  p.frame = r.U8();
  p.mask = r.U8();
  p.shadow = r.U8();
  p.bylayer = r.U8();
  r.Skip(3);
  p.col = r.U32();
  p.col2 = r.U32();
  if (!p.font.Read(r) || !r.ok()) return false;
  *this = p;
  return true;
}

void PointPack::Write(KwBinaryWriter& w) const {
  w.WriteF32(size);
  w.WriteF32(angle);
  w.WriteI32(type);
  w.WriteI32(symbol);
  w.WriteU32(col);
  w.WriteU8(bylayer);
  w.WriteU8(fix);
  w.WriteZeros(2);
}

bool PointPack::Read(KwBinaryReader& r) {
  PointPack p;
  p.size = r.F32();
  p.angle = r.F32();
  p.type = r.I32();
  p.symbol = r.I32();
  p.col = r.U32();
  p.bylayer = r.U8();
  p.fix = r.U8();
  if (!r.Skip(2)) return false;
  *this = p;
  return true;
}

// ---- XML children ----------------------------------------------------------------------------

void WriteLinePackXml(KwXmlWrite& writer, int depth, const LinePack& p) {
  writer.PrintLine(depth,
                   u"<linepack type=\"%d\" arrowS=\"%d\" arrowE=\"%d\" width=\"%s\" arrowSS=\"%s\" arrowES=\"%s\" "
                   u"col=\"%s\" fix=\"%d\"/>",
                   p.type, int(p.arrowS), int(p.arrowE), KwFormatDouble(p.width, 2), KwFormatDouble(p.arrowSS, 2),
                   KwFormatDouble(p.arrowES, 2), FormatArgbText(p.col), int(p.fix));
}

void WriteFillPackXml(KwXmlWrite& writer, int depth, const FillPack& p) {
  writer.PrintLine(depth, u"<fillpack type=\"%d\" col=\"%s\" col2=\"%s\"/>", p.type, FormatArgbText(p.col),
                   FormatArgbText(p.col2));
}

void ReadLinePackXml(const COXParserElement* element, LinePack& p) {
  element->ForEachAttribute([&](const KwString& n, const COXAttribute* a) {
    if (XmlNameIs(n, u"type"))
      p.type = KwXmlGetAttrInt(a);
    else if (XmlNameIs(n, u"arrowS"))
      p.arrowS = uint16_t(KwXmlGetAttrInt(a));
    else if (XmlNameIs(n, u"arrowE"))
      p.arrowE = uint16_t(KwXmlGetAttrInt(a));
    else if (XmlNameIs(n, u"fix"))
      p.fix = uint8_t(KwXmlGetAttrInt(a));
    else if (XmlNameIs(n, u"width"))
      p.width = EShapeNarrowFloat(KwXmlGetAttrDouble(a));
    else if (XmlNameIs(n, u"arrowSS"))
      p.arrowSS = EShapeNarrowFloat(KwXmlGetAttrDouble(a));
    else if (XmlNameIs(n, u"arrowES"))
      p.arrowES = EShapeNarrowFloat(KwXmlGetAttrDouble(a));
    else if (XmlNameIs(n, u"col"))
      p.col = KwXmlGetAttrArgb(a);
  });
}

void ReadFillPackXml(const COXParserElement* element, FillPack& p) {
  element->ForEachAttribute([&](const KwString& n, const COXAttribute* a) {
    if (XmlNameIs(n, u"type"))
      p.type = KwXmlGetAttrInt(a);
    else if (XmlNameIs(n, u"col"))
      p.col = KwXmlGetAttrArgb(a);
    else if (XmlNameIs(n, u"col2"))
      p.col2 = KwXmlGetAttrArgb(a);
  });
}

void WriteTextPackXml(KwXmlWrite& writer, int depth, const TextPack& p) {
  writer.PrintLine(depth,
                   u"<textpack size=\"%s, %s, %s\" fix=\"%d\" frame=\"%d\" mask=\"%d\" shadow=\"%d\" col=\"%s\" "
                   u"col2=\"%s\" facename=\"%s\" weight=\"%d\" italic=\"%d\" underline=\"%d\" strikeout=\"%d\" "
                   u"bylayer=\"%d\"/>",
                   KwFormatDouble(p.size[0], 2), KwFormatDouble(p.size[1], 2), KwFormatDouble(p.size[2], 2), int(p.fix),
                   int(p.frame), int(p.mask), int(p.shadow), FormatArgbText(p.col), FormatArgbText(p.col2),
                   XmlEscapeAttr(p.font.FaceName()), p.font.lfWeight, int(p.font.lfItalic), int(p.font.lfUnderline),
                   int(p.font.lfStrikeOut), int(p.bylayer));
}

void WritePointPackXml(KwXmlWrite& writer, int depth, const PointPack& p) {
  writer.PrintLine(depth,
                   u"<pointpack size=\"%s\" angle=\"%s\" fix=\"%d\" type=\"%d\" symbol=\"%d\" col=\"%s\" "
                   u"bylayer=\"%d\"/>",
                   KwFormatDouble(p.size, 2), KwFormatDouble(p.angle, 2), int(p.fix), p.type, p.symbol,
                   FormatArgbText(p.col), int(p.bylayer));
}

void ReadTextPackXml(const COXParserElement* element, TextPack& p) {
  element->ForEachAttribute([&](const KwString& n, const COXAttribute* a) {
    if (XmlNameIs(n, u"size")) {
      _FPOINT size;
      if (KwXmlGetAttrPoint3(a, size)) {
        p.size[0] = EShapeNarrowFloat(size.x);
        p.size[1] = EShapeNarrowFloat(size.y);
        p.size[2] = EShapeNarrowFloat(size.z);
      }
    } else if (XmlNameIs(n, u"fix")) {
      p.fix = uint8_t(KwXmlGetAttrInt(a));
    } else if (XmlNameIs(n, u"frame")) {
      p.frame = uint8_t(KwXmlGetAttrInt(a));
    } else if (XmlNameIs(n, u"mask")) {
      p.mask = uint8_t(KwXmlGetAttrInt(a));
    } else if (XmlNameIs(n, u"shadow")) {
      p.shadow = uint8_t(KwXmlGetAttrInt(a));
    } else if (XmlNameIs(n, u"bylayer")) {
      p.bylayer = uint8_t(KwXmlGetAttrInt(a));
    } else if (XmlNameIs(n, u"italic")) {
      p.font.lfItalic = uint8_t(KwXmlGetAttrInt(a));
    } else if (XmlNameIs(n, u"underline")) {
      p.font.lfUnderline = uint8_t(KwXmlGetAttrInt(a));
    } else if (XmlNameIs(n, u"strikeout")) {
      p.font.lfStrikeOut = uint8_t(KwXmlGetAttrInt(a));
    } else if (XmlNameIs(n, u"weight")) {
      p.font.lfWeight = KwXmlGetAttrInt(a);
    } else if (XmlNameIs(n, u"col")) {
      p.col = KwXmlGetAttrArgb(a);
    } else if (XmlNameIs(n, u"col2")) {
      p.col2 = KwXmlGetAttrArgb(a);
    } else if (XmlNameIs(n, u"facename")) {
      p.font.SetFaceName(KwXmlGetAttr(a));
    }
  });
}

void ReadPointPackXml(const COXParserElement* element, PointPack& p) {
  element->ForEachAttribute([&](const KwString& n, const COXAttribute* a) {
    if (XmlNameIs(n, u"size"))
      p.size = EShapeNarrowFloat(KwXmlGetAttrDouble(a));
    else if (XmlNameIs(n, u"angle"))
      p.angle = EShapeNarrowFloat(KwXmlGetAttrDouble(a));
    else if (XmlNameIs(n, u"fix"))
      p.fix = uint8_t(KwXmlGetAttrInt(a));
    else if (XmlNameIs(n, u"bylayer"))
      p.bylayer = uint8_t(KwXmlGetAttrInt(a));
    else if (XmlNameIs(n, u"type"))
      p.type = KwXmlGetAttrInt(a);
    else if (XmlNameIs(n, u"symbol"))
      p.symbol = KwXmlGetAttrInt(a);
    else if (XmlNameIs(n, u"col"))
      p.col = KwXmlGetAttrArgb(a);
  });
}
