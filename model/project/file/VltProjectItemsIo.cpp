// The sections of the project's item families that live in folder trees of their own:
// height meshes, TIN surfaces, wide-area point clouds, pictures and print settings. Their
// classes belong to later subsystems: an item is made through the hand-off registry (the
// real class when it is linked in) and otherwise keeps its stored body unchanged. Their
// folder-tree sections are kept as bytes and the items stand in their root folders in
// flat order, which is the order the kept trees deal them out in.
#include "model/base/VltFileError.h"
#include "model/project/file/VltProjectFileIo.h"
#include "platform/KwBinary.h"

namespace {


// Reads an item body that ends at `end` (a kept body takes exactly those bytes).
bool ReadItemBody(VltBase& item, CFile& f, int64_t end) {
  const int64_t size = end - int64_t(f.GetPosition());
  if (size < 0 || uint64_t(size) > VltBytesLeft(f)) return false;
  if (auto* kept = dynamic_cast<VltKeptObject*>(&item)) {
    // An object this build never had writes no bytes: nothing to read back either.
    if (size == 0) return true;
    kept->ExpectBodySize(size);
  }
  int32_t code = 0;
  try {
    return item.ReadBody(f, &code, nullptr);
  } catch (const CFileException&) {
    return false;
  }
}

void PutScale(CFile& f, const ScaleDispControl& scale) {
  KwBinaryWriter out;
  scale.Write(out);
  VltWriteBuffer(f, out);
}

// The single-object block with its scale control, then the path or the body.
template <class Item>
std::unique_ptr<Item> ReadScaledItem(VltMgr& p, CFile& f, int64_t end, ScaleDispControl* scaleOut,
                                     std::vector<VltFileStatus>& states, int32_t kind) {
  uint8_t block[kVltObjectBlockSize + ScaleDispControl::kSize];
  if (!VltReadExact(f, block, sizeof block) || vlt_le::Get32(block) != uint32_t(kVltObjectBlockSize)) return nullptr;
  const int32_t pathLength = int32_t(vlt_le::Get32(block + 4));
  ScaleDispControl scale;
  KwBinaryReader in{std::span<const uint8_t>(block + kVltObjectBlockSize, ScaleDispControl::kSize)};
  scale.Read(in);
  if (scaleOut) *scaleOut = scale;
  std::unique_ptr<Item> item = VltMakeProjectItem<Item>();
  if (pathLength >= 1) {
    // Linked: the path is kept; the file is the owning subsystem's to read when needed.
    KwString stored;
    ReadString(f, stored, 0);
    item->SetPathName(stored);
  } else if (!ReadItemBody(*item, f, end)) {
    states.push_back({kind, 0, kVltErrBroken, 0, 0, {}, {}});
    return nullptr;
  } else {
    item->SetNoFile(1);
  }
  item->SetScaleDispControl(scale);
  item->SetOwner(&p);
  item->SetModified(0);
  return item;
}

template <class Item>
void WriteScaledItem(VltMgr& p, CFile& f, Item& item, const ScaleDispControl& scale) {
  const KwString path = VltProjectFileIo::MakeRelative(p, VltProjectFileIo::UnaliasPath(p, item.GetPathName()));
  uint8_t block[kVltObjectBlockSize] = {};
  vlt_le::Put32(block, kVltObjectBlockSize);
  vlt_le::Put32(block + 4, uint32_t(path.size()));
  f.Write(block, sizeof block);
  PutScale(f, scale);
  if (!path.empty())
    VltWritePath(f, path);
  else
    item.WriteBody(f, nullptr, nullptr);
}

int64_t EndOf(const _FILEPTR& e) { return e.offset + e.size; }

}  // namespace

// ---- reading -----------------------------------------------------------------------------

