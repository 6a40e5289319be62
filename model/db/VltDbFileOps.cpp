// File operations of the attribute table: loading and saving by extension, loading linked
// data, duplication through a temporary or memory file, and packing the records when the
// layer compacts its items.
#include <algorithm>

#include "foundation/KwFile.h"
#include "foundation/KwLog.h"
#include "foundation/KwPath.h"
#include "model/base/VltFileError.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbFile.h"
#include "platform/KwLastError.h"
#include "platform/KwString.h"

namespace {

KwString LowerExtension(KwStringView path) {
  KwString extension;
  KwSplitPathW(path, nullptr, nullptr, nullptr, &extension);
  return KwAsciiLower(extension);
}

KwString WithRazExtension(KwStringView path) {
  KwString drive, folder, name;
  KwSplitPathW(path, &drive, &folder, &name, nullptr);
  return drive + folder + name + u".raz";
}

// Imports need the link library; without it the file cannot be taken in.
int NoImporter(int32_t* error, const KwString& path) {
  return VltFail(error, kVltErrOtherKind, u"no importer for this file kind: " + path);
}

}  // namespace

bool VltDb::LoadFile(const KwString& path, int32_t* error, KwProgress* progress) {
  const KwString extension = LowerExtension(path);
  if (extension == u".ndb") {
    SetPathName(WithRazExtension(path));
    return false;
  }
  if (extension == u".csv" || extension == u".txt" || extension == u".dbf") {
    VltDbServices* services = VltDbServicesFind();
    VltDbLinkConnector* links = services ? services->links : nullptr;
    int result = 0;
    if (!links)
      result = NoImporter(error, path);
    else if (extension == u".dbf")
      result = links->ImportDbf(*this, path, error, progress);
    else
      result = links->ImportCsv(*this, path, error, progress);
    SetPathName(WithRazExtension(path));
    return result != 0;
  }
  if (extension == u".ndvex") return ReadXmlFilePath(path, error, progress, nullptr);
  return VltBase::LoadFile(path, error, progress);
}

bool VltDb::SaveFileAs(const KwString& path, int32_t* generation, int32_t flags, int32_t* error, KwProgress* progress) {
  if (LowerExtension(path) == u".ndvex") return SaveXmlFile(path, error, progress, 0);
  return VltBase::SaveFileAs(path, generation, flags, error, progress);
}

bool VltDb::LoadLinked(int32_t ignored, KwProgress* progress) {
  if (OwnerLayer) {
    VltBase& layer = OwnerLayer->GetLayerBase();
    return layer.LoadLinked(ignored, progress);
  }
  if (GetLinkMode() != kLinkNotLoaded) return false;
  if (!VltBase::LoadLinked(ignored, progress)) return false;
  FixupFields(0xFFFF);
  return true;
}

// ---- duplication -------------------------------------------------------------------------

std::unique_ptr<VltDb> VltDb::Dup(VltDb* db, int32_t mode) {
  if (!db) return nullptr;
  if (mode != 0) {
    std::unique_ptr<KwFile> temp = KwCreateTempFile(2);
    if (temp) {
      std::unique_ptr<VltDb> copy = db->DupToFile(mode, temp.get());
      temp->Abort();
      if (copy) return copy;
    }
    KwLogPrint(u"VltDb::Dup(%s) failed & retry.", db->GetName());
  }
  KwMemFile memory;
  std::unique_ptr<VltDb> copy = db->DupToFile(mode, &memory);
  if (!copy) KwLogPrint(u"VltDb::Dup(%s) failed [KwMemFile]", db->GetName());
  return copy;
}

