#include "render/view/VltQShape.h"

#include <cmath>
#include <span>

#include "foundation/KwIdRegistry.h"
#include "foundation/KwSystemInfo.h"
#include "model/base/CoordInfo.h"
#include "model/base/VltXmlBody.h"
#include "platform/CFile.h"
#include "platform/KwBinary.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"

namespace {

// The owner services of the sets: a service of the runtime, so each runtime (the
// program's, or a test's) starts with none.
struct VltQShapeServices {
  VltQShapeOwner* owner = nullptr;
};

VltQShapeOwner* Owner() {
  Runtime* runtime = Runtime::Current();
  VltQShapeServices* services = runtime ? runtime->Find<VltQShapeServices>() : nullptr;
  return services ? services->owner : nullptr;
}

// ---- binary element form helpers ----

class Out {
 public:
  explicit Out(CFile& f) : m_file(f) {}
  ~Out() { m_file.Write(m_w.Buffer().data(), uint32_t(m_w.Buffer().size())); }
  KwBinaryWriter& operator*() { return m_w; }
  KwBinaryWriter* operator->() { return &m_w; }

 private:
  CFile& m_file;
  KwBinaryWriter m_w;
};

bool ReadExact(CFile& f, void* buffer, uint32_t n) { return n == 0 || f.Read(buffer, n) == n; }

template <class T>
bool Get(CFile& f, T& v) {
  uint8_t b[sizeof(T)];
  if (!ReadExact(f, b, sizeof(T))) return false;
  KwBinaryReader r(std::span<const uint8_t>(b, sizeof(T)));
  if constexpr (std::is_same_v<T, double>)
    v = r.F64();
  else if constexpr (std::is_same_v<T, float>)
    r.ReadF32(v);
  else if constexpr (sizeof(T) == 1)
    v = T(r.U8());
  else if constexpr (sizeof(T) == 4)
    v = T(r.U32());
  else
    v = T(r.U64());
  return true;
}

bool GetPoint(CFile& f, _FPOINT& p) { return Get(f, p.x) && Get(f, p.y) && Get(f, p.z); }

uint64_t Remaining(CFile& f) {
  const uint64_t at = f.GetPosition(), len = f.GetLength();
  return len > at ? len - at : 0;
}

// A count of 1 to the limit reads its characters; any other count gives an empty text
// and reads nothing.
bool GetText(CFile& f, KwString& out) {
  int32_t n = 0;
  if (!Get(f, n)) return false;
  out.clear();
  if (n < 1 || n > kQShapeMaxText) return true;
  if (uint64_t(n) * 2 > Remaining(f)) return false;
  std::vector<uint8_t> bytes(size_t(n) * 2);
  if (!ReadExact(f, bytes.data(), uint32_t(bytes.size()))) return false;
  out.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i) out[size_t(i)] = char16_t(bytes[size_t(i) * 2] | bytes[size_t(i) * 2 + 1] << 8);
  return true;
}

void PutText(KwBinaryWriter& w, const KwString& text) {
  const size_t n = std::min<size_t>(text.size(), size_t(kQShapeMaxText));
  w.WriteI32(int32_t(n));
  for (size_t i = 0; i < n; ++i) w.WriteU16(text[i]);
}

void PutPoint(KwBinaryWriter& w, const _FPOINT& p) {
  w.WriteF64(p.x);
  w.WriteF64(p.y);
  w.WriteF64(p.z);
}

_FRECT PointRect(const _FPOINT& p) { return {p.x, p.y, p.x, p.y}; }

}  // namespace

VltQShapeOwner* VltSetQShapeOwner(VltQShapeOwner* owner) {
  Runtime* runtime = Runtime::Current();
  if (!runtime) return nullptr;
  VltQShapeServices& services = runtime->Get<VltQShapeServices>();
  VltQShapeOwner* previous = services.owner;
  services.owner = owner;
  return previous;
}

// ---- elements --------------------------------------------------------------------------------

QShapeElm::QShapeElm() : uID(KwMakeUniqueId()), uTm(VltNowSeconds()) {}

QShapeElm::QShapeElm(const QShapeElm& o)
    : uID(KwMakeUniqueId()), uTm(o.uTm), Type(o.Type), Fix(o.Fix), Hide(0), Mark(0), memo(o.memo) {}

