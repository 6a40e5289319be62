// The element factory: the class of each element type.
#include <typeinfo>

#include "model/eshape/EShapeBinary.h"
#include "model/eshape/VltEShapeCircles.h"
#include "model/eshape/VltEShapeEllipse.h"
#include "model/eshape/VltEShapeElmLine.h"
#include "model/eshape/VltEShapeGroup.h"
#include "model/eshape/VltEShapePoint.h"
#include "model/eshape/VltEShapeSpline.h"
#include "model/eshape/VltEShapeText.h"
#include "platform/CFile.h"

std::unique_ptr<VltEShapeElm> VltEShapeNewElm(int32_t type) {
  switch (type) {
    case kEShapePolyline:
      return std::make_unique<VltEShapeElmLine>(false, false);
    case kEShapePolylineArrow:
      return std::make_unique<VltEShapeElmLine>(false, true);
    case kEShapePolygon:
      return std::make_unique<VltEShapeElmArea>();
    case kEShapeSpline:
      return std::make_unique<VltEShapeSpline>();
    case kEShapeCirCR:
      return std::make_unique<VltEShapeCirCR>();
    case kEShapeCirP3:
      return std::make_unique<VltEShapeCirP3>();
    case kEShapeArcP3:
      return std::make_unique<VltEShapeArcP3>();
    case kEShapeFan:
      return std::make_unique<VltEShapeFan>();
    case kEShapeEllipse:
      return std::make_unique<VltEShapeEllipse>();
    case kEShapeEllipseArc:
      return std::make_unique<VltEShapeEllipseArc>();
    case kEShapeText:
      return std::make_unique<VltEShapeText>();
    case kEShapePoint:
      return std::make_unique<VltEShapePoint>();
    case kEShapeGroup:
      return std::make_unique<VltEShapeGroup>(0);
    default:
      return nullptr;
  }
}

std::unique_ptr<VltEShapeElm> VltEShapeReadElm(CFile& file) {
  const uint64_t start = file.GetPosition();
  std::vector<uint8_t> header;
  if (!EShapeReadBlock(file, VltEShapeElm::kHeaderSize, header)) return nullptr;
  KwBinaryReader r(header);
  r.Skip(16);
  std::unique_ptr<VltEShapeElm> elm = VltEShapeNewElm(r.I32());
  if (!elm) return nullptr;
  // The element reads its header again; a failed read still gives the element back, with
  // what could be read.
  file.Seek(int64_t(start), CFile::begin);
  elm->Read(file);
  return elm;
}

bool VltEShapeTypeFits(const VltEShapeElm& elm, int32_t type) {
  if (type == 0) return true;
  const std::unique_ptr<VltEShapeElm> probe = VltEShapeNewElm(type);
  if (!probe) return false;
  const VltEShapeElm& made = *probe;
  return typeid(made) == typeid(elm);
}
