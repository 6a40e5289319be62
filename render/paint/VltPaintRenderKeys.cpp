// Render keys (the style code an item's attribute gives), render counts, and the default
// pens and brushes of the painter's own marks.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/KwDecimalRound.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwTypes.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerAttrDisplay.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/DC.h"
#include "render/paint/PointSymbolHelpers.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr int kMaxStyleMatches = 100;
constexpr int32_t kKindArc = 1, kKindPolygon = 3, kKindPoint = 4;

int32_t RealToKey(double v, bool floor) {
  const double r = floor ? FloorClean(v) : std::round(v);  // std::round: half away from zero
  if (!(r >= -2147483648.0)) return INT32_MIN;
  if (r > 2147483647.0) return INT32_MAX;
  return int32_t(r);
}

// Leading decimal digits of a text, as a C integer reading does; 0 when none.
int32_t TextToInt(const char16_t* t) {
  while (*t == u' ' || *t == u'\t') ++t;
  bool neg = false;
  if (*t == u'-' || *t == u'+') neg = *t++ == u'-';
  int64_t v = 0;
  for (; *t >= u'0' && *t <= u'9'; ++t) v = std::min<int64_t>(v * 10 + (*t - u'0'), int64_t(1) << 31);
  v = neg ? -v : v;
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

double TextToReal(const char16_t* t) {
  std::string narrow;
  for (; *t && narrow.size() < 64; ++t) narrow.push_back(*t < 128 ? char(*t) : ' ');
  return std::strtod(narrow.c_str(), nullptr);
}

template <class Record>
Record* PickScaled(const VltPaint& paint, Record** found, int n) {
  if (n <= 0) return nullptr;
  if (n == 1) return found[0];
  for (int i = 0; i < n; ++i)
    if (paint.IsInScaleRange(found[i]->Scale)) return found[i];
  return found[0];
}

}  // namespace

int32_t VltPaint::GetRenderKeyValue(VltDb* db, int32_t field, int32_t record, int32_t& key) const {
  if (!db) return 0;
  _DBFIELD_DATA ref;
  if (!db->GetValueRef(field, record, ref, 10) || ref.IsNull || !ref.ValuePtr || !ref.SrcField) return 0;
  const VltDbField& f = *ref.SrcField;
  const auto* cell = static_cast<const uint8_t*>(ref.ValuePtr);
  if (f.DbLink.Status != 0) {
    key = VltCellI32(cell, 0);
    return 1;
  }
  // Only real values are floored or rounded; the table's setting is read for those alone.
  auto floor = [&] { return ref.SrcDb && ref.SrcDb->GetKeyInt(u"RenderKeyFloor", 0) == 1; };
  switch (f.GetStorageClass()) {
    case 0: {
      const auto* text = static_cast<const char16_t*>(ref.ValuePtr);
      key = f.Type == kVltTypeNumeric ? RealToKey(TextToReal(text), floor()) : TextToInt(text);
      return 1;
    }
    case 4:
    case 16:
      key = RealToKey(VltCellF64(cell, 0), floor());
      return 1;
    case 5:
      key = cell[0];
      return 1;
    default:
      key = VltCellI32(cell, 0);
      return 1;
  }
}

PolBrush* VltPaint::FindItemPolBrush(VltDb* db, int32_t field, int32_t record, const RenderParams* params) const {
  int32_t key = 0;
  if (!params || !GetRenderKeyValue(db, field, record, key)) return nullptr;
  PolBrush* found[kMaxStyleMatches];
  const int n = const_cast<RenderParams*>(params)->FindPolBrushes(key, found, kMaxStyleMatches, nullptr);
  return PickScaled(*this, found, n);
}

PntPat* VltPaint::FindItemPntPat(VltDb* db, int32_t field, int32_t record, const RenderParams* params) const {
  int32_t key = 0;
  if (!params || !GetRenderKeyValue(db, field, record, key)) return nullptr;
  PntPat* found[kMaxStyleMatches];
  const int n = const_cast<RenderParams*>(params)->FindPntPats(key, found, kMaxStyleMatches, nullptr);
  return PickScaled(*this, found, n);
}

int32_t VltPaint::AddRenderCount(int32_t kind, int32_t record, uint32_t paramsId, int32_t code, int32_t count,
                                 double value) {
  RenderParams* params = RenderParams::FromId(paramsId);
  if (!params) return 0;
  const double scale = m_scaleRangeControl ? double(KwRound(m_scale)) : 0.0;
  if (VltDb* db = m_drawLayer ? m_drawLayer->GetDb(kind) : nullptr) {
    const int32_t countField = db->GetKeyInt(u"@RenderCountField", 0);
    if (countField > 0) count = db->GetInt(countField - 1, record);
    const int32_t valueField = db->GetKeyInt(u"@RenderCountFieldV", 0);
    if (valueField > 0) {
      value = db->GetDouble(valueField - 1, record);
      // The value as the project shows it in its own length or area unit.
      if (db->GetKeyInt(u"@RenderCountMode", 0) && m_project && (kind == kKindArc || kind == kKindPolygon)) {
        const KwString shown = kind == kKindArc ? m_project->FormatLength(value) : m_project->FormatArea(value);
        if (!shown.empty()) value = KwParseDouble(shown.c_str());
      }
    }
  }
  if (kind == kKindArc)
    params->CountPenUse(code, &scale, count, value);
  else if (kind == kKindPolygon)
    params->CountBrushUse(code, &scale, count, value);
  else if (kind == kKindPoint)
    params->CountPntPatUse(code, &scale, count, value);
  return 1;
}

PolBrush* VltPaint::GetDefaultPolBrush(int32_t code) const {
  if (!m_defaultParams) return nullptr;
  return const_cast<RenderParams*>(m_defaultParams)->GetPolBrush(code, 1, nullptr);
}