bool QShapeElm::IsValid() const {
  if (Type <= 0) return false;
  if (IsVector()) return static_cast<const QShapeV*>(this)->points.GetSize() >= 2;
  return true;
}

void QShapeElm::Write(CFile& file) const {
  Out w(file);
  w->WriteI32(Type);
  w->WriteU64(uID);
  w->WriteI64(uTm);
  w->WriteU8(Fix);
  w->WriteI32(memo.kind);
  PutText(*w, memo.text);
}

bool QShapeElm::Read(CFile& file) {
  return Get(file, Type) && Get(file, uID) && Get(file, uTm) && Get(file, Fix) && Get(file, memo.kind) &&
         GetText(file, memo.text);
}

bool QShapeElm::GetBounds(_FRECT&) const { return false; }

void QShapeV::Write(CFile& file) const {
  QShapeElm::Write(file);
  Out w(file);
  w->WriteI32(LineType);
  w->WriteF32(Width);
  w->WriteU32(Color);
  w->WriteF32(Arrow);
  w->WriteU32(ArrowFlag);
  w->WriteI32(FillType);
  w->WriteU32(FillColor);
  w->WriteF32(Alpha);
  w->WriteI32(int32_t(points.GetSize()));
  for (intptr_t i = 0; i < points.GetSize(); ++i) PutPoint(*w, points[i]);
}

bool QShapeV::Read(CFile& file) {
  int32_t count = 0;
  if (!(QShapeElm::Read(file) && Get(file, LineType) && Get(file, Width) && Get(file, Color) && Get(file, Arrow) &&
        Get(file, ArrowFlag) && Get(file, FillType) && Get(file, FillColor) && Get(file, Alpha) && Get(file, count)))
    return false;
  // The count is bounded by the bytes really there before the array is sized.
  if (count < 0 || uint64_t(count) * 24 > Remaining(file)) return false;
  points.SetSize(count);
  for (int32_t i = 0; i < count; ++i)
    if (!GetPoint(file, points[i])) return false;
  return true;
}

bool QShapeV::GetBounds(_FRECT& out) const {
  if (points.GetSize() < 2) return false;
  if (Type == 3) {
    const double r = std::hypot(points[1].x - points[0].x, points[1].y - points[0].y);
    out = {points[0].x - r, points[0].y - r, points[0].x + r, points[0].y + r};
    return true;
  }
  out = PointRect(points[0]);
  for (intptr_t i = 1; i < points.GetSize(); ++i) out.Union(PointRect(points[i]));
  return true;
}

void QShapeS::Write(CFile& file) const {
  QShapeElm::Write(file);
  Out w(file);
  w->WriteF32(Size);
  w->WriteU32(Color);
  PutPoint(*w, Pos);
  w->WriteI32(Open);
}

bool QShapeS::Read(CFile& file) {
  return QShapeElm::Read(file) && Get(file, Size) && Get(file, Color) && GetPoint(file, Pos) && Get(file, Open);
}

bool QShapeS::GetBounds(_FRECT& out) const {
  out = PointRect(Pos);
  return true;
}

void QShapeT::Write(CFile& file) const {
  QShapeElm::Write(file);
  Out w(file);
  PutPoint(*w, Pos);
  w->WriteF32(Height);
  w->WriteU32(Color);
  w->WriteU8(BkMode);
  w->WriteU32(ColorBk);
  w->WriteI32(Align);
  PutText(*w, Text);
}

bool QShapeT::Read(CFile& file) {
  return QShapeElm::Read(file) && GetPoint(file, Pos) && Get(file, Height) && Get(file, Color) && Get(file, BkMode) &&
         Get(file, ColorBk) && Get(file, Align) && GetText(file, Text);
}

bool QShapeT::GetBounds(_FRECT& out) const {
  out = PointRect(Pos);
  return true;
}

void QShapePat::Write(CFile& file) const {
  QShapeElm::Write(file);
  Out w(file);
  w->WriteI32(RenderID);
  w->WriteF64(Size);
  PutPoint(*w, Pos);
}

bool QShapePat::Read(CFile& file) {
  return QShapeElm::Read(file) && Get(file, RenderID) && Get(file, Size) && GetPoint(file, Pos);
}

bool QShapePat::GetBounds(_FRECT& out) const {
  out = PointRect(Pos);
  return true;
}

