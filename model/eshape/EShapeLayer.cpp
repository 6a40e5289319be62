#include "model/eshape/EShapeLayer.h"

#include "foundation/KwNumFormat.h"
#include "model/base/VltBaseParser.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

EShapeLayer::EShapeLayer() {
  line.type = 0;
  fill.type = 0;
  text.bylayer = 0;
  point.bylayer = 0;
}

int EShapeLayer::WriteXml(KwXmlWrite& writer, int depth) const {
  writer.PrintLine(depth, u"<EShapeLayer id=\"%u\" title=\"%s\" refscale=\"%s\" status=\"%d\">", id,
                   XmlEscapeAttr(title), KwFormatDouble(refScale, 1), status);
  WriteLinePackXml(writer, depth + 1, line);
  WriteFillPackXml(writer, depth + 1, fill);
  WriteTextPackXml(writer, depth + 1, text);
  WritePointPackXml(writer, depth + 1, point);
  for (const _EShapePair& key : keys)
    writer.PrintLine(depth + 1, u"<Keys Name=\"%s\">%s</Keys>", XmlEscapeAttr(key.name), XmlEscape(key.value));
  writer.PrintLine(depth, u"</EShapeLayer>");
  return 1;
}

int EShapeLayer::ReadXml(const COXParserElement* element) {
  element->ForEachAttribute([&](const KwString& n, const COXAttribute* a) {
    if (XmlNameIs(n, u"id"))
      id = uint32_t(KwXmlGetAttrInt64(a));  // written unsigned
    else if (XmlNameIs(n, u"status"))
      status = KwXmlGetAttrInt(a);
    else if (XmlNameIs(n, u"title"))
      title = KwXmlGetAttr(a);
    else if (XmlNameIs(n, u"refscale"))
      refScale = KwXmlGetAttrDouble(a);
  });
  element->ForEachChildElement([&](const COXParserElement* child) {
    const KwString& n = child->GetName();
    if (XmlNameIs(n, u"linepack")) {
      ReadLinePackXml(child, line);
    } else if (XmlNameIs(n, u"fillpack")) {
      ReadFillPackXml(child, fill);
    } else if (XmlNameIs(n, u"textpack")) {
      ReadTextPackXml(child, text);
    } else if (XmlNameIs(n, u"pointpack")) {
      ReadPointPackXml(child, point);
    } else if (XmlNameIs(n, u"Keys")) {
      _EShapePair key = ReadEShapeKeyXml(child);
      if (!key.name.empty()) keys.push_back(std::move(key));
    }
  });
  return 1;
}
