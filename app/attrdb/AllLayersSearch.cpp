#include "app/attrdb/AllLayersSearch.h"

#include <algorithm>

#include "foundation/KwProfile.h"
#include "foundation/KwTextSearch.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "platform/KwFormat.h"

namespace {

constexpr int32_t kKinds[] = {kVltKindPnt, kVltKindArc, kVltKindPol};
constexpr int32_t kValueLength = 1000;
constexpr const char16_t* kSection = u"SearchAllDlg";
constexpr size_t kHistory = 20;

bool SearchableType(int32_t type) {
  switch (type) {
    case 0: case 1: case 2: case 3: case 4: case 6: case 16: case 23: return true;
    default: return false;
  }
}

}  // namespace

AllLayersSearch::~AllLayersSearch() { ReleaseExpression(); }

bool AllLayersSearch::IsExpressionText(const KwString& text) {
  return text.find_first_of(u".*?+[$\\") != KwString::npos;
}

std::vector<int32_t> AllLayersSearch::SearchedFields(VltDb& table) {
  std::vector<int32_t> fields;
  for (int32_t f = 0; f < table.GetFieldCount(); ++f) {
    const VltDbField* field = table.GetField(f);
    if (!field || (!field->Name.empty() && field->Name[0] == u'@')) continue;
    if (field->Name == u"緯度" || field->Name == u"経度" || field->Name == u"アイコン") continue;
    if (SearchableType(table.GetFieldType(f, false, 10))) fields.push_back(f);
  }
  return fields;
}

void AllLayersSearch::ReleaseExpression() {
  if (m_regex) KwRegexDelete(m_regex);
  m_regex = nullptr;
}

void AllLayersSearch::Begin(VltMgr& project, const KwString& text, int32_t mode, bool alwaysExpression) {
  hits.clear();
  ReleaseExpression();
  m_project = &project;
  m_text = text;
  m_mode = std::clamp(mode, 0, 3);
  m_expressionText = alwaysExpression || IsExpressionText(text);
  m_layerIndex = 0;
  m_kindIndex = -1;
  m_layerId = 0;
  m_fields.clear();
  m_stopRequested = false;
  m_running = !text.empty();
}

void AllLayersSearch::EndSearch() {
  m_running = false;
  ReleaseExpression();
}

// Moves to the next table with searchable fields; false when there is none left or the
// search is to stop before it.
bool AllLayersSearch::NextTable() {
  if (m_kindIndex >= 0) {
    // A layer list changed between steps: the search goes on from the layer in hand, or,
    // when that one is gone, from the layer that took its place.
    VltLayer* at = m_project->GetLayerBy(m_layerIndex);
    if (!at || at->GetId() != m_layerId) {
      int32_t index = -1;
      for (int32_t i = 0; i < m_project->GetLayerCount() && index < 0; ++i)
        if (VltLayer* l = m_project->GetLayerBy(i); l && l->GetId() == m_layerId) index = i;
      if (index >= 0) m_layerIndex = index;
      else m_kindIndex = -1;
    }
  }
  while (m_layerIndex < m_project->GetLayerCount()) {
    VltLayer* layer = m_project->GetLayerBy(m_layerIndex);
    const bool searched = layer && (layer->GetStatus() != 0 || layer->GetId() == m_project->GetCurrentLayerId());
    while (searched && ++m_kindIndex < 3) {
      if (hits.size() > kMaxHits || m_stopRequested) return false;
      VltDb* table = layer->GetDb(kKinds[m_kindIndex]);
      if (!table) continue;
      m_fields = SearchedFields(*table);
      if (m_fields.empty()) continue;
      m_layerId = layer->GetId();
      m_item = 1;
      m_field = 0;
      // One expression per table, as each table starts; a text that does not compile is
      // compared as plain text.
      ReleaseExpression();
      if (m_expressionText) m_regex = KwRegexCreate(m_text.c_str());
      return true;
    }
    ++m_layerIndex;
    m_kindIndex = -1;
    if (hits.size() > kMaxHits || m_stopRequested) return false;
  }
  return false;
}