void VltProjectFileIo::ReadItemSections(VltMgr& p, CFile& f, int64_t start, const VltProjectHeader& h, uint32_t mask) {
  VltProjectFileParts& parts = VltFileParts(p);
  auto itemsOf = [&](int entry, std::vector<_FILEPTR>& items) {
    const _FILEPTR& e = h.dir[size_t(entry)];
    items.clear();
    if (e.count <= 0 || !SeekTo(f, start, e.offset)) return false;
    return ReadItemTable(p, f, entry, e.count, e.size, items);
  };
  std::vector<_FILEPTR> items;
  if (mask & (1u << 11)) {
    const _FILEPTR& first = h.dir[15];
    if (first.count > 0 && SeekTo(f, start, first.offset))
      if (auto mesh = ReadScaledItem<VltHMeshItem>(p, f, start + EndOf(first), nullptr, p.m_fileStates, 1015))
        p.ReplaceHMeshMgr(mesh.release());
    for (int entry : {50, 52}) {
      if (!itemsOf(entry, items)) continue;
      for (const _FILEPTR& item : items) {
        if (!SeekTo(f, start, item.offset)) continue;
        if (entry == 50) {
          if (auto mesh = ReadScaledItem<VltHMeshItem>(p, f, start + EndOf(item), nullptr, p.m_fileStates, 1050))
            p.AddHMeshMgr(mesh.release());
        } else if (auto tin = ReadScaledItem<VltTinItem>(p, f, start + EndOf(item), nullptr, p.m_fileStates, 1052)) {
          p.AddTin(tin.release());
        }
      }
    }
    if (itemsOf(55, items)) {
      for (const _FILEPTR& item : items) {
        // A cloud without a path has no block at all: nothing to keep.
        if (item.size <= 0 || !SeekTo(f, start, item.offset)) continue;
        if (auto cloud = ReadScaledItem<VltWClpItem>(p, f, start + EndOf(item), &p.m_clpScale, p.m_fileStates, 1055))
          p.AddWClp(cloud.release());
      }
    }
  }
  if (mask & (1u << 13)) {
    const _FILEPTR& first = h.dir[17];
    if (first.count > 0 && SeekTo(f, start, first.offset))
      if (auto tin = ReadScaledItem<VltTinItem>(p, f, start + EndOf(first), &p.m_tinScale, p.m_fileStates, 1017)) {
        // Keep the surface at the head of its list, before any further surfaces.
        p.ReplaceTin(tin.release());
      }
  }
  if ((mask & (1u << 12)) && itemsOf(16, items)) {
    std::vector<int32_t>& kinds = parts.sections[16].kinds;
    kinds.clear();
    for (const _FILEPTR& item : items) {
      if (!SeekTo(f, start, item.offset)) continue;
      auto picture = VltMakeProjectItem<VltPictureItem>();
      if (!ReadItemBody(*picture, f, start + EndOf(item))) {
        p.m_fileStates.push_back({1016, 0, kVltErrBroken, 0, 0, {}, {}});
        continue;
      }
      picture->SetOwner(&p);
      picture->SetModified(0);
      kinds.push_back(item.count);
      p.AddPicture(picture.release());
    }
  }
  if ((mask & (1u << 17)) && itemsOf(22, items)) {
    for (size_t i = 0; i < items.size(); ++i) {
      if (!SeekTo(f, start, items[i].offset)) continue;
      auto info = VltMakeProjectItem<VltPrintInfoItem>();
      if (!ReadItemBody(*info, f, start + EndOf(items[i]))) {
        p.m_fileStates.push_back({1022, 0, kVltErrBroken, 0, 0, {}, {}});
        continue;
      }
      if (i == 0) {
        p.SetPrintInfo(info.get());
        continue;
      }
      info->SetOwner(&p);
      info->SetModified(0);
      VltPrintInfoItem* raw = info.release();
      if (!p.m_printSets->AddItem(raw)) delete raw;
    }
    p.m_printInfo->SetModified(0);
  }
  p.m_hmeshes->ClearModifiedTree();
  p.m_tins->ClearModifiedTree();
  p.m_wclps->ClearModifiedTree();
  p.m_pictures->ClearModifiedTree();
  p.m_printSets->ClearModifiedTree();
}