std::unique_ptr<VltDb> VltDb::DupToFile(int32_t mode, CFile* file) {
  if (!file) return nullptr;
  // Linked data that is not loaded stays where it is: the copy takes over the link and
  // loads it when asked, so copying never reads another file as a side effect.
  auto copy = std::make_unique<VltDb>();
  const bool modified = IsModified();
  const uint64_t serial = GetChangeSerial();
  const int32_t records = RecordCount;
  std::vector<int32_t> savedSelection;
  bool selectionReplaced = false;
  if (mode == 3) {
    if (OwnerLayer) {
      GetSelection(savedSelection);
      std::vector<int32_t> live;
      OwnerLayer->ListLiveIdsVec(ItemKind, live);
      Selection = live;
      NormalizeSelection();
      selectionReplaced = true;
      mode = 2;
    } else {
      mode = 1;
    }
  }
  bool ok = false;
  try {
    if (mode == 2) {
      if (WriteSelectedRecords(*file)) {
        file->SeekToBegin();
        ok = copy->ReadBody(*file, nullptr, nullptr);
      }
    } else {
      if (mode == 0) RecordCount = 0;
      const bool written = WriteBody(*file, nullptr, nullptr);
      RecordCount = records;
      if (written) {
        file->SeekToBegin();
        const int32_t flags = mode == 1 ? -1 : ~(kRazRecords | kRazSelection | kRazRowCaches | kRazScratch);
        ok = copy->ReadRaz(*file, nullptr, nullptr, flags) != 0;
        if (ok && mode == 0) {
          for (int32_t row = -15; row <= 0; ++row) copy->CopyRecordFrom(row, row, *this);
        }
      }
    }
  } catch (const CFileException&) {
    RecordCount = records;
    ok = false;
  }
  if (selectionReplaced) Selection = savedSelection;
  SetModified(modified ? 1 : 0);
  RestoreChangeSerial(serial);
  if (!ok) return nullptr;
  copy->SetOwnerId(GetOwnerId());
  if (mode == 0) {
    copy->SetLayerLink(OwnerLayer, ItemKind);
    copy->SetNoFile(IsNoFile() ? 1 : 0);
  }
  if (GetLinkMode() == kLinkNotLoaded) {
    copy->SetLinkMode(kLinkNotLoaded);
    copy->SetPathName(GetPathName());
  }
  copy->SetStatus(GetStatus());
  copy->FixupFields(0xFFFF);
  return copy;
}

int VltDb::WriteSelectedRecords(CFile& file) {
  std::unique_ptr<VltDb> copy = Dup(this, 0);
  if (!copy) return 0;
  copy->ExtLink[0] = copy->ExtLink[1] = copy->ExtLink[3] = 0;
  for (int32_t record : Selection) {
    if (record < 1 || record > RecordCount || !IsRecordAlive(record)) continue;
    if (!copy->AddRecords(1, kNoRecord)) return 0;
    copy->CopyRecordFrom(copy->RecordCount, record, *this);
  }
  return copy->WriteRaz(file, nullptr, nullptr, kRazRecords | kRazScratch | kRazBaseSections);
}

// ---- packing -----------------------------------------------------------------------------

void VltDb::PackRecords(const uint8_t* keep, int32_t n) {
  if (!keep || n < 0) return;
  if (RecordCount < n && !SetRecordCount(n)) return;
  std::vector<uint8_t> marks(size_t(RecordCount) + 1, 0);
  for (int32_t r : Selection)
    if (r >= 1 && r <= RecordCount) marks[size_t(r)] = 1;
  int32_t k = 1;
  for (int32_t i = 1; i <= n; ++i) {
    if (keep[i] != 1) continue;
    if (i > k) marks[size_t(k)] = marks[size_t(i)];
    ++k;
  }
  for (int32_t r = k; r <= RecordCount; ++r) marks[size_t(r)] = 0;

  int32_t end = -1;
  for (auto& fp : Fields) {
    VltDbField& f = *fp;
    const int32_t d = f.GetCellSize();
    if (d <= 0) continue;
    const bool flags = (f.StoreFlags & 1) != 0;
    k = 1;
    for (int32_t j = 1; j <= n; ++j) {
      if (keep[j] != 1) continue;
      if (k < j) {
        std::copy_n(f.GetCellSlot(j), size_t(d), f.GetCellSlot(k));
        if (flags) f.SetRecordFlag(k, f.GetRecordFlag(j));
      }
      ++k;
    }
    for (int32_t r = k; r <= RecordCount; ++r) {
      std::fill_n(f.GetCellSlot(r), size_t(d), uint8_t(0));
      if (flags) f.SetRecordFlag(r, 0);
    }
    end = k;
  }
  if (end >= 1) RecordCount = end - 1;
  Selection.clear();
  for (int32_t r = 1; r <= RecordCount && size_t(r) < marks.size(); ++r)
    if (marks[size_t(r)]) Selection.push_back(r);
  ++SelectionSerial;

  for (VltNamedList& list : *NamedLists) {
    std::vector<int32_t> renumbered(size_t(n) + 1, 0);
    int32_t next = 1;
    for (int32_t i = 1; i <= n; ++i) renumbered[size_t(i)] = keep[i] == 1 ? next++ : 0;
    std::vector<int32_t> kept;
    for (int32_t r : list.Records)
      if (r >= 1 && r <= n && renumbered[size_t(r)] > 0) kept.push_back(renumbered[size_t(r)]);
    list.Records = std::move(kept);
  }
  SetModified(1);
}
