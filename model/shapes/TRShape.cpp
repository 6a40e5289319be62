#include "model/shapes/TRShape.h"

#include <algorithm>

#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "foundation/KwTempFile.h"
#include "model/base/VltKeptObject.h"
#include "model/shapes/CJShape.h"
#include "model/shapes/ShapeBinary.h"
#include "model/shapes/TRShapeState.h"
#include "platform/KwBinary.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"

using namespace shape_io;

namespace {

constexpr char16_t kSection[] = u"TRShape";

// Null without a Runtime or once its registries are gone (a set destroyed late in shut-down).
KwIdRegistry* Registry() {
  Runtime* runtime = Runtime::Current();
  KwIdRegistries* registries = runtime ? runtime->Find<KwIdRegistries>() : nullptr;
  return registries ? &registries->Of(KwIdFamily::TRShape) : nullptr;
}

const TRShapeDefaults* LoadedDefaults() {
  TRShapeState* state = TRShapeStateFind();
  return state && state->defaultsLoaded ? &state->defaults : nullptr;
}

void SetTop(AbgrColor& c, int32_t a) { c = (c & 0x00FFFFFFu) | (uint32_t(a & 0xFF) << 24); }

}  // namespace

TRShapeState* TRShapeStateFind() {
  Runtime* runtime = Runtime::Current();
  return runtime ? &runtime->Get<TRShapeState>() : nullptr;
}

void TRShapeStartup(Runtime&) {
  VltRegisterHandoff(u"TRShape", [] { return std::unique_ptr<VltBase>(new TRShape()); });
}

// ---- elements ----------------------------------------------------------------------------

TRShape::TRElm& TRShape::TRElm::operator=(const TRElm& other) {
  if (this == &other) return *this;
  type = other.type;
  visible = other.visible;
  selected = other.selected;
  flags = other.flags;
  name = other.name;
  description = other.description;
  properties = other.properties;
  return *this;
}

void TRShape::TRElm::SaveBase(KwBinaryWriter& out) const {
  out.WriteI32(type);
  out.WriteI32(visible);
  out.WriteI32(selected);
  out.WriteI32(flags);
  out.WriteString(name);
  out.WriteString(description);
  out.WriteI32(int32_t(properties.size()));
  for (const auto& [key, value] : properties) {
    out.WriteString(key);
    out.WriteString(value);
  }
}

int32_t TRShape::TRElm::SaveToBuffer(std::vector<uint8_t>& buffer) const {
  KwBinaryWriter out;
  SaveBase(out);
  SaveOwn(out);
  buffer = out.TakeBuffer();
  return int32_t(buffer.size());
}

int32_t TRShape::TRElm::LoadBase(KwBinaryReader& in) {
  type = in.I32();
  visible = in.I32();
  selected = in.I32();
  flags = in.I32();
  if (!in.ReadString(name) || !in.ReadString(description)) return 0;
  const int32_t count = in.I32();
  if (!in.ok()) return 0;
  for (int32_t i = 0; i < count; ++i) {
    KwString key, value;
    if (!in.ReadString(key) || !in.ReadString(value)) return 0;
    properties.emplace_back(std::move(key), std::move(value));
  }
  return 1;
}

int32_t TRShape::TRElm::LoadFromBuffer(const std::vector<uint8_t>& buffer) {
  if (typeid(*this) == typeid(TRElm)) return 0;
  KwBinaryReader in{std::span<const uint8_t>(buffer.data(), buffer.size())};
  if (!LoadBase(in) || !LoadOwn(in)) return 0;
  return int32_t(buffer.size());
}

bool TRShape::TRElm::LoadOwn(KwBinaryReader&) { return true; }
void TRShape::TRElm::SaveOwn(KwBinaryWriter&) const {}
int32_t TRShape::TRElm::GetBounds(_FRECT&) const { return 0; }
void TRShape::TRElm::Offset(double, double) {}

std::unique_ptr<TRShape::TRElm> TRShape::TRElm::Clone() const {
  std::vector<uint8_t> buffer;
  SaveToBuffer(buffer);
  return CreateFromBuffer(buffer);
}

