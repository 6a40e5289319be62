// The display mode: defaults, identity, modified state, entry lookups, grid sets, copying
// through a memory body, and the draw order with its completion.
#include "model/render/VltDispMode.h"

#include <algorithm>
#include <cstring>

#include "foundation/KwFile.h"
#include "foundation/KwIdRegistry.h"
#include "foundation/KwProfile.h"
#include "foundation/KwSystemInfo.h"
#include "model/base/VltKeptObject.h"
#include "model/layer/VltLayer.h"
#include "platform/Runtime.h"

namespace {

KwIdRegistry* Registry() {
  Runtime* runtime = Runtime::Current();
  KwIdRegistries* registries = runtime ? runtime->Find<KwIdRegistries>() : nullptr;
  return registries ? &registries->Of(KwIdFamily::VltDispMode) : nullptr;
}

constexpr std::array<uint16_t, kDefaultDrawOrderCount> kDefaultCodes = {
    41,   42,   43,   44,  45,   31,   21,   511,  1511, 61,   33,   51,   901,  899,  301, 1301, 22,   512,
    1512, 902,  311,  111, 211,  411,  1311, 1111, 1211, 1411, 2,    1,    1001, 821,  101, 1101, 201,  401,
    1201, 1401, 32,   302, 1302, 903,  313,  113,  213,  413,  1313, 1113, 1213, 1413, 601, 604,  34,   801,
    523,  321,  121,  221, 421,  1523, 1321, 1121, 1221, 1421, 303,  1303, 9001, 9999, 304, 1304, 312,  1312,
    904,  8001, 8201, 702, 701,  703,  704,  1702, 1701, 1703, 1704, 1991, 1992, 603,  602, 8101, 8103, 8102};

// Set 0 of the grid parameters: grid-set byte -> block offset (one byte each).
constexpr std::pair<int, int> kGridBytes[] = {
    {0, DispModeBlockAt::Grid},          {1, DispModeBlockAt::GridCross},     {2, DispModeBlockAt::GridCoord},
    {3, DispModeBlockAt::GridAuto},      {4, DispModeBlockAt::GridType},      {5, DispModeBlockAt::GridTypeUsed},
    {8, DispModeBlockAt::GridExtra},     {9, DispModeBlockAt::GridExtra + 1}, {10, DispModeBlockAt::GridExtra + 2},
    {11, DispModeBlockAt::GridExtra + 3}};
constexpr int kGridSpaceAt = 16, kGridSpaceUsedAt = 40, kPointBytes = 24;

}  // namespace

// ---- draw order ---------------------------------------------------------------------------

const std::array<uint16_t, kDefaultDrawOrderCount>& DefaultDrawOrderCodes() { return kDefaultCodes; }

void SetDefaultDrawOrder(DrawOrderCodes& order) {
  order.assign(kDefaultDrawOrderCount, _VltPaintDrawOrder{});
  for (int i = 0; i < kDefaultDrawOrderCount; ++i) order[size_t(i)].code = kDefaultCodes[size_t(i)];
}

void CompleteDrawOrder(DrawOrderCodes& order) {
  if (order.empty()) {
    SetDefaultDrawOrder(order);
    return;
  }
  if (order.size() >= size_t(kDefaultDrawOrderCount)) return;
  for (int i = 0; i < kDefaultDrawOrderCount; ++i) {
    const uint16_t code = kDefaultCodes[size_t(i)];
    if (std::any_of(order.begin(), order.end(), [&](const _VltPaintDrawOrder& e) { return e.code == code; })) continue;
    _VltPaintDrawOrder entry;
    entry.code = code;
    if (size_t(i) < order.size())
      order.insert(order.begin() + i, entry);
    else
      order.push_back(entry);
  }
}

int32_t DispKindToLayerKind(int s) {
  static constexpr int32_t kKinds[kDispKindCount] = {2, 1, 3, 4, 5};  // node, arc, polygon, point, mesh
  return s >= 0 && s < kDispKindCount ? kKinds[s] : 0;
}

// ---- the display mode ---------------------------------------------------------------------

VltDispMode::VltDispMode() {
  if (KwIdRegistry* registry = Registry()) VltBase::SetId(registry->Register(this));
  m_block.SetDefaults();
  VltBase::SetName(KwIsJapanese() ? u"標準" : u"Standard");
  VltBase::SetModified(0);
}

VltDispMode::~VltDispMode() {
  if (KwIdRegistry* registry = Registry()) registry->Unregister(this);
}

const KwRuntimeClass& VltDispMode::ClassVltDispMode() {
  static const KwRuntimeClass info{u"VltDispMode", kSchema, false, &VltDispMode::CreateObject};
  return info;
}

std::unique_ptr<KwObject> VltDispMode::CreateObject() { return std::make_unique<VltDispMode>(); }

VltDispMode* VltDispMode::FromId(uint32_t id) {
  KwIdRegistry* registry = Registry();
  return registry ? static_cast<VltDispMode*>(registry->Find(id)) : nullptr;
}

const KwRuntimeClass& VltDispMode::GetRuntimeClass() const { return ClassVltDispMode(); }

void VltDispMode::SetModified(int32_t flag) {
  if (IsReadOnly()) return;
  const bool old = IsModified();
  VltBase::SetModified(flag);
  if ((flag != 0) != old)
    NotifyModelEvent(kModelEvent, static_cast<int32_t>(GetId()), static_cast<int32_t>(GetOwnerId()), 1, 0, 0);
}

