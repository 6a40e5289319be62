#include "model/shapes/CJShape.h"

#include <typeinfo>

#include "foundation/KwIdRegistry.h"
#include "model/base/VltKeptObject.h"
#include "model/shapes/ShapeBinary.h"
#include "model/shapes/TRShape.h"
#include "model/shapes/TRShapeIcons.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"

using namespace shape_io;

namespace {

KwIdRegistry* Registry() {
  Runtime* runtime = Runtime::Current();
  KwIdRegistries* registries = runtime ? runtime->Find<KwIdRegistries>() : nullptr;
  return registries ? &registries->Of(KwIdFamily::CJShape) : nullptr;
}

void Close(std::vector<_FPOINT>& ring) {
  if (ring.empty()) return;
  if (ring.front().x != ring.back().x || ring.front().y != ring.back().y) ring.push_back(ring.front());
}

// Bounds of a point list visited from its last point to its first.
int32_t ListBounds(const std::vector<_FPOINT>& points, _FRECT& rect) {
  int32_t taken = 0;
  for (auto it = points.rbegin(); it != points.rend(); ++it) Widen(rect, *it, taken++ == 0);
  return taken;
}

int32_t PositionBounds(const _FPOINT& p, _FRECT& rect) {
  Widen(rect, p, true);
  return 1;
}

void Move(std::vector<_FPOINT>& points, double dx, double dy) {
  for (_FPOINT& p : points) {
    p.x += dx;
    p.y += dy;
  }
}

}  // namespace

void CJShapeStartup(Runtime&) {
  VltRegisterHandoff(u"CJShape", [] { return std::unique_ptr<VltBase>(new CJShape()); });
}

void MakeCircleRing(const _FPOINT& center, double radius, std::vector<_FPOINT>& ring, int32_t n) {
  MakeCirclePoints(center, radius, ring, n, 0);
}

// ---- elements ----------------------------------------------------------------------------

void CJShape::CJElm::SaveBase(KwBinaryWriter& out) const {
  out.WriteI32(type);
  out.WriteI32(visible);
  out.WriteI32(cflag);
  out.WriteI32(cflag2);
  out.WriteString(name);
  out.WriteString(description);
  out.WriteString(attrs);
}

int32_t CJShape::CJElm::SaveToBuffer(std::vector<uint8_t>& buffer) const {
  KwBinaryWriter out;
  SaveBase(out);
  SaveOwn(out);
  buffer = out.TakeBuffer();
  return int32_t(buffer.size());
}

int32_t CJShape::CJElm::LoadBase(KwBinaryReader& in) {
  type = in.I32();
  visible = in.I32();
  cflag = in.I32();
  cflag2 = in.I32();
  return in.ReadString(name) && in.ReadString(description) && in.ReadString(attrs) ? 1 : 0;
}

int32_t CJShape::CJElm::LoadFromBuffer(const std::vector<uint8_t>& buffer) {
  if (typeid(*this) == typeid(CJElm)) return 0;
  KwBinaryReader in{std::span<const uint8_t>(buffer.data(), buffer.size())};
  if (!LoadBase(in) || !LoadOwn(in)) return 0;
  return int32_t(buffer.size());
}

bool CJShape::CJElm::LoadOwn(KwBinaryReader&) { return true; }
void CJShape::CJElm::SaveOwn(KwBinaryWriter&) const {}
int32_t CJShape::CJElm::GetBounds(_FRECT&) const { return 0; }
void CJShape::CJElm::Offset(double, double) {}

bool CJShape::CJPoint::LoadOwn(KwBinaryReader& in) {
  if (!in.ReadString(icon)) return false;
  scale = in.F64();
  return ReadPoint(in, position);
}
void CJShape::CJPoint::SaveOwn(KwBinaryWriter& out) const {
  out.WriteString(icon);
  out.WriteF64(scale);
  WritePoint(out, position);
}
int32_t CJShape::CJPoint::GetBounds(_FRECT& rect) const { return PositionBounds(position, rect); }
void CJShape::CJPoint::Offset(double dx, double dy) {
  position.x += dx;
  position.y += dy;
}

bool CJShape::CJText::LoadOwn(KwBinaryReader& in) {
  color = uint32_t(in.I32());
  bkColor = uint32_t(in.I32());
  size = in.F64();
  tflag = in.I32();
  return ReadPoint(in, position);
}
void CJShape::CJText::SaveOwn(KwBinaryWriter& out) const {
  out.WriteI32(int32_t(color));
  out.WriteI32(int32_t(bkColor));
  out.WriteF64(size);
  out.WriteI32(tflag);
  WritePoint(out, position);
}
int32_t CJShape::CJText::GetBounds(_FRECT& rect) const { return PositionBounds(position, rect); }
void CJShape::CJText::Offset(double dx, double dy) {
  position.x += dx;
  position.y += dy;
}