std::unique_ptr<TRShape::TRElm> TRShape::TRElm::CreateFromBuffer(const std::vector<uint8_t>& buffer) {
  if (buffer.size() < 4) return nullptr;
  const int32_t type = int32_t(uint32_t(buffer[0]) | uint32_t(buffer[1]) << 8 | uint32_t(buffer[2]) << 16 |
                               uint32_t(buffer[3]) << 24);
  std::unique_ptr<TRElm> elm;
  switch (type) {
    case kPoint:
      elm = std::make_unique<TRPoint>();
      break;
    case kLine:
      elm = std::make_unique<TRLine>();
      break;
    case kMLine:
      elm = std::make_unique<TRMLine>();
      break;
    case kPolygon:
      elm = std::make_unique<TRPolygon>();
      break;
    case kCircle:
      elm = std::make_unique<TRCircle>();
      break;
    case kCircleMarker:
      elm = std::make_unique<TRCircleMarker>();
      break;
    default:
      return nullptr;
  }
  if (elm->LoadFromBuffer(buffer) == 0) return nullptr;
  return elm;
}

// Point.
TRShape::TRPoint::TRPoint() {
  type = kPoint;
  if (const TRShapeDefaults* d = LoadedDefaults()) {
    iconUrl = d->symUrl;
    iconScale = d->symFactor;
    alpha = d->symAlpha;
    textColor = d->symTextColor;
    textScale = d->symTextFactor;
  }
}

TRShape::TRPoint& TRShape::TRPoint::operator=(const TRPoint& other) {
  TRElm::operator=(other);
  position = other.position;
  iconUrl = other.iconUrl;
  iconScale = other.iconScale;
  alpha = other.alpha;
  html = other.html;
  textColor = other.textColor;
  textScale = other.textScale;
  return *this;
}

void TRShape::TRPoint::SaveOwn(KwBinaryWriter& out) const {
  out.WriteString(iconUrl);
  out.WriteString(html);
  out.WriteF64(iconScale);
  out.WriteI32(alpha);
  out.WriteF64(textScale);
  out.WriteU32(textColor);
  WritePoint(out, position);
}

bool TRShape::TRPoint::LoadOwn(KwBinaryReader& in) {
  if (!in.ReadString(iconUrl) || !in.ReadString(html)) return false;
  iconScale = in.F64();
  alpha = in.I32();
  textScale = in.F64();
  textColor = in.U32();
  return ReadPoint(in, position);
}

int32_t TRShape::TRPoint::GetBounds(_FRECT& rect) const {
  Widen(rect, position, true);
  return 1;
}

void TRShape::TRPoint::Offset(double dx, double dy) {
  position.x += dx;
  position.y += dy;
}

// Line.
TRShape::TRLine::TRLine() {
  type = kLine;
  if (const TRShapeDefaults* d = LoadedDefaults()) {
    width = d->lineWidth;
    color = d->lineColor;
  }
}

TRShape::TRLine& TRShape::TRLine::operator=(const TRLine& other) {
  TRElm::operator=(other);
  points = other.points;
  width = other.width;
  color = other.color;
  return *this;
}

void TRShape::TRLine::SaveOwn(KwBinaryWriter& out) const {
  out.WriteF64(width);
  out.WriteU32(color);
  WritePoints(out, points);
}

bool TRShape::TRLine::LoadOwn(KwBinaryReader& in) {
  width = in.F64();
  color = in.U32();
  return ReadPoints(in, points);
}

int32_t TRShape::TRLine::GetBounds(_FRECT& rect) const { return PointsBounds(points, rect, 0); }

void TRShape::TRLine::Offset(double dx, double dy) {
  for (_FPOINT& p : points) p.x += dx, p.y += dy;
}

// Multi-line.
TRShape::TRMLine::TRMLine() {
  type = kMLine;
  if (const TRShapeDefaults* d = LoadedDefaults()) {
    widthF = d->mlineWidthF;
    widthB = d->mlineWidthB;
    colorF = d->mlineColorF;
    colorB = d->mlineColorB;
  }
}