void VltDispMode::XmlEndObject(VltBaseParser*) { SetModified(0); }

void VltDispMode::CopyFrom(VltDispMode& source) {
  if (&source == this) return;
  const bool wasModified = source.IsModified();
  KwMemFile memory;
  source.WriteBinary(memory, kWriteAll);
  memory.Seek(0, CFile::begin);
  {
    VltNotifyLevelScope quiet(0);
    ReadBinary(memory, nullptr, kWriteAll);
  }
  source.VltBase::SetModified(wasModified ? 1 : 0);
  CopyChangeSerial(source);
}

LayerDispMode* VltDispMode::GetLayerDispMode(int32_t index) {
  if (index < 0 || index >= GetLayerDispModeCount()) return nullptr;
  return &m_entries[size_t(index)];
}

const LayerDispMode* VltDispMode::FindLayerDispMode(const char16_t* name) const {
  if (!name || !*name) return nullptr;
  const KwStringView wanted(name);
  for (const LayerDispMode& e : m_entries)
    if (e.LayerTitle == wanted) return &e;
  if (wanted.front() == u'\\') return nullptr;
  for (const LayerDispMode& e : m_entries)
    if (!e.LayerTitle.empty() && KwStringView(e.LayerTitle).substr(1) == wanted) return &e;
  for (const LayerDispMode& e : m_entries) {
    const size_t slash = e.LayerTitle.rfind(u'\\');
    const KwStringView tail =
        slash == KwString::npos ? KwStringView(e.LayerTitle) : KwStringView(e.LayerTitle).substr(slash + 1);
    if (tail == wanted) return &e;
  }
  return nullptr;
}

int VltDispMode::GetGridParams(int set, GridParams& out) const {
  if (set == 1) {
    std::copy_n(m_block.Bytes.begin() + DispModeBlockAt::GridParams2, GridParams::kSize, out.Bytes.begin());
    return 1;
  }
  out.Bytes.fill(0);
  for (auto [to, from] : kGridBytes) out.Bytes[size_t(to)] = m_block[from];
  std::copy_n(m_block.Bytes.begin() + DispModeBlockAt::GridSpace, kPointBytes, out.Bytes.begin() + kGridSpaceAt);
  std::copy_n(m_block.Bytes.begin() + DispModeBlockAt::GridSpaceUsed, kPointBytes,
              out.Bytes.begin() + kGridSpaceUsedAt);
  return 1;
}

int VltDispMode::SetGridParams(int set, const GridParams& in) {
  if (set == 1) {
    std::copy_n(in.Bytes.begin(), GridParams::kSize, m_block.Bytes.begin() + DispModeBlockAt::GridParams2);
    return 1;
  }
  for (auto [from, to] : kGridBytes) m_block[to] = in.Bytes[size_t(from)];
  std::copy_n(in.Bytes.begin() + kGridSpaceAt, kPointBytes, m_block.Bytes.begin() + DispModeBlockAt::GridSpace);
  std::copy_n(in.Bytes.begin() + kGridSpaceUsedAt, kPointBytes, m_block.Bytes.begin() + DispModeBlockAt::GridSpaceUsed);
  return 1;
}

void VltDispMode::CopyDrawOrder(DrawOrderCodes& out) const {
  out = m_drawOrder;
  CompleteDrawOrder(out);
}

void VltDispModeStartup(Runtime& runtime) {
  if (KwClassRegistry* classes = runtime.Find<KwClassRegistry>()) classes->Register(VltDispMode::ClassVltDispMode());
  VltRegisterHandoff(u"VltDispMode", [] { return std::unique_ptr<VltBase>(new VltDispMode()); });
}

// ---- the painter's reading ------------------------------------------------------------------

std::map<uint32_t, int32_t> BuildLayerVisibilityOverrides(const VltDispMode* mode, const VltDispModeProject* project) {
  std::map<uint32_t, int32_t> overrides;
  if (!mode || !project) return overrides;
  if (KwGetProfileInt(u"SystemEnvMgr", u"NoLayerDispMode", 0) != 0) return overrides;
  // From the last entry to the first; the first record made for a layer stays.
  for (int32_t i = mode->GetLayerDispModeCount() - 1; i >= 0; --i) {
    const LayerDispMode* entry = const_cast<VltDispMode*>(mode)->GetLayerDispMode(i);
    if (entry->LayerTitle.empty()) continue;
    if (VltLayer* layer = project->FindLayer(entry->LayerTitle))
      overrides.emplace(layer->GetId(), entry->LayerStatus == 1 ? 1 : 0);
  }
  return overrides;
}

const LayerDispMode* FindPaintEntry(const VltDispMode* mode, KwStringView layerName, bool wideAreaStep,
                                    KwStringView wideAreaName) {
  if (!mode) return nullptr;
  const KwString name(layerName);
  if (const LayerDispMode* e = mode->FindLayerDispMode(name.c_str())) return e;
  if (!wideAreaStep) return nullptr;
  const KwString wide(wideAreaName);
  if (const LayerDispMode* e = mode->FindLayerDispMode(wide.c_str())) return e;
  return mode->FindLayerDispMode(u"_WVEC_");
}