bool AllLayersSearch::Step(int32_t budget) {
  if (!m_running || !m_project) return false;
  if (m_stopRequested) {
    EndSearch();
    return false;
  }
  // The table in hand is found again by its layer's id as each step starts: nothing is kept
  // between steps that the project could have taken away meanwhile.
  auto resolve = [this](VltLayer*& layer, VltDb*& table) {
    layer = m_kindIndex >= 0 && m_kindIndex < 3 ? m_project->GetLayerById(m_layerId) : nullptr;
    table = layer ? layer->GetDb(kKinds[m_kindIndex]) : nullptr;
  };
  VltLayer* layer = nullptr;
  VltDb* table = nullptr;
  resolve(layer, table);
  int32_t compared = 0;
  while (compared < budget) {
    if (!table || m_item > table->GetRecordCount()) {
      if (!NextTable()) {
        EndSearch();
        return false;
      }
      resolve(layer, table);
      continue;
    }
    if (m_field >= m_fields.size()) {
      m_field = 0;
      ++m_item;
      continue;
    }
    if (m_field == 0 && !layer->IsItemAlive(kKinds[m_kindIndex], m_item)) {
      ++m_item;
      continue;
    }
    const int32_t field = m_fields[m_field++];
    if (field >= table->GetFieldCount()) continue;
    KwString& value = m_value;
    table->GetValueText(field, m_item, value, kValueLength, true);
    if (value.empty()) continue;
    ++compared;
    const bool match = m_regex ? KwRegexMatch(m_regex, m_text.c_str(), value.c_str(), 2) != 0
                               : KwRegexMatch(nullptr, m_text.c_str(), value.c_str(), m_mode) != 0;
    if (!match) continue;
    SearchAllHit hit;
    _ITEMID::Init(hit.item, int32_t(m_layerId), kKinds[m_kindIndex], m_item);
    hit.value = value;
    hit.layerName = layer->GetName();
    hits.push_back(std::move(hit));
  }
  return true;
}

void SearchAllHistory::Load() {
  entries.clear();
  for (size_t i = 0; i < kHistory; ++i) {
    KwString text;
    KwGetProfileString(text, kSection, KwFormat(u"%s%d", u"Key", int(i)).c_str(), u"");
    if (text.empty()) break;
    entries.push_back(text);
  }
  mode = KwGetProfileInt(kSection, u"Mode", 0);
}

void SearchAllHistory::Save(const KwString& current) {
  std::vector<KwString> next{current};
  for (const KwString& e : entries)
    if (!e.empty() && e != current && next.size() < kHistory) next.push_back(e);
  entries = next;
  for (size_t i = 0; i < kHistory; ++i)
    KwWriteProfileString(kSection, KwFormat(u"%s%d", u"Key", int(i)).c_str(), i < next.size() ? next[i].c_str() : u"");
  KwWriteProfileInt(kSection, u"Mode", mode);
}

bool SearchAllExtendByItem(const VltLayer& layer, int32_t kind, int32_t id, _FRECT& rect, bool& first) {
  if (!layer.IsItemAlive(kind, id, 0)) return false;
  _FRECT r;
  if (kind == kVltKindPnt) {
    const VltPnt* p = layer.GetPnt(id);
    if (!p) return false;
    r = _FRECT{p->Pos.x, p->Pos.y, p->Pos.x, p->Pos.y};
  } else if (kind == kVltKindArc) {
    const VltArc* a = layer.GetArc(id);
    if (!a) return false;
    r = a->Bounds;
  } else if (kind == kVltKindPol) {
    const VltPol* p = layer.GetPol(id);
    if (!p) return false;
    r = p->Bounds;
  } else {
    return false;
  }
  if (first) rect = r;
  else rect.Union(r);
  first = false;
  return true;
}

bool SearchAllExtendByItemIn(VltLayer& layer, VltLayer* view, int32_t kind, int32_t id, _FRECT& rect, bool& first) {
  if (!view || view == &layer) return SearchAllExtendByItem(layer, kind, id, rect, first);
  _FRECT own;
  bool none = true;
  if (!SearchAllExtendByItem(layer, kind, id, own, none)) return false;
  _FPOINT a, b, ll;
  const bool converted = layer.NativeToLonLat(_FPOINT(own.minx, own.miny, 0), ll) && view->LonLatToNative(ll, a) &&
                         layer.NativeToLonLat(_FPOINT(own.maxx, own.maxy, 0), ll) && view->LonLatToNative(ll, b);
  const _FRECT r = converted ? _FRECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)} : own;
  if (first) rect = r;
  else rect.Union(r);
  first = false;
  return true;
}