void TRShape::TRMLine::SaveOwn(KwBinaryWriter& out) const {
  out.WriteF64(widthF);
  out.WriteU32(colorF);
  out.WriteF64(widthB);
  out.WriteU32(colorB);
  out.WriteI32(int32_t(parts.size()));
  for (const TRPointList& part : parts) WritePoints(out, part);
}

bool TRShape::TRMLine::LoadOwn(KwBinaryReader& in) {
  widthF = in.F64();
  colorF = in.U32();
  widthB = in.F64();
  colorB = in.U32();
  const int32_t count = in.I32();
  if (!in.ok()) return false;
  parts.clear();
  if (count <= 0) return true;
  // Every part takes at least its count word.
  if (uint64_t(count) * 4 > in.Remaining()) return false;
  parts.resize(size_t(count));
  for (TRPointList& part : parts)
    if (!ReadPoints(in, part)) return false;
  return true;
}

int32_t TRShape::TRMLine::GetBounds(_FRECT& rect) const {
  int32_t taken = 0;
  for (const TRPointList& part : parts) taken = PointsBounds(part, rect, taken);
  return taken;
}

void TRShape::TRMLine::Offset(double dx, double dy) {
  for (TRPointList& part : parts)
    for (_FPOINT& p : part) p.x += dx, p.y += dy;
}

// Polygon.
TRShape::TRPolygon::TRPolygon() {
  type = kPolygon;
  if (const TRShapeDefaults* d = LoadedDefaults()) {
    width = d->polygonWidth;
    lineColor = d->polygonLine;
    fillColor = d->polygonFill;
  }
}

TRShape::TRPolygon& TRShape::TRPolygon::operator=(const TRPolygon& other) {
  TRElm::operator=(other);
  origin = other.origin;
  points = other.points;
  width = other.width;
  lineColor = other.lineColor;
  fillColor = other.fillColor;
  return *this;
}

void TRShape::TRPolygon::SaveOwn(KwBinaryWriter& out) const {
  out.WriteF64(width);
  out.WriteU32(lineColor);
  out.WriteU32(fillColor);
  WritePoints(out, points);
}

bool TRShape::TRPolygon::LoadOwn(KwBinaryReader& in) {
  width = in.F64();
  lineColor = in.U32();
  fillColor = in.U32();
  return ReadPoints(in, points);
}

int32_t TRShape::TRPolygon::GetBounds(_FRECT& rect) const { return PointsBounds(points, rect, 0); }

void TRShape::TRPolygon::Offset(double dx, double dy) {
  for (_FPOINT& p : points) p.x += dx, p.y += dy;
}

// Circle and circle marker.
TRShape::TRCircle::TRCircle() {
  type = kCircle;
  if (const TRShapeDefaults* d = LoadedDefaults()) {
    radius = d->circleRadius;
    width = d->circleWidth;
    lineColor = d->circleLine;
    fillColor = d->circleFill;
  }
}

TRShape::TRCircle& TRShape::TRCircle::operator=(const TRCircle& other) {
  TRElm::operator=(other);
  center = other.center;
  radius = other.radius;
  width = other.width;
  lineColor = other.lineColor;
  fillColor = other.fillColor;
  return *this;
}

void TRShape::TRCircle::SaveOwn(KwBinaryWriter& out) const {
  WritePoint(out, center);
  out.WriteF64(radius);
  out.WriteF64(width);
  out.WriteU32(lineColor);
  out.WriteU32(fillColor);
}

bool TRShape::TRCircle::LoadOwn(KwBinaryReader& in) {
  ReadPoint(in, center);
  radius = in.F64();
  width = in.F64();
  lineColor = in.U32();
  fillColor = in.U32();
  return in.ok();
}

void TRShape::TRCircle::Offset(double dx, double dy) {
  center.x += dx;
  center.y += dy;
}

TRShape::TRCircleMarker::TRCircleMarker() {
  type = kCircleMarker;
  radius = 100.0;
  if (const TRShapeDefaults* d = LoadedDefaults()) {
    radius = d->markerRadius;
    width = d->markerWidth;
    lineColor = d->markerLine;
    fillColor = d->markerFill;
  }
}

// ---- the set -----------------------------------------------------------------------------