std::unique_ptr<QShapeElm> NewQShapeElm(int32_t type) {
  if (type >= 91) return std::make_unique<QShapeT>();
  if (type >= 21) return std::make_unique<QShapePat>();
  if (type >= 11) return std::make_unique<QShapeS>();
  return std::make_unique<QShapeV>();
}

std::unique_ptr<QShapeElm> ReadQShapeElm(CFile& file) {
  const uint64_t start = file.GetPosition();
  QShapeElm head;
  if (!head.Read(file)) return nullptr;
  std::unique_ptr<QShapeElm> element = NewQShapeElm(head.Type);
  file.Seek(int64_t(start), CFile::begin);
  if (!element->Read(file)) return nullptr;
  return element;
}

// ---- the set ---------------------------------------------------------------------------------

VltQShape::VltQShape() {
  RegisterIn(KwIdFamily::VltQShape);
  const KwString word = KwIsJapanese() ? KwString(u"クイックシェイプ") : KwString(u"QuickShape");
  VltBase::SetName(KwFormat(u"%s-%d", word, int32_t(GetId())).c_str());
  VltBase::SetModified(0);
}

VltQShape::~VltQShape() { UnregisterFrom(KwIdFamily::VltQShape); }

void VltQShape::SetOwner(const VltBase* owner) {
  VltBase::SetOwner(owner);
  VltQShapeOwner* services = owner ? Owner() : nullptr;
  if (!services) return;
  CoordInfo system;
  if (!services->GetCurrentLayerSystem(GetOwnerId(), system)) return;
  Std = system.IsJgd() ? 1 : 0;
  Type = system.IsUtm() ? 4 : system.Data().Type;
  Kei = system.Data().RectKei;
  Zone = system.Data().UtmZone;
}

void VltQShape::SetModified(int32_t flag) {
  const bool before = IsModified();
  VltBase::SetModified(flag);
  if (before != IsModified() && GetOwnerId() != 0)
    NotifyModelEvent(7, int32_t(GetId()), int32_t(GetOwnerId()), 1, 0, 0);
}

bool VltQShape::ReadBody(CFile& file, int32_t*, KwProgress* progress) { return VltReadXmlBody(*this, file, progress); }

bool VltQShape::WriteBody(CFile& file, int32_t*, KwProgress* progress) {
  return VltWriteXmlBody(*this, file, progress);
}

void VltQShape::XmlEndObject(VltBaseParser*) { ClearModified(); }

QShapeElm* VltQShape::GetElement(int32_t position) const {
  if (position <= 0 || position > GetCount()) return nullptr;
  QShapeElm* e = m_elements[size_t(position - 1)].get();
  return e && e->IsValid() ? e : nullptr;
}

bool VltQShape::HasElements() const {
  for (int32_t i = 1; i <= GetCount(); ++i)
    if (GetElement(i)) return true;
  return false;
}

int VltQShape::AddCopy(const QShapeElm& element) {
  if (!element.IsValid()) return 0;
  m_elements.push_back(element.Clone());
  ReportAdded(GetCount());
  SetModified(1);
  return 1;
}

int VltQShape::AddVector(const QShapeV& element) { return AddCopy(element); }
int VltQShape::AddText(const QShapeT& element) { return AddCopy(element); }
int VltQShape::AddPattern(const QShapePat& element) { return AddCopy(element); }

int VltQShape::InsertElement(int32_t position, std::unique_ptr<QShapeElm> element) {
  if (!element || !element->IsValid()) return 0;
  const size_t at = position <= 0 ? 0 : size_t(position - 1);
  if (at > m_elements.size()) m_elements.resize(at);
  m_elements.insert(m_elements.begin() + ptrdiff_t(at), std::move(element));
  SetModified(1);
  return 1;
}

int VltQShape::RemoveElement(int32_t position, int32_t del, std::unique_ptr<QShapeElm>* taken) {
  if (position < 1 || position > GetCount()) return 0;
  std::unique_ptr<QShapeElm> e = std::move(m_elements[size_t(position - 1)]);
  m_elements.erase(m_elements.begin() + (position - 1));
  if (!del && taken) *taken = std::move(e);
  SetModified(1);
  return 1;
}

int VltQShape::ReportAdded(int32_t count) {
  VltQShapeOwner* services = GetOwnerId() != 0 ? Owner() : nullptr;
  if (!services) return 0;
  return services->RecordAddedQShape(GetOwnerId(), GetId(), count);
}
