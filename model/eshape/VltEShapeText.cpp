#include "model/eshape/VltEShapeText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/KwNumFormat.h"
#include "model/base/VltBaseParser.h"
#include "model/eshape/EShapeBinary.h"
#include "model/eshape/EShapeLayer.h"
#include "model/eshape/EShapePick.h"
#include "model/eshape/VltEShape.h"
#include "platform/gfx/FontResolver.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

constexpr size_t kBodySize = TextPack::kSize + kEShapePointSize + 4 + 4 + 1 + 1;
// Texts are measured at most this many pixels high and scaled beyond: a font of the size
// a close zoom asks for would overflow the measurer's integer units.
constexpr int kLargestMeasured = 1000;

// The "angle", "align" and "direction" attributes that "textpack" and "textop" share.
void ReadTextOp(const COXParserElement* element, VltEShapeText& t) {
  element->ForEachAttribute([&](const KwString& n, const COXAttribute* a) {
    if (XmlNameIs(n, u"angle")) {
      _FPOINT v;
      if (KwXmlGetAttrPoint3(a, v)) {
        t.angle[0] = EShapeNarrowFloat(v.x);
        t.angle[1] = EShapeNarrowFloat(v.y);
      }
    } else if (XmlNameIs(n, u"align")) {
      t.align = uint8_t(KwXmlGetAttrInt(a));
    } else if (XmlNameIs(n, u"direction")) {
      t.direction = uint8_t(KwXmlGetAttrInt(a));
    }
  });
}

// Width and height of the text as left-aligned text drawing lays it out: every line (CR LF,
// LF or CR ends one) below the last, as wide as the widest.
void MeasureLines(const gfx::TextMeasurer& measurer, const LOGFONTW& font, KwStringView text, double& w, double& h) {
  w = h = 0;
  size_t at = 0;
  for (;;) {
    size_t end = at;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    const KwStringView line = text.substr(at, end - at);
    const SIZE e = measurer.Extent(font, line.empty() ? KwStringView(u" ") : line);
    if (!line.empty()) w = std::max(w, double(e.cx));
    h += double(e.cy);
    if (end == text.size()) break;
    at = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
  }
}

}  // namespace

VltEShapeText::VltEShapeText(bool newIdentity) : VltEShapeElm(kEShapeText, newIdentity) {}

int VltEShapeText::Write(CFile& file) const {
  KwBinaryWriter w;
  PutHeader(w);
  style.Write(w);
  EShapePutPoint(w, pos);
  w.WriteF32(angle[0]);
  w.WriteF32(angle[1]);
  w.WriteU8(align);
  w.WriteU8(direction);
  w.WriteString(text);
  return Flush(file, w);
}

int VltEShapeText::Read(CFile& file) {
  if (!ReadBinary(file)) return 0;
  std::vector<uint8_t> bytes;
  if (!EShapeReadBlock(file, kBodySize, bytes)) return 0;
  KwBinaryReader r(bytes);
  style.Read(r);
  pos = EShapeGetPoint(r);
  angle[0] = r.F32();
  angle[1] = r.F32();
  align = r.U8();
  direction = r.U8();
  return EShapeGetString(file, text) ? 1 : 0;
}

int VltEShapeText::GetExtent(_FRECT* rect) { return AnchorExtent(pos, rect); }

bool VltEShapeText::TextBox(const EShapePick& pick, _FPOINT corners[4]) const {
  if (text.empty() || !pick.view || !pick.view->toDevice || !pick.measurer) return false;
  // An element whose sub-layer is gone is sized by the first sub-layer, as it is drawn.
  const EShapeLayer* sub = pick.layer ? pick.layer->FindLayer(Layer) : nullptr;
  if (!sub && pick.layer) sub = pick.layer->GetLayer(0);
  double pixels = double(style.size[0]) / 25.4 * pick.dpi;
  if (!style.fix && pick.scale > 0) pixels *= (sub ? sub->refScale : EShapeLayer::kDefaultRefScale) / pick.scale;
  pixels = std::fabs(pixels);
  if (!(pixels < 1e9)) return false;  // no box for an unbounded or undefined size
  int height = int(pixels);
  if (height <= 5) height = 6;
  LOGFONTW font = style.font;
  font.lfWidth = 0;
  font.lfHeight = -std::min(height, kLargestMeasured);
  double w = 0, h = 0;
  MeasureLines(*pick.measurer, font, text, w, h);
  const double k = double(height) / std::min(height, kLargestMeasured);
  w *= k;
  h *= k;
  const _FPOINT p = pick.view->toDevice(pos);
  const double t = double(angle[1]) * std::numbers::pi / 180 + pick.view->rotation;
  const double s = std::sin(t), c = std::cos(t);
  corners[0] = {p.x + h * s, p.y + h * c, 0};
  corners[1] = {p.x, p.y, 0};
  corners[2] = {p.x + w * c, p.y - w * s, 0};
  corners[3] = {p.x + h * s + w * c, p.y + h * c - w * s, 0};
  return true;
}

int VltEShapeText::HitTest(EShapePick& pick) {
  _FPOINT box[4];
  if (pick.WantsInside() && TextBox(pick, box))
    if (int hit = pick.HitInsideDeviceBox(box)) return hit;
  return pick.WantsVertex() ? pick.HitVertices(&pos, 1) : 0;
}

int VltEShapeText::WriteXml(KwXmlWrite& writer, int depth) const {
  WriteXmlHead(writer, depth, u"Text");
  WriteTextPackXml(writer, depth + 1, style);
  writer.PrintLine(depth + 1, u"<pos>%s, %s</pos>", KwFormatDouble(pos.x, 10), KwFormatDouble(pos.y, 10));
  writer.PrintLine(depth + 1, u"<string>%s</string>", XmlEscape(text));
  writer.PrintLine(depth + 1, u"<textop angle=\"%s, %s\" align=\"%d\" direction=\"%d\" />", KwFormatDouble(angle[0], 2),
                   KwFormatDouble(angle[1], 2), int(align), int(direction));
  writer.PrintLine(depth, u"</Text>");
  return 1;
}

int VltEShapeText::ReadTextXml(const COXParserElement* element) {
  ReadXmlCommon(element, nullptr, nullptr, nullptr);
  KeepOwnType(kEShapeText);
  bool hasPos = false, hasString = false;
  element->ForEachChildElement([&](const COXParserElement* child) {
    const KwString& n = child->GetName();
    if (XmlNameIs(n, u"pos")) {
      hasPos = true;
      KwXmlGetTextPoint3(child, pos);
    } else if (XmlNameIs(n, u"textpack")) {
      ReadTextPackXml(child, style);
      ReadTextOp(child, *this);
    } else if (XmlNameIs(n, u"textop")) {
      ReadTextOp(child, *this);
    } else if (XmlNameIs(n, u"string")) {
      hasString = true;
      text = KwXmlGetText(child);
    }
  });
  return hasPos && hasString && !text.empty() ? 1 : 0;
}