TRShape::TRShape() {
  if (KwIdRegistry* registry = Registry()) VltBase::SetId(registry->Register(this));
  SetName(KwFormat(u"TRShape-%d", int32_t(GetId())).c_str());
  if (TRShapeState* state = TRShapeStateFind(); state && !state->undo) {
    state->undo = std::make_unique<TRShapeUndo>();
    state->redo = std::make_unique<TRShapeUndo>();
    state->undo->partner = state->redo.get();
    state->redo->partner = state->undo.get();
  }
  LoadElementDefaults();
  SetModified(0);
}

TRShape::~TRShape() {
  KwIdRegistry* registry = Registry();
  if (registry) registry->Unregister(this);
  m_icons.clear();
  m_elements.clear();
  Runtime* runtime = Runtime::Current();
  if (registry && registry->GetCount() == 0 && runtime)
    if (TRShapeState* state = runtime->Find<TRShapeState>()) {
      state->undo.reset();
      state->redo.reset();
    }
}

TRShape* TRShape::FromId(uint32_t id) {
  KwIdRegistry* registry = Registry();
  return registry ? dynamic_cast<TRShape*>(registry->Find(id)) : nullptr;
}

void TRShape::LoadElementDefaults() {
  TRShapeState* state = TRShapeStateFind();
  if (!state || state->defaultsLoaded) return;
  TRShapeDefaults& d = state->defaults;
  KwGetProfileString(d.symUrl, kSection, u"SYM_Url", u"");
  d.symFactor = KwGetProfileDouble(kSection, u"SYM_Factor", 1.0);
  d.symAlpha = KwGetProfileInt(kSection, u"SYM_Alpha", 255);
  d.symTextColor = KwGetProfileHex(kSection, u"SYM_TextColor", 0xDDAA0000);
  d.symTextFactor = KwGetProfileDouble(kSection, u"SYM_TextFactor", 1.0);
  d.lineWidth = KwGetProfileDouble(kSection, u"LINE_Width", 5.0);
  // This one colour is stored as a decimal number.
  d.lineColor = AbgrColor(KwGetProfileInt64(kSection, u"LINE_Color", 0x7F0000FF));
  d.mlineWidthF = KwGetProfileDouble(kSection, u"MLINE_WidthF", 5.0);
  d.mlineWidthB = KwGetProfileDouble(kSection, u"MLINE_WidthB", 0.0);
  d.mlineColorF = KwGetProfileHex(kSection, u"MLINE_ColorF", 0x7F0000FF);
  d.mlineColorB = KwGetProfileHex(kSection, u"MLINE_ColorB", 0x00FFFFFF);
  d.polygonWidth = KwGetProfileDouble(kSection, u"POLYGON_Width", 5.0);
  d.polygonLine = KwGetProfileHex(kSection, u"POLYGON_LineColor", 0x7F0000FF);
  d.polygonFill = KwGetProfileHex(kSection, u"POLYGON_FillColor", 0x7F00FF00);
  d.circleRadius = KwGetProfileDouble(kSection, u"CIRCLE_Radial", 1000.0);
  d.circleWidth = KwGetProfileDouble(kSection, u"CIRCLE_Width", 5.0);
  d.circleLine = KwGetProfileHex(kSection, u"CIRCLE_LineColor", 0x7F0000FF);
  d.circleFill = KwGetProfileHex(kSection, u"CIRCLE_FillColor", 0x7F00FF00);
  // These keys are spelt so in every stored settings file.
  d.markerRadius = KwGetProfileDouble(kSection, u"CIRCLEARKER_Radial", 1000.0);
  d.markerWidth = KwGetProfileDouble(kSection, u"CIRCLEMARKER_Width", 5.0);
  d.markerLine = KwGetProfileHex(kSection, u"CIRCLEARKER_LineColor", 0x7F0000FF);
  d.markerFill = KwGetProfileHex(kSection, u"CIRCLEARKER_FillColor", 0x7F00FF00);
  state->defaultsLoaded = true;
}

TRShape::TRElm* TRShape::GetElement(int32_t i) const {
  if (i < 1 || i > GetElementCount()) return nullptr;
  return m_elements[size_t(i - 1)].get();
}

