#include "model/eshape/VltEShapePoint.h"

#include <cmath>

#include "foundation/KwNumFormat.h"
#include "graphics/KwDib.h"
#include "graphics/style/VSymbol.h"
#include "model/base/VltBaseParser.h"
#include "model/eshape/EShapeBinary.h"
#include "model/eshape/EShapeLayer.h"
#include "model/eshape/EShapePick.h"
#include "model/eshape/VltEShape.h"
#include "model/render/RenderParams.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

VltEShapePoint::VltEShapePoint(bool newIdentity) : VltEShapeElm(kEShapePoint, newIdentity) {}

int VltEShapePoint::Write(CFile& file) const {
  KwBinaryWriter w;
  PutHeader(w);
  style.Write(w);
  EShapePutPoint(w, pos);
  return Flush(file, w);
}

int VltEShapePoint::Read(CFile& file) {
  if (!ReadBinary(file)) return 0;
  std::vector<uint8_t> bytes;
  if (!EShapeReadBlock(file, PointPack::kSize + kEShapePointSize, bytes)) return 0;
  KwBinaryReader r(bytes);
  style.Read(r);
  pos = EShapeGetPoint(r);
  return 1;
}

int VltEShapePoint::GetExtent(_FRECT* rect) { return AnchorExtent(pos, rect); }

const PointPack& VltEShapePoint::StyleInEffect(const EShapePick& pick) const {
  if (style.bylayer && pick.layer)
    if (const EShapeLayer* sub = pick.layer->FindLayer(Layer)) return sub->point;
  return style;
}

bool VltEShapePoint::SymbolBox(const EShapePick& pick, _FPOINT corners[4]) const {
  if (!pick.view || !pick.view->toDevice || !pick.renderParams) return false;
  const PointPack& s = StyleInEffect(pick);
  const PntPat* pat = pick.renderParams->GetPntPat(s.symbol, 1, nullptr);
  const int kind = PntPat::GetImageKind(pat);
  if (!pat || (kind & kImageExtended)) return false;
  double size = s.size;
  const EShapeLayer* sub = pick.layer ? pick.layer->FindLayer(Layer) : nullptr;
  if (!s.fix && sub && pick.scale > 0) size *= sub->refScale / pick.scale;
  const double pixels = size / 25.4 * pick.dpi;
  // Sizes of 2 pixels or less (after truncation) have no box.
  if (!(pixels >= 3) || !(pixels < 2147483648.0)) return false;
  const _FPOINT p = pick.view->toDevice(pos);
  const double hx = pat->Spot.x, hy = pat->Spot.y;
  double left, right, bottom, top;
  if (kind == kImageVSymbol) {
    VSymbolHeader head;
    if (!head.Read(BlobBytes(pat->Image))) return false;
    const double x0 = head.Rect[0], y0 = head.Rect[1], x1 = head.Rect[2], y1 = head.Rect[3];
    if (x1 == x0) return false;
    const double k = size / (x1 - x0) * pick.dpi / 25.4;
    left = p.x - (hx - x0) * k;
    right = p.x + (x1 - hx) * k;
    bottom = p.y + (hy - y0) * k;
    top = p.y - (y1 - hy) * k;
  } else if (kind == kImageDib) {
    const auto dib = ViewDib(pat->Image.get());
    if (!dib || dib->Width() <= 0) return false;
    const double w = pixels, h = w * dib->Height() / dib->Width();
    left = p.x - hx;
    right = p.x + w - hx;
    bottom = p.y + hy;
    top = p.y - h - hy;
  } else {
    return false;
  }
  corners[0] = {left, bottom, 0};
  corners[1] = {left, top, 0};
  corners[2] = {right, top, 0};
  corners[3] = {right, bottom, 0};
  return true;
}

int VltEShapePoint::HitTest(EShapePick& pick) {
  _FPOINT box[4];
  if (pick.WantsInside() && SymbolBox(pick, box))
    if (int hit = pick.HitInsideDeviceBox(box)) return hit;
  return pick.WantsVertex() ? pick.HitVertices(&pos, 1) : 0;
}

int VltEShapePoint::WriteXml(KwXmlWrite& writer, int depth) const {
  WriteXmlHead(writer, depth, u"Point");
  WritePointPackXml(writer, depth + 1, style);
  writer.PrintLine(depth + 1, u"<pos>%s, %s</pos>", KwFormatDouble(pos.x, 10), KwFormatDouble(pos.y, 10));
  writer.PrintLine(depth, u"</Point>");
  return 1;
}

int VltEShapePoint::ReadPointXml(const COXParserElement* element) {
  ReadXmlCommon(element, nullptr, nullptr, nullptr);
  KeepOwnType(kEShapePoint);
  element->ForEachChildElement([&](const COXParserElement* child) {
    const KwString& n = child->GetName();
    if (XmlNameIs(n, u"pos"))
      KwXmlGetTextPoint3(child, pos);
    else if (XmlNameIs(n, u"pointpack"))
      ReadPointPackXml(child, style);
  });
  return 1;
}
