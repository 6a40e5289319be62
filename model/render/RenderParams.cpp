// The rendering-parameter set: identity, tables, lookups by index and by code and scale,
// adding, removing and sorting, and the modified state with its model events.
#include "model/render/RenderParams.h"

#include <algorithm>
#include <new>

#include "foundation/KwSystemInfo.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"
#include "platform/gfx/GfxTypes.h"

namespace {

int32_t g_fastPenLookup = 0;

// The model's services for rendering parameters, held by the Runtime.
struct RenderParamsServices {
  RenderParamsProjectHook* projects = nullptr;  // not owned
};

RenderParamsServices* Services() {
  Runtime* runtime = Runtime::Current();
  return runtime ? &runtime->Get<RenderParamsServices>() : nullptr;
}

KwIdRegistry* Registry() {
  Runtime* runtime = Runtime::Current();
  KwIdRegistries* registries = runtime ? runtime->Find<KwIdRegistries>() : nullptr;
  return registries ? &registries->Of(KwIdFamily::RenderParams) : nullptr;
}

template <class Record>
bool Matches(const Record& r, int32_t code, const double* scale) {
  return r.Range0 <= code && code <= r.Range1 && (!scale || ScaleDispControl::Contains(&r.Scale, *scale));
}

bool HoldsCode(const ArcPen& pen, int32_t code) { return pen.Range0 <= code && code <= pen.Range1; }

// Keys of the sort: Range0, Range1 and (where the table has one) the stack order.
bool PenLess(const ArcPen& a, const ArcPen& b) {
  if (a.Range0 != b.Range0) return a.Range0 < b.Range0;
  if (a.Range1 != b.Range1) return a.Range1 < b.Range1;
  return a.OverlayOrder < b.OverlayOrder;
}
bool BrushLess(const PolBrush& a, const PolBrush& b) {
  if (a.Range0 != b.Range0) return a.Range0 < b.Range0;
  return a.Range1 < b.Range1;
}
bool PointLess(const PntPat& a, const PntPat& b) {
  if (a.Range0 != b.Range0) return a.Range0 < b.Range0;
  if (a.Range1 != b.Range1) return a.Range1 < b.Range1;
  return a.OverlayOrder < b.OverlayOrder;
}

template <class Entry, class Less>
void SortInPlace(std::vector<Entry>& table, int ascending, Less less) {
  std::stable_sort(table.begin(), table.end(), [&](const Entry& a, const Entry& b) { return less(a.Style, b.Style); });
  if (!ascending) std::reverse(table.begin(), table.end());
}

}  // namespace

int32_t GetFastPenLookup() { return g_fastPenLookup; }
void SetFastPenLookup(int32_t value) { g_fastPenLookup = value; }

void RenderParamsSetProjectHook(RenderParamsProjectHook* hook) {
  if (RenderParamsServices* s = Services()) s->projects = hook;
}

RenderParamsProjectHook* RenderParamsGetProjectHook() {
  RenderParamsServices* s = Services();
  return s ? s->projects : nullptr;
}

// ---- construction and identity ------------------------------------------------------------

RenderParams::RenderParams() {
  if (KwIdRegistry* registry = Registry()) VltBase::SetId(registry->Register(this));
  const KwString base = KwIsJapanese() ? KwString(u"描画パラメーター") : KwString(u"RenderParams");
  SetName(KwFormat(u"%s-%u", base, GetId()).c_str());
  Palette.ModeArcPen = Palette.ModePolBrush = Palette.ModePntPat = Palette.ModeArcArrow = Palette.ModeTextBox = 1;
  Palette.ModeCaption = Palette.ModeRange = 1;
  Palette.ModeDan = Palette.ModeRetsu = 1;
  Palette.Unnamed140 = 1;
  Palette.Font = gfx::Stock::DefaultGuiFont().Log();
  Palette.ModeStretchText = 1;
  Palette.FrameTitle = Palette.FrameFrame = Palette.FramePolFrame = 1;
  Palette.FrameWidth = 0.25;
  Palette.FramePolFrameWidth = 0.1;
  Palette.WindowX = Palette.WindowY = Palette.WindowWidth = Palette.WindowHeight = -1;
  VltBase::SetModified(0);
}

RenderParams::~RenderParams() {
  if (KwIdRegistry* registry = Registry()) registry->Unregister(this);
  FreeAllStyles();
}

const KwRuntimeClass& RenderParams::ClassRenderParams() {
  static const KwRuntimeClass info{u"RenderParams", kSchema, false, &RenderParams::CreateObject};
  return info;
}