TRShape::TRElm* TRShape::GetVisibleElement(int32_t i) const {
  TRElm* elm = GetElement(i);
  return elm && elm->IsVisible() ? elm : nullptr;
}

int32_t TRShape::AddElement(std::unique_ptr<TRElm> elm) {
  if (!elm) return GetElementCount();
  if (auto* polygon = dynamic_cast<TRPolygon*>(elm.get()); polygon && !polygon->points.empty()) {
    const _FPOINT first = polygon->points.front(), last = polygon->points.back();
    if (first.x != last.x || first.y != last.y) polygon->points.push_back(first);
  }
  m_elements.push_back(std::move(elm));
  Modified();
  return GetElementCount();
}

int32_t TRShape::SetElement(int32_t i, std::unique_ptr<TRElm>& elm) {
  if (i < 1 || !elm) return 0;
  if (i > GetElementCount()) return AddElement(std::move(elm));
  m_elements[size_t(i - 1)] = std::move(elm);
  Modified();
  return i;
}

int32_t TRShape::InsertElement(int32_t i, std::unique_ptr<TRElm>& elm) {
  if (i < 1 || !elm) return 0;
  if (i > GetElementCount()) return AddElement(std::move(elm));
  m_elements.insert(m_elements.begin() + (i - 1), std::move(elm));
  Modified();
  return GetElementCount();
}

int32_t TRShape::RemoveElement(int32_t i, int32_t destroy, std::unique_ptr<TRElm>* taken) {
  if (i < 1 || i > GetElementCount()) return 0;
  std::unique_ptr<TRElm> elm = std::move(m_elements[size_t(i - 1)]);
  elm->SetVisible(0);
  m_elements.erase(m_elements.begin() + (i - 1));
  if (!destroy && taken) *taken = std::move(elm);
  Modified();
  return 1;
}

void TRShape::RemoveAll() {
  if (HasVisibleElement(this)) {
    m_elements.clear();
    TRShapeUndo::ClearAll();
  }
  Modified();
}

int32_t TRShape::DeselectAll() {
  int32_t changed = 0;
  for (auto& elm : m_elements)
    if (elm->selected == 1) elm->selected = 0, ++changed;
  return changed;
}

int32_t TRShape::HasVisibleElement(const TRShape* set) { return CountVisibleElements(set) > 0 ? 1 : 0; }

int32_t TRShape::CountVisibleElements(const TRShape* set) {
  if (!set) return 0;
  return int32_t(std::count_if(set->m_elements.begin(), set->m_elements.end(),
                               [](const auto& elm) { return elm->IsVisible(); }));
}

int32_t TRShape::GetElementBounds(int32_t i, _FRECT& rect) const {
  TRElm* elm = GetVisibleElement(i);
  return elm ? elm->GetBounds(rect) : 0;
}

int32_t TRShape::GetVisibleBounds(_FRECT& rect) const {
  int32_t taken = 0;
  for (int32_t i = GetElementCount(); i >= 1; --i) {
    const TRElm* elm = GetVisibleElement(i);
    if (!elm) continue;
    _FRECT one{};
    elm->GetBounds(one);
    if (taken++ == 0) {
      rect = one;
    } else {
      rect.minx = std::min(rect.minx, one.minx);
      rect.miny = std::min(rect.miny, one.miny);
      rect.maxx = std::max(rect.maxx, one.maxx);
      rect.maxy = std::max(rect.maxy, one.maxy);
    }
  }
  return taken;
}

void TRShape::SetAlpha(int32_t a) {
  if (m_elements.empty()) return;
  for (auto& elm : m_elements) {
    if (auto* point = dynamic_cast<TRPoint*>(elm.get())) {
      point->alpha = a;
      SetTop(point->textColor, a);
    } else if (auto* line = dynamic_cast<TRLine*>(elm.get())) {
      SetTop(line->color, a);
    } else if (auto* mline = dynamic_cast<TRMLine*>(elm.get())) {
      SetTop(mline->colorF, a);
      SetTop(mline->colorB, a);
    } else if (auto* polygon = dynamic_cast<TRPolygon*>(elm.get())) {
      SetTop(polygon->lineColor, a);
      SetTop(polygon->fillColor, a);
    } else if (auto* circle = dynamic_cast<TRCircle*>(elm.get())) {
      SetTop(circle->lineColor, a);
      SetTop(circle->fillColor, a);
    }
  }
  Modified();
}

