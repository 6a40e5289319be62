// The free-drawing element readers: the input goes through the factory as one element in
// the undo store's binary form, and is parsed as XML whose elements every class reader
// (and the sub-layer reader) reads. Each element read is measured, hit-tested, copied and written; a binary form
// must read back to the same class and write the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "FuzzModelSupport.h"
#include "foundation/KwFile.h"
#include "model/eshape/EShapeLayer.h"
#include "model/eshape/EShapePick.h"
#include "model/eshape/VltEShape.h"
#include "model/eshape/VltEShapeCircles.h"
#include "model/eshape/VltEShapeEllipse.h"
#include "model/eshape/VltEShapeElmLine.h"
#include "model/eshape/VltEShapeGroup.h"
#include "model/eshape/VltEShapePoint.h"
#include "model/eshape/VltEShapeSpline.h"
#include "model/eshape/VltEShapeText.h"
#include "xml/COXParser.h"
#include "xml/KwXmlWrite.h"

namespace {

std::vector<uint8_t> WriteBytes(const VltEShapeElm& elm) {
  KwMemFile file;
  if (!elm.Write(file)) std::abort();
  return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

void Exercise(VltEShapeElm& elm) {
  _FRECT box;
  elm.GetExtent(nullptr);
  const int extent = elm.GetExtent(&box);
  elm.Recalc();
  for (int32_t limit : {0, 1}) {
    EShapePick pick;
    pick.elm = 1;
    pick.wanted = 7;
    pick.limit = limit;
    pick.Q = extent ? box.GetCenter() : _FPOINT();
    pick.R = {pick.Q.x - 1, pick.Q.y - 1, pick.Q.x + 1, pick.Q.y + 1};
    pick.T = pick.Tx = pick.Ty = 0.5;
    elm.HitTest(pick);
  }
  std::unique_ptr<VltEShapeElm> copy = elm.CloneNew();
  if (!copy || copy->Type != elm.Type) std::abort();
  KwMemFile xml;
  KwXmlWrite writer;
  writer.SetFile(&xml);
  elm.WriteXml(writer, 1);
}

void Binary(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  KwMemFile file(bytes.data(), bytes.size(), 0, false);
  std::unique_ptr<VltEShapeElm> elm = VltEShapeReadElm(file);
  if (!elm) return;
  Exercise(*elm);
  std::vector<uint8_t> first = WriteBytes(*elm);
  KwMemFile again(first.data(), first.size(), 0, false);
  std::unique_ptr<VltEShapeElm> back = VltEShapeReadElm(again);
  if (!back || back->Type != elm->Type || WriteBytes(*back) != first) std::abort();
}

template <class T>
void ReadAs(const COXParserElement* element, int (T::*reader)(const COXParserElement*), T elm = T()) {
  if ((elm.*reader)(element)) Exercise(elm);
}

void Xml(const uint8_t* data, size_t size) {
  // Groups resolve their members among this layer's elements.
  static VltEShape* layer = [] {
    auto* l = new VltEShape();
    for (uint64_t uid : {1, 2, 0xAB}) {
      auto point = std::make_unique<VltEShapePoint>(false);
      point->uID = uid;
      point->Type = kEShapePoint;
      l->AddElm(std::move(point));
    }
    return l;
  }();
  COXParser parser;
  if (!parser.Parse(KwUtf8ToUtf16(std::string(reinterpret_cast<const char*>(data), size)))) return;
  const COXParserElement* root = parser.Root();
  int tested = 0;
  std::function<void(const COXParserElement*, int)> walk = [&](const COXParserElement* e, int depth) {
    for (size_t i = 0; i < e->NumObjects() && tested < 16 && depth < 4; ++i) {
      const COXParserObject* o = e->GetObject(i);
      if (o->GetType() != kOxElement) continue;
      const auto* child = static_cast<const COXParserElement*>(o);
      ++tested;
      ReadAs(child, &VltEShapeElmLine::ReadPolylineXml);
      ReadAs(child, &VltEShapeElmArea::ReadPolygonXml);
      ReadAs(child, &VltEShapeSpline::ReadSplineXml);
      ReadAs(child, &VltEShapeCirCR::ReadCirCRXml);
      ReadAs(child, &VltEShapeCirP3::ReadCirP3Xml);
      ReadAs<VltEShapeFan>(child, &VltEShapeFan::ReadCirP3Xml);
      ReadAs(child, &VltEShapeArcP3::ReadArcP3Xml);
      ReadAs(child, &VltEShapeEllipse::ReadEllipseXml);
      ReadAs(child, &VltEShapeEllipseArc::ReadEllipseArcXml);
      ReadAs(child, &VltEShapeText::ReadTextXml);
      ReadAs(child, &VltEShapePoint::ReadPointXml);
      ReadAs(child, &VltEShapeGroup::ReadGroupXml, VltEShapeGroup(int32_t(layer->GetId())));
      EShapeLayer sub;
      sub.ReadXml(child);
      walk(child, depth + 1);
    }
  };
  walk(root, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ModelEnv();
  Binary(data, size);
  Xml(data, size);
  return 0;
}