bool CJShape::CJLine::LoadOwn(KwBinaryReader& in) {
  lineStyle = in.I32();
  width = in.F64();
  color = uint32_t(in.I32());
  return ReadPoints(in, points);
}
void CJShape::CJLine::SaveOwn(KwBinaryWriter& out) const {
  out.WriteI32(lineStyle);
  out.WriteF64(width);
  out.WriteI32(int32_t(color));
  WritePoints(out, points);
}
int32_t CJShape::CJLine::GetBounds(_FRECT& rect) const { return ListBounds(points, rect); }
void CJShape::CJLine::Offset(double dx, double dy) { Move(points, dx, dy); }

// The fill style is no part of the record: loading leaves it as it was.
bool CJShape::CJPolygon::LoadOwn(KwBinaryReader& in) {
  lineStyle = in.I32();
  width = in.F64();
  lineColor = uint32_t(in.I32());
  fillColor = uint32_t(in.I32());
  return ReadPoints(in, ring);
}
void CJShape::CJPolygon::SaveOwn(KwBinaryWriter& out) const {
  out.WriteI32(lineStyle);
  out.WriteF64(width);
  out.WriteI32(int32_t(lineColor));
  out.WriteI32(int32_t(fillColor));
  WritePoints(out, ring);
}
int32_t CJShape::CJPolygon::GetBounds(_FRECT& rect) const { return ListBounds(ring, rect); }
void CJShape::CJPolygon::Offset(double dx, double dy) { Move(ring, dx, dy); }

bool CJShape::CJCircle::LoadOwn(KwBinaryReader& in) {
  lineStyle = in.I32();
  width = in.F64();
  lineColor = uint32_t(in.I32());
  fillColor = uint32_t(in.I32());
  if (!ReadPoint(in, center)) return false;
  radius = in.F64();
  return ReadPoints(in, ring);
}
void CJShape::CJCircle::SaveOwn(KwBinaryWriter& out) const {
  out.WriteI32(lineStyle);
  out.WriteF64(width);
  out.WriteI32(int32_t(lineColor));
  out.WriteI32(int32_t(fillColor));
  WritePoint(out, center);
  out.WriteF64(radius);
  WritePoints(out, ring);
}
int32_t CJShape::CJCircle::GetBounds(_FRECT& rect) const { return ListBounds(ring, rect); }

int32_t CJShape::CJCircle::SetCircle(const _FPOINT& c, double r) {
  MakeCircleRing(c, r, ring, 180);
  center = c;
  radius = r;
  return int32_t(ring.size());
}

void CJShape::CJCircle::Offset(double dx, double dy) { SetCircle(_FPOINT{center.x + dx, center.y + dy, 0}, radius); }

// ---- the set -----------------------------------------------------------------------------

CJShape::CJShape() {
  if (KwIdRegistry* registry = Registry()) VltBase::SetId(registry->Register(this));
  SetName(KwFormat(u"CJShape-%d", int32_t(GetId())).c_str());
  SetModified(0);
}

CJShape::~CJShape() {
  if (KwIdRegistry* registry = Registry()) registry->Unregister(this);
}

CJShape::CJElm* CJShape::GetElement(int32_t i) const {
  return i >= 1 && i <= GetElementCount() ? m_elements[size_t(i - 1)].get() : nullptr;
}

CJShape::CJElm* CJShape::GetVisibleElement(int32_t i) const {
  CJElm* elm = GetElement(i);
  return elm && elm->IsVisible() ? elm : nullptr;
}

int32_t CJShape::CountVisibleElements() const {
  int32_t n = 0;
  for (const auto& elm : m_elements) n += elm->IsVisible() ? 1 : 0;
  return n;
}

int32_t CJShape::AddElement(std::unique_ptr<CJElm> elm) {
  if (!elm) return GetElementCount();
  if (auto* polygon = dynamic_cast<CJPolygon*>(elm.get())) Close(polygon->ring);
  if (auto* circle = dynamic_cast<CJCircle*>(elm.get())) Close(circle->ring);
  m_elements.push_back(std::move(elm));
  SetModified(1);
  return GetElementCount();
}

PackedDib CJShape::LoadIconDib(const KwString& path) { return ::LoadIconDib(path); }

const PackedDib* CJShape::GetIconDib(const KwString& name) {
  auto it = m_icons.find(name);
  if (it == m_icons.end()) it = m_icons.emplace(name, LoadIconDib(name)).first;
  return it->second.empty() ? nullptr : &it->second;
}