// ---- writing -----------------------------------------------------------------------------

void VltProjectFileIo::WriteItemSection(VltMgr& p, CFile& f, int64_t start, int entry, _FILEPTR& e) {
  VltProjectFileParts* parts = VltFindFileParts(p);
  auto writeList = [&](auto& objects, auto&& writeOne, int32_t kind) {
    e.count = int32_t(objects.size());
    Begin(f, start, e);
    VltItemTableWriter table(f, start, objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
      table.BeginItem(i, kind);
      writeOne(*objects[i], i);
      table.EndItem(i);
    }
    table.Finish();
    End(f, start, e);
  };
  switch (entry) {
    case 15:
      if (VltHMeshItem* mesh = p.GetHMeshMgr()) {
        e.count = 1;
        Begin(f, start, e);
        WriteScaledItem(p, f, *mesh, mesh->GetScaleDispControl());
        End(f, start, e);
      }
      break;
    case 17:
      if (VltTinItem* tin = p.GetTin()) {
        e.count = 1;
        Begin(f, start, e);
        WriteScaledItem(p, f, *tin, tin->GetScaleDispControl());
        End(f, start, e);
      }
      break;
    case 50:
    case 52: {
      std::vector<VltProjectItem*> all;
      if (entry == 50) {
        std::vector<VltHMeshItem*> meshes;
        p.m_hmeshes->CollectItems(meshes);
        all.assign(meshes.begin(), meshes.end());
      } else {
        std::vector<VltTinItem*> tins;
        p.m_tins->CollectItems(tins);
        all.assign(tins.begin(), tins.end());
      }
      // Always written: the objects after the first one (-1 when there is none at all).
      std::vector<VltProjectItem*> rest(all.begin() + (all.empty() ? 0 : 1), all.end());
      if (rest.empty()) {
        e.count = int32_t(all.size()) - 1;
        Begin(f, start, e);
        End(f, start, e);
        break;
      }
      writeList(
          rest, [&](VltProjectItem& item, size_t) { WriteScaledItem(p, f, item, item.GetScaleDispControl()); }, 1);
      break;
    }
    case 55: {
      std::vector<VltWClpItem*> clouds;
      p.m_wclps->CollectItems(clouds);
      if (clouds.empty()) break;
      e.count = int32_t(clouds.size());
      Begin(f, start, e);
      VltItemTableWriter table(f, start, clouds.size());
      for (size_t i = 0; i < clouds.size(); ++i) {
        table.BeginItem(i, 1);
        if (!clouds[i]->GetPathName().empty()) WriteScaledItem(p, f, *clouds[i], clouds[i]->GetScaleDispControl());
        table.EndItem(i);
      }
      table.Finish();
      End(f, start, e);
      break;
    }
    case 16: {
      std::vector<VltPictureItem*> pictures;
      p.m_pictures->CollectItems(pictures);
      const std::vector<int32_t>* kinds = nullptr;
      if (parts)
        if (auto it = parts->sections.find(16); it != parts->sections.end()) kinds = &it->second.kinds;
      const bool fits = kinds && kinds->size() == pictures.size();
      e.count = int32_t(pictures.size());
      Begin(f, start, e);
      VltItemTableWriter table(f, start, pictures.size());
      for (size_t i = 0; i < pictures.size(); ++i) {
        table.BeginItem(i, fits ? (*kinds)[i] : 2);
        pictures[i]->WriteBody(f, nullptr, nullptr);
        table.EndItem(i);
      }
      table.Finish();
      End(f, start, e);
      break;
    }
    case 22: {
      std::vector<VltPrintInfoItem*> sets{p.m_printInfo.get()};
      p.m_printSets->CollectItems(sets);
      writeList(
          sets, [&](VltPrintInfoItem& info, size_t) { info.WriteBody(f, nullptr, nullptr); }, 1);
      p.m_printInfo->SetModified(0);
      break;
    }
    default:
      break;
  }
}