std::unique_ptr<KwObject> RenderParams::CreateObject() { return std::make_unique<RenderParams>(); }

const KwRuntimeClass& RenderParams::GetRuntimeClass() const { return ClassRenderParams(); }

RenderParams* RenderParams::Create() { return new (std::nothrow) RenderParams(); }

RenderParams* RenderParams::FromId(uint32_t id) {
  KwIdRegistry* registry = Registry();
  return registry ? static_cast<RenderParams*>(registry->Find(id)) : nullptr;
}

void RenderParams::SetId(uint32_t id) {
  if (id == GetId()) return;
  // The registry refuses an id another set holds; the set then keeps its own.
  if (KwIdRegistry* registry = Registry(); registry && !registry->ChangeId(this, id)) return;
  VltBase::SetId(id);
}

void RenderParams::SetModified(int32_t flag) {
  const bool old = IsModified();
  VltBase::SetModified(flag);
  const auto id = static_cast<int32_t>(GetId());
  const auto owner = static_cast<int32_t>(GetOwnerId());
  if ((flag != 0) != old) NotifyModelEvent(10, id, owner, 1, 0, 0);
  if (owner == 0) return;
  RenderParamsProjectHook* hook = RenderParamsGetProjectHook();
  if ((GetUserValue() & 1) || (hook && hook->IsSystemProject(GetOwnerId()))) NotifyModelEvent41(id, owner, 0, 0);
}

void RenderParams::XmlEndObject(VltBaseParser*) { SetModified(0); }

// ---- counts and entries ---------------------------------------------------------------------

int RenderParams::GetStyleCount() const {
  return GetArcPenCount() + GetPolBrushCount() + GetPntPatCount() + GetArcArrowCount() + GetTextBoxCount();
}

namespace {
template <class Entry>
Entry* EntryAt(std::vector<Entry>& table, int index) {
  return index >= 0 && index < static_cast<int>(table.size()) ? &table[size_t(index)] : nullptr;
}
}  // namespace

RenderParams::PenEntry* RenderParams::GetArcPenEntry(int index) { return EntryAt(ArcPens, index); }
RenderParams::BrushEntry* RenderParams::GetPolBrushEntry(int index) { return EntryAt(PolBrushes, index); }
RenderParams::PointEntry* RenderParams::GetPntPatEntry(int index) { return EntryAt(PntPats, index); }

// ---- lookups ------------------------------------------------------------------------------

template <class Record>
Record* RenderParams::GetStyleFromTable(std::vector<StyleEntry<Record>>& table, int n, int byCode,
                                        const double* scale) {
  if (!byCode) {
    StyleEntry<Record>* entry = EntryAt(table, n);
    return entry ? &entry->Style : nullptr;
  }
  for (auto it = table.rbegin(); it != table.rend(); ++it)
    if (Matches(it->Style, n, scale)) return &it->Style;
  return nullptr;
}

int RenderParams::SearchPenCode(const PenTable& pens, int n, int32_t code) {
  if (n <= 10 || n > static_cast<int>(pens.size())) return -1;
  int m = n / 2;
  int step = n / 4;
  int rounds = 0;
  bool found = false;
  while (step > 0) {
    const ArcPen& pen = pens[size_t(m)].Style;
    if (code < pen.Range0) {
      if (m <= 0) break;
      m = std::max(m - step, 0);
    } else if (pen.Range1 < code) {
      if (m >= n - 1) break;
      m = std::min(m + step, n - 1);
    }
    if (HoldsCode(pens[size_t(m)].Style, code)) {
      found = true;
      break;
    }
    step = std::max(step / 2, 1);
    if (step == 1 && ++rounds >= 4) break;
  }
  if (!found) return -1;
  while (m > 0 && HoldsCode(pens[size_t(m - 1)].Style, code)) --m;
  return m;
}

int RenderParams::CollectPenRun(const PenTable& pens, int n, int32_t code, std::vector<int>& out) {
  out.clear();
  const int first = SearchPenCode(pens, n, code);
  if (first < 0) return -1;
  int last = first;
  while (last + 1 < n && HoldsCode(pens[size_t(last + 1)].Style, code)) ++last;
  for (int i = first; i <= last; ++i) out.push_back(i);
  return static_cast<int>(out.size());
}