int32_t TRShape::GetAlpha() const {
  for (const auto& elm : m_elements) {
    if (auto* point = dynamic_cast<const TRPoint*>(elm.get())) return point->alpha;
    if (auto* line = dynamic_cast<const TRLine*>(elm.get())) return int32_t(line->color >> 24);
    if (auto* mline = dynamic_cast<const TRMLine*>(elm.get())) return int32_t(mline->colorF >> 24);
    if (auto* polygon = dynamic_cast<const TRPolygon*>(elm.get())) return int32_t(polygon->fillColor >> 24);
    if (auto* circle = dynamic_cast<const TRCircle*>(elm.get())) return int32_t(circle->fillColor >> 24);
  }
  return -1;
}

int32_t TRShape::AddPoint(const TRPoint& point) {
  auto copy = std::make_unique<TRPoint>(point);
  GetIconDib(*this, copy->iconUrl, nullptr);
  return AddElement(std::move(copy));
}

int32_t TRShape::SetPoint(int32_t i, const TRPoint& point) { return SetElement(i, std::make_unique<TRPoint>(point)); }
int32_t TRShape::AddLine(const TRLine& line) { return AddElement(std::make_unique<TRLine>(line)); }
int32_t TRShape::SetLine(int32_t i, const TRLine& line) { return SetElement(i, std::make_unique<TRLine>(line)); }
int32_t TRShape::AddPolygon(const TRPolygon& polygon) { return AddElement(std::make_unique<TRPolygon>(polygon)); }
int32_t TRShape::SetPolygon(int32_t i, const TRPolygon& polygon) {
  return SetElement(i, std::make_unique<TRPolygon>(polygon));
}
int32_t TRShape::AddCircle(const TRCircle& circle) { return AddElement(std::make_unique<TRCircle>(circle)); }
int32_t TRShape::SetCircle(int32_t i, const TRCircle& circle) { return SetElement(i, std::make_unique<TRCircle>(circle)); }
int32_t TRShape::AddCircleMarker(const TRCircleMarker& marker) {
  return AddElement(std::make_unique<TRCircleMarker>(marker));
}
int32_t TRShape::SetCircleMarker(int32_t i, const TRCircleMarker& marker) {
  return SetElement(i, std::make_unique<TRCircleMarker>(marker));
}

int32_t TRShape::AppendShape(const TRShape& other) {
  int32_t appended = 0;
  // A snapshot of the other set's visible elements, so that appending a set to itself ends.
  std::vector<const TRElm*> visible;
  for (const auto& elm : other.m_elements)
    if (elm->IsVisible()) visible.push_back(elm.get());
  for (const TRElm* elm : visible)
    if (auto clone = elm->Clone()) {
      m_elements.push_back(std::move(clone));
      ++appended;
    }
  if (appended) Modified();
  return appended;
}

std::unique_ptr<TRShape> TRShape::Dup() {
  KwString path;
  KwMakeTempNameDefault(path, u"tr", u".geojson");
  if (path.empty()) return nullptr;
  std::unique_ptr<TRShape> copy;
  // Written as the set's own file would be, but without binding the set to the temporary
  // file (a save would take its name and clear its modified state).
  const std::string text = "\xEF\xBB\xBF" + GeoJsonText();
  const int32_t result = KwWriteFileReplacing(path, [&](KwFile& file) {
    file.Write(text.data(), uint32_t(text.size()));
    return true;
  });
  if (result > 0) {
    auto made = std::make_unique<TRShape>();
    if (made->LoadFile(path, nullptr, nullptr)) copy = std::move(made);
  }
  KwDeleteFile(path, kKwDeleteOutright);
  return copy;
}

int32_t TRShape::ReadFromProject(TRShape& set, CFile& file, int64_t size, int32_t* error, KwProgress* progress) {
  return ShapeReadThroughTempFile(set, file, size, u"tr", error, progress);
}
