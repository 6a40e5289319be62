// Duplication of a layer: the layer's binary body is written to a scratch file (memory or a
// private temporary file) and read back into a new object, so a copy holds exactly what a
// saved layer holds. The source is changed only while its body is written and is restored
// exactly afterwards; no file of the user's is written on the way.
#include <array>

#include "foundation/KwFile.h"
#include "foundation/KwLog.h"
#include "foundation/KwPath.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerCoverQuad.h"

namespace {

KwString WithTilde(const KwString& path) {
  KwString drive, folder, name, extension;
  KwSplitPathW(path, &drive, &folder, &name, &extension);
  return drive + folder + name + u"~" + extension;
}

constexpr uint32_t kExcluded = kVltFlagExcluded;

// A polygon of the copy lying in a source polygon takes the source's fixed label point, and
// is left out where the source was left out or not marked.
void CarryFromSource(VltPol& pol, const VltPol& source) {
  if (source.Label.z == 2) pol.Label = source.Label;
  if ((source.Flags & kExcluded) || !(source.Flags & kVltFlagMark)) pol.Flags = kExcluded;
}

// Label points for the rebuilt polygons of a copy of marked items, and the label points
// and exclusion the source polygons there carried.
void CarryPolProperties(VltLayer& source, VltLayer& copy) {
  copy.MakePolLabels(false, nullptr, 0x4C000001, nullptr);
  VltLayerCoverQuad cover;
  cover.BuildPols(source);
  for (int32_t p = 1; p <= copy.Pols().Count; ++p) {
    VltPol* pol = copy.GetPol(p);
    if (!pol) continue;
    if (pol->Label.z > 0) {
      const int32_t s = cover.FindPol(pol->Label, 0);
      if (s == 0)
        pol->Flags = kExcluded;
      else
        CarryFromSource(*pol, *source.GetPol(s, true));
    }
    const std::vector<int32_t> children(pol->PCH, pol->PCH + pol->PCHCount);
    for (int32_t c : children) {
      VltPol* child = c >= 1 ? copy.GetPol(c) : nullptr;
      if (!child || (child->Flags & kExcluded)) continue;
      _FPOINT label;
      if (child->Label.z <= 0 && copy.PolLabelPoint(c, label, 0, 0)) child->Label = _FPOINT(label.x, label.y, 1.0);
      if (child->Label.z <= 0) continue;
      if (const int32_t s = cover.FindPol(child->Label, 0)) CarryFromSource(*child, *source.GetPol(s, true));
    }
  }
}

}  // namespace

std::unique_ptr<VltLayer> VltLayer::Dup(int32_t options) {
  LoadLinked(0, nullptr);
  const int32_t mode = options & 3;
  if (mode == 2) {
    std::unique_ptr<VltLayer> copy = DupSelected(options & 0x8000);
    if (copy && (options & 0x100) && copy->HasPols() && copy->GetFlagWord() == 0 && GetFlagWord() == 0)
      CarryPolProperties(*this, *copy);
    return copy;
  }
  if (mode == 0) {
    KwMemFile memory;
    if (auto copy = DupVia(options, &memory)) return copy;
  }
  if (std::unique_ptr<KwFile> temp = KwCreateTempFile(2)) {
    std::unique_ptr<VltLayer> copy = DupVia(options, temp.get());
    temp->Abort();
    if (copy) return copy;
  }
  KwMemFile memory;
  if (auto copy = DupVia(options, &memory)) return copy;
  KwLogPrint(u"VltLayer::Dup(%s) failed [KwMemFile]", GetName());
  return nullptr;
}

std::unique_ptr<VltLayer> VltLayer::DupVia(int32_t options, CFile* file) {
  const int32_t mode = options & 3;
  if (mode == 2) return DupSelected(options & 0x8000);
  if (!file) return nullptr;

  // The source state the write may touch.
  const bool modified = IsModified();
  const uint64_t serial = GetChangeSerial();
  const std::array<int32_t, 6> counts{m_nodes.Count, m_arcs.Count,    m_pols.Count,
                                      m_pnts.Count,  m_nrmPnts.Count, m_meshCells.Count};
  std::array<int32_t, 4> unionCounts{};
  for (int k = 0; k < 4; ++k) unionCounts[size_t(k)] = m_unions[size_t(k)].Count;
  std::array<int32_t, kVltKindCount> records{};
  for (int32_t i = 0; i < kVltKindCount; ++i)
    if (VltDb* db = GetDb(VltIndexToItemType(i))) records[size_t(i)] = db->GetRecordCount();
  const bool dropImage = mode == 0 || (options & 0x2000);
  std::unique_ptr<VltLayerImage> image;
  const LayerBkImage bkImage = m_bkImage;
  if (mode == 0) {
    m_nodes.Count = m_arcs.Count = m_pols.Count = m_pnts.Count = m_nrmPnts.Count = m_meshCells.Count = 0;
    for (auto& u : m_unions) u.Count = 0;
    for (int32_t i = 0; i < kVltKindCount; ++i)
      if (VltDb* db = GetDb(VltIndexToItemType(i))) db->SetRecordCount(0);
  }
  if (dropImage) {
    image = std::move(m_image);
    m_bkImage.Init();
  }

  // The image goes into the scratch body, never into its own file.
  m_noImageSave = true;
  int32_t error = 0;
  const bool written = WriteBody(*file, &error, nullptr);
  m_noImageSave = false;
  std::unique_ptr<VltLayer> copy;
  bool read = false;
  if (written) {
    copy = std::make_unique<VltLayer>();
    file->SeekToBegin();
    if (options & 0x1000) copy->SetPackOnLoad(0);
    read = copy->ReadBody(*file, &error, nullptr);
  }

  if (mode == 0) {
    m_nodes.Count = counts[0];
    m_arcs.Count = counts[1];
    m_pols.Count = counts[2];
    m_pnts.Count = counts[3];
    m_nrmPnts.Count = counts[4];
    m_meshCells.Count = counts[5];
    for (int k = 0; k < 4; ++k) m_unions[size_t(k)].Count = unionCounts[size_t(k)];
    for (int32_t i = 0; i < kVltKindCount; ++i)
      if (VltDb* db = GetDb(VltIndexToItemType(i))) db->SetRecordCount(records[size_t(i)]);
  }
  if (dropImage) {
    m_image = std::move(image);
    m_bkImage = bkImage;
  }
  SetModified(modified ? 1 : 0);
  RestoreChangeSerial(serial);
  if (!written || !read) return nullptr;

  if (!(options & 0x8000)) copy->VltBase::SetName((copy->GetName() + u" (Dup)").c_str());
  copy->LinkWordA = 0;
  KwString path = copy->GetPathName();
  if (!path.empty()) {
    path = WithTilde(path);
    VltLayerServices* services = VltLayerServicesFind();
    VltLayerProjectHooks* hooks = services ? services->projects : nullptr;
    if (GetOwnerId() != 0 && hooks) {
      for (bool taken = true; taken;) {
        taken = false;
        for (const KwString& other : hooks->GetLayerPaths(GetOwnerId()))
          if (!other.empty() && KwAsciiEqualNoCase(other, path)) taken = true;
        if (taken) path = WithTilde(path);
      }
    }
    copy->SetPathName(path);
  }
  copy->SetNoFile(IsNoFile() ? 1 : 0);
  copy->FixupItems(0xffff);
  return copy;
}