ArcPen* RenderParams::GetArcPen(int n, int byCode, const double* scale) {
  if (!byCode || !(g_fastPenLookup & 1)) return GetStyleFromTable(ArcPens, n, byCode, scale);
  const int count = GetArcPenCount();
  if (!scale) {
    const int index = SearchPenCode(ArcPens, count, n);
    if (index >= 0) return &ArcPens[size_t(index)].Style;
  }
  for (int i = 0; count > 0 && i <= count / 2; ++i) {
    ArcPen& a = ArcPens[size_t(i)].Style;
    if (HoldsCode(a, n)) {
      if (!scale || ScaleDispControl::Contains(&a.Scale, *scale)) return &a;
      continue;
    }
    ArcPen& b = ArcPens[size_t(count - 1 - i)].Style;
    if (Matches(b, n, scale)) return &b;
  }
  return nullptr;
}

PolBrush* RenderParams::GetPolBrush(int n, int byCode, const double* scale) {
  return GetStyleFromTable(PolBrushes, n, byCode, scale);
}
PntPat* RenderParams::GetPntPat(int n, int byCode, const double* scale) {
  return GetStyleFromTable(PntPats, n, byCode, scale);
}
ArcArrowStyle* RenderParams::GetArcArrow(int n, int byCode, const double* scale) {
  return GetStyleFromTable(ArcArrows, n, byCode, scale);
}
TextBox* RenderParams::GetTextBox(int n, int byCode, const double* scale) {
  return GetStyleFromTable(TexBoxes, n, byCode, scale);
}

template <class Record>
int RenderParams::FindStylesInTable(std::vector<StyleEntry<Record>>& table, int32_t code, Record** out, int max,
                                    const double* scale) {
  int written = 0;
  for (auto it = table.rbegin(); it != table.rend() && written < max; ++it)
    if (Matches(it->Style, code, scale)) out[written++] = &it->Style;
  return written;
}

int RenderParams::FindArcPens(int32_t code, ArcPen** out, int max, const double* scale) {
  if (!out || max <= 0) return 0;
  if (g_fastPenLookup & 1) {
    std::vector<int> run;
    if (CollectPenRun(ArcPens, GetArcPenCount(), code, run) > 0) {
      int written = 0;
      for (int i : run) {
        if (written >= max) break;
        if (Matches(ArcPens[size_t(i)].Style, code, scale)) out[written++] = &ArcPens[size_t(i)].Style;
      }
      return written;
    }
  }
  return FindStylesInTable(ArcPens, code, out, max, scale);
}

int RenderParams::FindPolBrushes(int32_t code, PolBrush** out, int max, const double* scale) {
  return out ? FindStylesInTable(PolBrushes, code, out, max, scale) : 0;
}
int RenderParams::FindPntPats(int32_t code, PntPat** out, int max, const double* scale) {
  return out ? FindStylesInTable(PntPats, code, out, max, scale) : 0;
}
int RenderParams::FindArcArrows(int32_t code, ArcArrowStyle** out, int max, const double* scale) {
  return out ? FindStylesInTable(ArcArrows, code, out, max, scale) : 0;
}

template <class Record>
int RenderParams::FindStyleIndexInTable(const std::vector<StyleEntry<Record>>& table, int32_t code) {
  for (int i = static_cast<int>(table.size()) - 1; i >= 0; --i)
    if (table[size_t(i)].Style.Range0 <= code && code <= table[size_t(i)].Style.Range1) return i;
  return -1;
}

int RenderParams::GetPntPatIndex(int32_t code) const { return FindStyleIndexInTable(PntPats, code); }

// ---- adding and removing --------------------------------------------------------------------

void RenderParams::AddArcPens(const ArcPen* records, int count, int sort) {
  if (!records || count <= 0) return;
  for (int i = 0; i < count; ++i) {
    PenEntry entry;
    ArcPen::Copy(&entry.Style, &records[i]);
    // Only a well-formed packed DIB is taken as the pattern bitmap.
    if (records[i].PatternBitmap && BlobHeaderSize(records[i].PatternBitmap) != 40) entry.Style.PatternBitmap = nullptr;
    if (!entry.Style.VectorPattern || entry.Style.VectorPatternSize == 0) {
      entry.Style.VectorPattern = nullptr;
      entry.Style.VectorPatternSize = 0;
    }
    ArcPens.push_back(std::move(entry));
  }
  if (sort) SortArcPens(1);
  SetModified(1);
}

void RenderParams::AddPolBrushes(const PolBrush* records, int count, int sort) {
  if (!records || count <= 0) return;
  for (int i = 0; i < count; ++i) {
    BrushEntry entry;
    PolBrush::Copy(&entry.Style, &records[i]);
    PolBrushes.push_back(std::move(entry));
  }
  if (sort) SortPolBrushes(1);
  SetModified(1);
}

void RenderParams::SortPointTable(PointTable& table) { SortInPlace(table, 1, PointLess); }