std::optional<gfx::Pen> VltPaint::SelectArcPen(int32_t code) {
  if (!m_dc) return std::nullopt;
  ArcPen* pen = m_defaultParams ? const_cast<RenderParams*>(m_defaultParams)->GetArcPen(code, 1, nullptr) : nullptr;
  if (!pen) {
    m_dc->SelectObject(gfx::Stock::BlackPen());
    return std::nullopt;
  }
  gfx::Pen made = pen->CreateGdiPen(m_logicalDpi);
  m_dc->SelectObject(made);
  return made;
}

std::optional<gfx::Brush> VltPaint::SelectPolBrush(int32_t code, int32_t dither) {
  if (!m_dc) return std::nullopt;
  PolBrush* brush = GetDefaultPolBrush(code);
  std::optional<gfx::Brush> made;
  if (brush) {
    const unsigned flags = (dither && !m_printing ? 1u : 0u) | (m_settings.hatchMag ? 2u : 0u);
    made = PolBrush::CreateGdiBrush(brush, flags, m_dpiRatio);
  }
  m_dc->SelectObject(made ? *made : gfx::Stock::NullBrush());
  return made;
}

int32_t VltPaint::CollectItemPntPats(VltDb* db, int32_t keyField, int32_t record, const RenderParams* params,
                                     PntPat** out, int32_t capacity) const {
  int32_t code = 0;
  if (!params || !out || capacity <= 0 || !GetRenderKeyValue(db, keyField, record, code)) return 0;
  PntPat* found[kMaxStyleMatches];
  const int n = const_cast<RenderParams*>(params)->FindPntPats(code, found, kMaxStyleMatches, nullptr);
  if (n <= 0) return 0;
  auto usable = [&](const PntPat* p) { return PntPat::GetImageKind(p) != 0 && IsInScaleRange(p->Scale); };
  if (n == 1) {
    if (!usable(found[0])) return 0;
    out[0] = found[0];
    return 1;
  }
  std::vector<PntPat*> kept;
  for (int i = 0; i < n && int32_t(kept.size()) < capacity; ++i)
    if (usable(found[i])) kept.push_back(found[i]);
  PntPat* firstKept = kept.empty() ? nullptr : kept.front();
  if (kept.size() > 1)
    std::erase_if(kept, [](const PntPat* p) { return p->Range0 == INT32_MIN && p->Range1 == INT32_MAX; });
  if (kept.size() > 1) {
    std::stable_sort(kept.begin(), kept.end(), ComparePntPatOverlay);
    std::vector<PntPat*> layered{kept.front()};
    for (size_t i = 1; i < kept.size(); ++i)
      if (kept[i]->OverlayOrder != 0) layered.push_back(kept[i]);
    kept.swap(layered);
  }
  if (kept.empty()) {
    out[0] = firstKept ? firstKept : found[0];
    return 1;
  }
  for (size_t i = 0; i < kept.size(); ++i) out[i] = kept[i];
  return int32_t(kept.size());
}

namespace {

// A stored scale-display control at `at` of a cell of `length` bytes (0: fixed size).
bool ReadScaleControl(const _DBFIELD_DATA& ref, size_t at, size_t need, ScaleDispControl& out) {
  if (ref.IsNull || !ref.ValuePtr || (ref.ValueLength != 0 && ref.ValueLength < need)) return false;
  const auto* cell = static_cast<const uint8_t*>(ref.ValuePtr);
  out.Ctrl = VltCellI32(cell, uint32_t(at));
  float f;
  std::memcpy(&f, cell + at + 4, 4);
  out.MinDenomi = f;
  std::memcpy(&f, cell + at + 8, 4);
  out.MaxDenomi = f;
  return true;
}

constexpr int32_t kLabelValueKind = 316;
constexpr size_t kLabelScaleAt = 272;
constexpr int32_t kMaxLabelFields = 16;

}  // namespace

int32_t VltPaint::GetItemScaleFlags(VltDb* db, const AttrFieldSlots& sel, int32_t record, int32_t number,
                                    int32_t withLabels) const {
  if (!db) return 0;
  int32_t bits = 0;
  const int32_t scaleField = sel.v[AttrFieldSlots::kScaleControl];
  if (scaleField >= 0) {
    _DBFIELD_DATA ref;
    ScaleDispControl c;
    if (db->GetValueRef(scaleField, record, ref, 10) && ReadScaleControl(ref, 0, ScaleDispControl::kSize, c) &&
        c.Ctrl != 0) {
      bits |= 1;
      if (IsInScaleRange(c)) bits |= 2;
    }
  } else if (number > sel.v[AttrFieldSlots::kNoteCount]) {
    bits |= 4;
  }
  if (!withLabels) return bits;
  const int32_t count = std::clamp(sel.v[AttrFieldSlots::kNoteCount], 0, kMaxLabelFields);
  for (int32_t i = 0; i < count; ++i) {
    _DBFIELD_DATA ref;
    if (!db->GetValueRef(sel.v[AttrFieldSlots::kNoteFirst + i], record, ref, 10) || ref.IsNull || !ref.ValuePtr)
      continue;
    if (ref.ValueLength != 0 && ref.ValueLength < uint32_t(kLabelValueKind)) continue;
    if (VltCellI32(static_cast<const uint8_t*>(ref.ValuePtr), 0) != kLabelValueKind) continue;
    ScaleDispControl c;
    if (!ReadScaleControl(ref, kLabelScaleAt, kLabelValueKind, c)) continue;
    if (c.Ctrl == 0) break;
    bits |= 16;
    if (IsInScaleRange(c)) bits |= 32;
  }
  return bits;
}
