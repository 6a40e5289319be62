// The free-drawing layer's body: one XML document with the layer's title, coordinate
// descriptor, sub-layers, elements (groups last, since they name their members by uID and
// find them among the elements read before them) and key list. Element ids are not
// written: a read numbers the elements 1, 2, 3 ... in document order.
#include <memory>
#include <unordered_map>

#include "foundation/KwProgress.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltFileError.h"
#include "model/base/VltXmlBody.h"
#include "model/eshape/VltEShape.h"
#include "model/eshape/VltEShapeCircles.h"
#include "model/eshape/VltEShapeEllipse.h"
#include "model/eshape/VltEShapeElmLine.h"
#include "model/eshape/VltEShapeGroup.h"
#include "model/eshape/VltEShapePoint.h"
#include "model/eshape/VltEShapeSpline.h"
#include "model/eshape/VltEShapeText.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

// A fresh element of the class the tag names, read by its class reader; null for a tag
// that names no element class, or an element its reader rejects.
template <class T>
std::unique_ptr<VltEShapeElm> ReadAs(std::unique_ptr<T> elm, int (T::*reader)(const COXParserElement*),
                                     const COXParserElement* element) {
  return ((*elm).*reader)(element) ? std::move(elm) : nullptr;
}

}  // namespace

bool VltEShape::ReadBody(CFile& file, int32_t* error, KwProgress* progress) {
  // The uIDs of the elements already held; each element read is added as it comes.
  m_readUids = std::make_unique<std::unordered_map<uint64_t, int32_t>>();
  for (int32_t id = 1; id <= m_count; ++id)
    if (const VltEShapeElm* elm = m_slots[size_t(id)].get()) m_readUids->emplace(elm->uID, id);
  m_readRoot = false;
  const bool ok = VltReadXmlBody(*this, file, progress);
  EndRead();
  if (!ok) return VltFail(error, kVltErrBroken, u"the free-drawing layer's body is no readable XML");
  if (!m_readRoot) return VltFail(error, kVltErrOtherKind, u"the free-drawing layer's body has no VltEShape element");
  if (error) *error = kVltErrNone;
  return true;
}

bool VltEShape::WriteBody(CFile& file, int32_t* error, KwProgress* progress) {
  // A cancelled write leaves elements out: it must not count as a saved layer.
  if (!VltWriteXmlBody(*this, file, progress))
    return VltFail(error, kVltErrCancelled, u"the free-drawing layer was cancelled before all its elements were written");
  ClearModified();
  if (error) *error = kVltErrNone;
  return true;
}

void VltEShape::XmlEndObject(VltBaseParser*) { ClearModified(); }

int32_t VltEShape::ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) {
  if (!element || element->GetType() != kOxElement) return 0;
  const KwString& name = element->GetName();
  auto is = [&](const char16_t* tag) { return XmlNameIs(name, tag); };
  std::unique_ptr<VltEShapeElm> read;
  if (is(u"VltEShape")) {
    m_readRoot = true;
    XmlEndObject(parser);
    return 1;
  } else if (is(u"Title")) {
    SetName(KwXmlGetText(element).c_str());
    return 1;
  } else if (is(u"CoordInfo")) {
    CoordInfo::ReadXml(element);
    return 1;
  } else if (is(u"EShapeLayer")) {
    EShapeLayer layer;
    if (layer.ReadXml(element)) MergeLayerSettings(layer);
    return 1;
  } else if (is(u"VltKeyList")) {
    ReadKeyListXml(element);
    return 1;
  } else if (is(u"Polyline")) {
    read = ReadAs(std::make_unique<VltEShapeElmLine>(), &VltEShapeElmLine::ReadPolylineXml, element);
  } else if (is(u"Polygon")) {
    read = ReadAs(std::make_unique<VltEShapeElmArea>(), &VltEShapeElmArea::ReadPolygonXml, element);
  } else if (is(u"Spline")) {
    read = ReadAs(std::make_unique<VltEShapeSpline>(), &VltEShapeSpline::ReadSplineXml, element);
  } else if (is(u"CirCR")) {
    read = ReadAs(std::make_unique<VltEShapeCirCR>(), &VltEShapeCirCR::ReadCirCRXml, element);
  } else if (is(u"CirP3")) {
    read = ReadAs(std::make_unique<VltEShapeCirP3>(), &VltEShapeCirP3::ReadCirP3Xml, element);
  } else if (is(u"ArcP3")) {
    read = ReadAs(std::make_unique<VltEShapeArcP3>(), &VltEShapeArcP3::ReadArcP3Xml, element);
  } else if (is(u"FanP3")) {
    read = ReadAs<VltEShapeCirP3>(std::make_unique<VltEShapeFan>(), &VltEShapeCirP3::ReadCirP3Xml, element);
  } else if (is(u"Ellipse")) {
    read = ReadAs(std::make_unique<VltEShapeEllipse>(), &VltEShapeEllipse::ReadEllipseXml, element);
  } else if (is(u"EllipseArc")) {
    read = ReadAs(std::make_unique<VltEShapeEllipseArc>(), &VltEShapeEllipseArc::ReadEllipseArcXml, element);
  } else if (is(u"Text")) {
    read = ReadAs(std::make_unique<VltEShapeText>(), &VltEShapeText::ReadTextXml, element);
  } else if (is(u"Point")) {
    read = ReadAs(std::make_unique<VltEShapePoint>(), &VltEShapePoint::ReadPointXml, element);
  } else if (is(u"Group")) {
    read = ReadAs(std::make_unique<VltEShapeGroup>(int32_t(GetId())), &VltEShapeGroup::ReadGroupXml, element);
  } else {
    return 0;
  }
  if (read) AppendRead(std::move(read));
  return 1;
}

bool VltEShape::WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress) {
  writer.PrintLine(depth, u"<VltEShape>");
  writer.PrintLine(depth + 1, u"<Title>%s</Title>", XmlEscape(GetName()));
  CoordInfo::WriteXml(writer, depth + 1);
  for (const auto& layer : m_layers) layer->WriteXml(writer, depth + 1);
  const int32_t n = m_count;
  const uint32_t mask = progress ? progress->GetStepMask(uint64_t(n), 0) : 0;
  bool complete = true;
  for (int32_t id = 1; id <= n; ++id) {
    if (progress && (uint32_t(id) & mask) == 1 && progress->SetPos(id, n)) {
      complete = false;
      break;
    }
    if (const VltEShapeElm* elm = GetElm(id); elm && !elm->IsGroup()) elm->WriteXml(writer, depth + 1);
  }
  // Groups are written even after a cancel, so that the document stays whole.
  for (int32_t id = 1; id <= n; ++id)
    if (const VltEShapeElm* elm = GetElm(id); elm && elm->IsGroup()) elm->WriteXml(writer, depth + 1);
  WriteKeyListXml(writer, depth + 1);
  writer.PrintLine(depth, u"</VltEShape>");
  return complete && !(progress && progress->IsCancelled());
}
