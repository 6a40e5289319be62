#include "model/layer/VltLayer.h"

#include <cstdlib>
#include <cstring>

#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "foundation/KwSystemInfo.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"

namespace {

constexpr char16_t kSection[] = u"SystemEnvMgr";

KwIdRegistry* LayerRegistry() {
  Runtime* runtime = Runtime::Current();
  KwIdRegistries* registries = runtime ? runtime->Find<KwIdRegistries>() : nullptr;
  return registries ? &registries->Of(KwIdFamily::VltLayer) : nullptr;
}

// The word of a kind in its database's title, by storage index 0..3.
const char16_t* DbTitleWord(int32_t index) {
  static constexpr const char16_t* kJapanese[4] = {u"ノード", u"アーク", u"ポリゴン", u"ポイント"};
  static constexpr const char16_t* kEnglish[4] = {u"Node", u"Arc", u"Polygon", u"Point"};
  return KwIsJapanese() ? kJapanese[index] : kEnglish[index];
}

// The layer font from the settings: the message font or the stock GUI font, then the
// size in points at 96 dots per inch and the face.
LOGFONTW LayerFont() {
  LOGFONTW font;
  if (KwGetProfileInt(kSection, u"LayerFontNew", 1) != 0) {
    font.lfHeight = -12;
    font.lfWeight = 400;
    font.lfCharSet = 128;
    font.SetFaceName(u"Yu Gothic UI");
  } else {
    font = VltStockGuiLogFont();
  }
  const int32_t size = KwGetProfileInt(kSection, u"LayerFontSize", -10);
  if (size != 0) {
    font.lfHeight = -(std::abs(size) * 96 / 72);
    font.lfWidth = 0;
  }
  KwString face;
  KwGetProfileString(face, kSection, u"LayerFontFace", u"");
  if (!face.empty()) font.SetFaceName(face);
  return font;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\x3000'; }

}  // namespace

// ---- construction ------------------------------------------------------------------------------

const KwRuntimeClass& VltLayer::ClassVltLayer() {
  static const KwRuntimeClass info{u"VltLayer", kSchema, false, &VltLayer::CreateObject};
  return info;
}

std::unique_ptr<KwObject> VltLayer::CreateObject() { return std::make_unique<VltLayer>(); }

const KwRuntimeClass& VltLayer::GetRuntimeClass() const { return ClassVltLayer(); }

VltLayer::VltLayer() { Build(); }

void VltLayer::Build() {
  if (KwIdRegistry* registry = LayerRegistry()) VltBase::SetId(registry->Register(this));

  for (int32_t index = 0; index < kVltKindCount; ++index) {
    auto db = std::make_unique<VltDb>();
    db->SetName(u"");
    db->SetOwnerId(GetOwnerId());
    db->SetLayerLink(this, VltIndexToItemType(index));
    db->Reserve(2);
    db->ClearModified();
    m_dbs[size_t(index)] = std::move(db);
  }

  VltLayerServices* services = VltLayerServicesFind();
  m_packOnLoad = services ? services->packOnLoad : 1;
  m_arcCurves = std::make_unique<ArcCurveStore>(this);

  const KwString title = KwFormat(u"%s%d", KwIsJapanese() ? u"レイヤー" : u"Layer", int32_t(GetId()));
  SetName(title.c_str());

  const LOGFONTW font = LayerFont();
  for (int32_t index = 0; index < kVltKindCount; ++index) {
    for (int32_t set = 0; set < 2; ++set) {
      LayerDisp& d = m_disp[size_t(index * 2 + set)];
      d.Font = font;
      d.SizeFix = 1;
      d.LDAttrib[6] = 1;
      d.LDShape[0] = (index == kVltIndexNode && set == 1) ? 0 : 1;
      d.LDShape[1] = (set == 0 && (index == kVltIndexNode || index == kVltIndexArc || index == kVltIndexPnt)) ||
                             (set == 1 && index == kVltIndexPnt)
                         ? 1
                         : 0;
      d.LDShape[2] = index == kVltIndexArc ? 1 : 0;
    }
  }

  if (services && services->hasDefaultCoord) {
    const uint8_t type = services->defaultCoord.Type;
    if (type == 1 || type == 2 || type == 3) {
      SetCoordParam(services->defaultCoord);
      Recalc();
    }
  }
  // A new layer is not modified: the title set above does not count as a change.
  VltBase::SetModified(0);
}

VltLayer::~VltLayer() {
  if (KwIdRegistry* registry = LayerRegistry()) registry->Unregister(this);
  FreeItems();
  for (auto& db : m_dbs) db.reset();
  m_image.reset();
  std::free(m_intPool);
  m_intPool = nullptr;
  std::free(m_meshCells.Items);
  m_meshCells.Items = nullptr;
}

// ---- identity ------------------------------------------------------------------------------

VltLayer* VltLayer::FromId(uint32_t id) {
  KwIdRegistry* registry = LayerRegistry();
  return registry ? static_cast<VltLayer*>(registry->Find(id)) : nullptr;
}

bool VltLayer::IsRegistered(const VltLayer* layer) {
  if (!layer) return false;
  KwIdRegistry* registry = LayerRegistry();
  return registry && registry->Find(layer->GetId()) == static_cast<const KwIdObject*>(layer);
}

void VltLayer::SetDefaultCoordParam(const CoordInfoData& data) {
  if (VltLayerServices* services = VltLayerServicesFind()) {
    services->defaultCoord = data;
    services->hasDefaultCoord = true;
  }
}

void VltLayer::SetId(uint32_t id) {
  if (id == GetId()) return;
  KwIdRegistry* registry = LayerRegistry();
  // An id held by another layer is refused by the registry; the layer then keeps its own.
  if (registry && IsRegistered(this) && !registry->ChangeId(this, id)) return;
  VltBase::SetId(id);
}

// ---- owner and title -----------------------------------------------------------------------

VltLayerProjectHooks* VltLayer::Hooks() const {
  VltLayerServices* services = VltLayerServicesFind();
  return services ? services->projects : nullptr;
}

VltBase* VltLayer::OwnerProjectBase() const {
  if (GetOwnerId() == 0) return nullptr;
  VltLayerProjectHooks* hooks = Hooks();
  return hooks ? hooks->GetProjectBase(GetOwnerId()) : nullptr;
}

void VltLayer::SetOwner(const VltBase* owner) {
  VltBase::SetOwner(owner);
  for (auto& db : m_dbs)
    if (db) db->SetOwner(owner);
}

void VltLayer::SetName(const char16_t* title) {
  const KwString oldTitle = GetName();
  VltBase::SetName(title);
  const KwString newTitle = GetName();
  for (int32_t index = 0; index < 4; ++index) {
    VltDb* db = m_dbs[size_t(index)].get();
    if (!db) continue;
    const KwString word = DbTitleWord(index);
    const KwString current = db->GetName();
    if (!current.empty() && current != oldTitle + u"-" + word && m_titleKept[size_t(index)] != 0) continue;
    const bool wasModified = db->IsModified();
    db->SetName((newTitle + u"-" + word).c_str());
    if (!wasModified) db->SetModified(0);
  }
}

// ---- modified state and status -------------------------------------------------------------

bool VltLayer::IsModified() const {
  if (IsReadOnly()) return false;
  if (VltBase::IsModified()) return true;
  for (const auto& db : m_dbs)
    if (db && db->IsModified()) return true;
  return false;
}

void VltLayer::SetModified(int32_t flag) {
  if (IsReadOnly()) return;
  const bool was = VltBase::IsModified();
  VltBase::SetModified(flag);
  if (was != (flag != 0)) NotifyModelEvent(2, int32_t(GetId()), int32_t(GetOwnerId()), 1, 0, 0);
}

void VltLayer::ClearModified() {
  SetModified(0);
  for (auto& db : m_dbs)
    if (db) db->ClearModified();
  if (m_image && m_image->HasDib()) m_image->SetModified(false);
}

void VltLayer::SetStatus(int32_t status) {
  const int32_t old = GetStatus();
  if (status == old) return;
  VltBase::SetStatus(status);
  if (VltBase* project = OwnerProjectBase()) project->SetModified(1);
  if (old == 0 && GetLinkMode() == kLinkNotLoaded) LoadLinked(0, nullptr);
}

int64_t VltLayer::GetModifyTimeDeep(bool deep) const {
  int64_t t = GetModifyTime();
  if (deep)
    for (const auto& db : m_dbs)
      if (db) t = std::max(t, db->GetModifyTime());
  return t;
}

// ---- access checks -------------------------------------------------------------------------

bool VltLayer::OwnerAllows(bool (VltBase::*check)(uint8_t) const, uint8_t level) const {
  if (GetLevelWord() & 0x1) return true;
  const VltBase* project = OwnerProjectBase();
  return !project || (project->*check)(level);
}

bool VltLayer::IsAllowedA(uint8_t level) const {
  return OwnerAllows(&VltBase::IsAllowedA, level) && VltBase::IsAllowedA(level);
}
bool VltLayer::IsAllowedB(uint8_t level) const {
  return OwnerAllows(&VltBase::IsAllowedB, level) && VltBase::IsAllowedB(level);
}
bool VltLayer::CheckLevel0(uint8_t level) const {
  return OwnerAllows(&VltBase::CheckLevel0, level) && VltBase::CheckLevel0(level);
}
bool VltLayer::CheckLevel1(uint8_t level) const {
  return OwnerAllows(&VltBase::CheckLevel1, level) && VltBase::CheckLevel1(level);
}
bool VltLayer::CheckLevel2(uint8_t level) const {
  return OwnerAllows(&VltBase::CheckLevel2, level) && VltBase::CheckLevel2(level);
}
bool VltLayer::CheckLevel3(uint8_t level) const {
  return OwnerAllows(&VltBase::CheckLevel3, level) && VltBase::CheckLevel3(level);
}

void VltLayer::SetAllowedA(uint8_t level, int32_t allow) {
  if (!CheckLevel1(level)) return;
  VltBase::SetAllowedA(level, allow);
  for (auto& db : m_dbs)
    if (db && VltDb::IsRegistered(db.get())) db->SetAllowedA(level, allow);
}

void VltLayer::SetAllowedB(uint8_t level, int32_t allow) {
  if (!CheckLevel2(level)) return;
  VltBase::SetAllowedB(level, allow);
  for (auto& db : m_dbs)
    if (db && VltDb::IsRegistered(db.get())) db->SetAllowedB(level, allow);
}

void VltLayer::SetDenyFlags(uint8_t level, int32_t flags) {
  if (!CheckLevel3(level)) return;
  VltBase::SetDenyFlags(level, flags);
  for (auto& db : m_dbs)
    if (db && VltDb::IsRegistered(db.get())) db->SetDenyFlags(level, flags);
}

// ---- databases, render names and settings --------------------------------------------------

VltDb* VltLayer::GetDb(int32_t kind) const {
  const int32_t index = VltItemTypeToIndex(kind);
  return index < 0 ? nullptr : m_dbs[size_t(index)].get();
}

int VltLayer::SetDb(int32_t kind, VltDb* db, int32_t flags) {
  const int32_t index = VltItemTypeToIndex(kind);
  if (index < 0 || !db) return 0;
  std::unique_ptr<VltDb>& slot = m_dbs[size_t(index)];
  if (slot.get() == db) return 1;
  if (slot && (flags & 0x2)) {
    // Swap the ids through the registry: the old table first takes a free id so the new
    // one can move into its place.
    const uint32_t oldId = slot->GetId();
    const uint32_t newId = db->GetId();
    slot->SetId(0x7FFFFFFF);
    db->SetId(oldId);
    slot->SetId(newId);
  }
  if (slot && !(flags & 0x1)) (void)slot.release();  // the caller owns the old table
  slot.reset(db);
  db->SetOwnerId(GetOwnerId());
  db->SetLayerLink(this, kind);
  return 1;
}

uint8_t VltLayer::IsDbTitleKept(int32_t kind) const {
  const int32_t index = VltItemTypeToIndex(kind);
  return index < 0 ? 0 : m_titleKept[size_t(index)];
}

void VltLayer::SetDbTitleKept(int32_t kind, uint8_t keep) {
  const int32_t index = VltItemTypeToIndex(kind);
  if (index >= 0) m_titleKept[size_t(index)] = keep;
}

const KwString* VltLayer::GetRenderName(int32_t kind) const {
  const int32_t index = VltItemTypeToIndex(kind);
  return index < 0 ? nullptr : &m_renderNames[size_t(index)];
}

void VltLayer::SetRenderName(int32_t kind, const char16_t* text) {
  if (kind == 0) {
    for (int32_t k : {kVltKindNode, kVltKindArc, kVltKindPnt, kVltKindPol, kVltKindMeshCell}) SetRenderName(k, text);
    return;
  }
  const int32_t index = VltItemTypeToIndex(kind);
  if (index < 0) return;
  m_renderNames[size_t(index)] = text ? text : u"";
  SetModified(1);
}

void VltLayer::SetOrder(int32_t order) {
  if (order == m_order) return;
  m_order = order;
  SetModified(1);
}

void VltLayer::SetNoTextAlign(int32_t value) {
  if (value == NoTextAlign) return;
  NoTextAlign = value;
  SetModified(1);
}

void VltLayer::SetTextInScreen(int32_t value) {
  if (value == TextInScreen) return;
  TextInScreen = value;
  SetModified(1);
}

void VltLayer::SetScaleDispControl(const ScaleDispControl& control) {
  if (std::memcmp(&control, &m_scaleDisp, sizeof(ScaleDispControl)) == 0) return;
  m_scaleDisp = control;
  SetModified(1);
}

const ArcCurve* VltLayer::GetArcCurve(int32_t arcId, bool force) const {
  const ArcCurve* curve = m_arcCurves->Find(arcId);
  if (!curve || force) return curve;
  const VltArc* arc = GetArc(arcId);
  if (!arc || curve->Time < arc->TM) return nullptr;
  return curve;
}

// ---- background image ----------------------------------------------------------------------

VltLayerImage* VltLayer::GetImage(int32_t options) {
  CoordInfoData coords;
  GetCoordParam(coords);
  if (m_image && m_image->HasDib()) {
    const bool wasModified = m_image->IsModified();
    m_image->SetCoordParam(coords);
    if (m_bkImage.TransparentFlag) m_image->SetTransparentColor(m_bkImage.TransparentColor);
    m_image->SetModified(wasModified);
    return m_image.get();
  }
  if (!m_image) {
    VltLayerServices* services = VltLayerServicesFind();
    if (!services || !services->imageFactory) return nullptr;
    m_image = services->imageFactory->CreateImage();
    if (!m_image) return nullptr;
  }
  KwString base = GetPathName();
  if (base.empty())
    if (VltBase* project = OwnerProjectBase()) base = project->GetPathName();
  bool loaded = false;
  if (base.empty() || (options & 0x2)) {
    loaded = m_image->LoadFile(m_bkImage.ImagePath);
  } else {
    const KwString full = KwMakeFullPath(m_bkImage.ImagePath, base);
    loaded = m_image->LoadFile(full);
    if (loaded) m_bkImage.ImagePath = full;
  }
  if (!loaded) {
    m_image.reset();
    return nullptr;
  }
  m_image->SetCoordParam(coords);
  m_image->SetModified(false);
  return m_image.get();
}

void VltLayer::SetImage(std::unique_ptr<VltLayerImage> image, const char16_t* path, int32_t mode) {
  m_image = std::move(image);
  m_bkImage.ImagePath = path ? path : u"";
  m_bkImage.ImageMode = mode;
  if (m_image) {
    if (m_image->IsTransparent()) {
      m_bkImage.TransparentFlag = 1;
      m_bkImage.TransparentColor = m_image->GetTransparentColor();
    }
    m_image->SetModified(false);
  }
}

bool VltLayer::HasImage() const {
  if (m_image && m_image->HasDib()) return true;
  const KwString& path = m_bkImage.ImagePath;
  for (char16_t c : path)
    if (!IsBlank(c)) return true;
  return false;
}

// ---- display blocks --------------------------------------------------------------------------

LayerDisp* VltLayer::GetLayerDisp(int32_t kind, int32_t set) {
  const int32_t index = VltItemTypeToIndex(kind);
  if (index < 0) return nullptr;
  return &m_disp[size_t(index * 2 + (set == 0 ? 0 : 1))];
}

int VltLayer::SetLayerDisp(int32_t kind, int32_t set, const LayerDisp& block) {
  LayerDisp* own = GetLayerDisp(kind, set);
  if (!own || !own->Differs(block)) return 0;
  own->Assign(block);
  SetModified(1);
  return 1;
}

// ---- link words -------------------------------------------------------------------------------

bool VltLayer::IsFileLinked() { return LinkWordA != 0 && !GetPathName().empty(); }

bool VltLayer::IsLinked() { return LinkWordB != 0 || IsFileLinked() || LinkWordC != 0; }

// ---- maintenance ------------------------------------------------------------------------------

void VltLayer::FixupItems(int32_t flags) {
  for (auto& db : m_dbs)
    if (db) db->FixupFields(flags);
  for (LayerDisp& d : m_disp) d.Font.lfPitchAndFamily = std::min<uint8_t>(d.Font.lfPitchAndFamily, 2);
  if (flags & 0x20000000) return;
  for (int32_t p = 1; p <= m_pols.Count; ++p) {
    const VltPol* pol = GetPol(p);
    if (!pol) continue;
    for (int32_t i = 0; i < pol->PCHCount; ++i)
      if (VltPol* child = GetPol(pol->PCH[i]); child && pol->PCH[i] > 0) child->PAR = p;
  }
}

void VltLayer::UpdateArc(int32_t arcId, bool withNeighbours) {
  VltArc* arc = GetArc(arcId);
  if (!arc || arcId < 1) return;
  UpdateArcBounds(*arc);
  if (!withNeighbours) return;
  // Label repositioning of arcs belongs to the label operations; a set label point is
  // left for them to move.
  for (int32_t polId : {arc->RA, arc->LA}) {
    VltPol* pol = polId > 0 ? GetPol(polId) : nullptr;
    if (!pol) continue;
    UpdatePolBounds(*pol);
    if (!pol->IsLive()) continue;
    SetArcTime(*pol, 0);
    if (pol->Label.z != 1) continue;
    _FPOINT label;
    if (!PolLabelPoint(polId, label, 0, 0)) continue;
    if (KwIsNear(*this, label, pol->Label)) continue;
    UndoSavePol(polId);
    pol = GetPol(polId);
    pol->Label.x = label.x;
    pol->Label.y = label.y;
    pol->Label.z = 1;
  }
}

int VltLayer::UndoSavePol(int32_t polId) {
  if (!m_undoRecording || GetOwnerId() == 0) return 0;
  VltLayerProjectHooks* hooks = Hooks();
  return hooks ? hooks->UndoRecordItem(GetOwnerId(), GetId(), kVltKindPol, polId) : 0;
}