void RenderParams::AddStylesToTable(PointTable& table, const PntPat* records, int count, int sort) {
  if (!records || count <= 0) return;
  for (int i = 0; i < count; ++i) {
    PointEntry entry;
    PntPat::Copy(&entry.Style, &records[i]);
    table.push_back(std::move(entry));
  }
  if (sort) SortPointTable(table);
  SetModified(1);
}

void RenderParams::AddPntPats(const PntPat* records, int count, int sort) {
  AddStylesToTable(PntPats, records, count, sort);
}
void RenderParams::AddArcArrows(const ArcArrowStyle* records, int count, int sort) {
  AddStylesToTable(ArcArrows, records, count, sort);
}
void RenderParams::AddTextBoxes(const TextBox* records, int count, int sort) {
  AddStylesToTable(TexBoxes, records, count, sort);
}

int RenderParams::RemoveArcPen(int index) {
  if (index < 0 || index >= GetArcPenCount()) return 0;
  ArcPen::FreeOwned(&ArcPens[size_t(index)].Style);
  ArcPens.erase(ArcPens.begin() + index);
  SetModified(1);
  return 1;
}

int RenderParams::RemovePolBrush(int index) {
  if (index < 0 || index >= GetPolBrushCount()) return 0;
  PolBrush::FreePattern(&PolBrushes[size_t(index)].Style);
  PolBrushes.erase(PolBrushes.begin() + index);
  SetModified(1);
  return 1;
}

void RenderParams::RemoveAllArcPens() {
  for (PenEntry& e : ArcPens) ArcPen::FreeOwned(&e.Style);
  ArcPens.clear();
  SetModified(1);
}

void RenderParams::RemoveAllPolBrushes() {
  for (BrushEntry& e : PolBrushes) PolBrush::FreePattern(&e.Style);
  PolBrushes.clear();
  SetModified(1);
}

void RenderParams::FreeAllStyles() {
  for (PenEntry& e : ArcPens) ArcPen::FreeOwned(&e.Style);
  for (BrushEntry& e : PolBrushes) PolBrush::FreePattern(&e.Style);
  for (PointTable* t : {&PntPats, &ArcArrows, &TexBoxes})
    for (PointEntry& e : *t) PntPat::FreeImage(&e.Style);
}

// ---- sorting ----------------------------------------------------------------------------------

template <class Record, class Sorter>
void RenderParams::SortWithIds(std::vector<StyleEntry<Record>>& table, uint32_t kind, int ascending, Sorter keyLess) {
  const size_t count = table.size();
  // The ids of this table's kind, in list order, with the entries they name.
  std::vector<uint32_t> named;
  for (uint32_t id : PaletteIds)
    if ((id & kind) && PaletteId::Index(id) < count) named.push_back(PaletteId::Index(id));
  bool coversAll = count > 0 && named.size() == count;
  if (coversAll) {
    std::vector<bool> seen(count, false);
    for (uint32_t index : named) {
      if (seen[index]) {
        coversAll = false;
        break;
      }
      seen[index] = true;
    }
  }
  if (!coversAll) {
    SortInPlace(table, ascending, keyLess);
    return;
  }
  // Sort the pairs (in id-list order) and rebuild the table in their order.
  std::stable_sort(named.begin(), named.end(),
                   [&](uint32_t a, uint32_t b) { return keyLess(table[a].Style, table[b].Style); });
  if (!ascending) std::reverse(named.begin(), named.end());
  std::vector<StyleEntry<Record>> rebuilt;
  rebuilt.reserve(count);
  std::vector<uint32_t> newPosition(count);
  for (size_t k = 0; k < count; ++k) {
    rebuilt.push_back(std::move(table[named[k]]));
    newPosition[named[k]] = static_cast<uint32_t>(k);
  }
  table = std::move(rebuilt);
  for (uint32_t& id : PaletteIds)
    if ((id & kind) && PaletteId::Index(id) < count) id = kind | newPosition[PaletteId::Index(id)];
}

void RenderParams::SortArcPens(int ascending) { SortWithIds(ArcPens, PaletteId::kPen, ascending, PenLess); }
void RenderParams::SortPolBrushes(int ascending) { SortWithIds(PolBrushes, PaletteId::kBrush, ascending, BrushLess); }
void RenderParams::SortPntPats(int ascending) { SortWithIds(PntPats, PaletteId::kPntPat, ascending, PointLess); }
void RenderParams::SortArcArrows(int ascending) { SortInPlace(ArcArrows, ascending, PointLess); }
void RenderParams::SortTextBoxes(int ascending) { SortInPlace(TexBoxes, ascending, PointLess); }
