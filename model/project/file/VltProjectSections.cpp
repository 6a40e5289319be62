// The project reader's other sections: rendering parameters, display modes, the system
// palette, the area-map project, background projects, shadow databases, and the sections
// of later subsystems that the project keeps for the writer.
#include <deque>

#include "foundation/KwCompress.h"
#include "foundation/KwFile.h"
#include "foundation/KwInputLimits.h"
#include "foundation/KwPath.h"
#include "model/base/VltFileError.h"
#include "model/project/file/VltProjectFileIo.h"
#include "model/project/file/VltProjectFolderIo.h"
#include "net/NetConnectParams.h"

namespace {

// The state record a kept object gets when it could not be read in full.
constexpr int32_t kKeptStateBase = 1000;

// Reads `size` bytes at start + offset, bounded by the file.
bool ReadBytesAt(CFile& f, int64_t start, int64_t offset, int64_t size, std::vector<uint8_t>& out) {
  out.clear();
  if (size < 0 || !VltProjectFileIo::SeekTo(f, start, offset) || uint64_t(size) > VltBytesLeft(f) ||
      uint64_t(size) > 0xFFFFFFFFu)
    return false;
  out.resize(size_t(size));
  return out.empty() || VltReadExact(f, out.data(), out.size());
}

// One kept object: the linked-in class reads its body from the bytes; without one, or
// when that class cannot read them, the bytes are kept as they are (the failure
// reported, never taken for a read object).
std::unique_ptr<VltBase> KeptObject(VltMgr& p, int entry, const char16_t* className, std::vector<uint8_t> bytes,
                                    std::vector<VltFileStatus>& states) {
  const KwString name = className ? KwString(className) : KwString();
  std::unique_ptr<VltBase> object = name.empty() ? nullptr : VltCreateHandoff(name);
  CMemFile body(bytes.data(), bytes.size(), 0);
  if (object) {
    if (auto* kept = dynamic_cast<VltKeptObject*>(object.get())) kept->ExpectBodySize(int64_t(bytes.size()));
    int32_t code = 0;
    bool ok = false;
    try {
      ok = object->ReadBody(body, &code, nullptr);
    } catch (const CFileException&) {
      ok = false;
    }
    if (ok) {
      object->SetOwner(&p);
      object->SetModified(0);
      return object;
    }
    states.push_back({kKeptStateBase + entry, 0, code ? code : kVltErrBroken, 0, 0, name, {}});
  }
  auto kept = std::make_unique<VltKeptObject>(name);
  kept->ExpectBodySize(int64_t(bytes.size()));
  body.SeekToBegin();
  kept->ReadBody(body, nullptr, nullptr);
  return kept;
}

}  // namespace

void VltProjectFileIo::ReadKept(VltMgr& p, CFile& f, int64_t start, int entryNumber, const _FILEPTR& e) {
  const VltKeptSectionInfo* info = VltFindKeptSection(entryNumber);
  if (!info) return;
  // Sections 50 and 52 mark "none" with a count of -1 and a valid offset: kept as such.
  if (e.count <= 0 && e.offset <= 0) return;
  VltProjectFileParts& parts = VltFileParts(p);
  VltKeptSection kept;
  kept.count = e.count;
  std::vector<std::unique_ptr<VltBase>> objects;
  if (e.count > 0) {
    if (info->form == VltKeptForm::kItems) {
      std::vector<_FILEPTR> items;
      if (!SeekTo(f, start, e.offset)) {
        p.m_fileStates.push_back({kKeptStateBase + entryNumber, 0, kVltErrBroken, 0, 0, {}, {}});
        return;
      }
      if (!ReadItemTable(p, f, entryNumber, e.count, e.size, items)) return;
      for (const _FILEPTR& item : items) {
        if (item.count == 0 && item.size == 0 && item.offset == 0) {
          kept.kinds.push_back(0);
          objects.emplace_back();
          continue;
        }
        std::vector<uint8_t> bytes;
        if (!ReadBytesAt(f, start, item.offset, item.size, bytes)) {
          p.m_fileStates.push_back({kKeptStateBase + entryNumber, 0, kVltErrBroken, 0, 0, {}, {}});
          continue;
        }
        kept.kinds.push_back(item.count);
        objects.push_back(KeptObject(p, entryNumber, info->className, std::move(bytes), p.m_fileStates));
      }
    } else {
      std::vector<uint8_t> bytes;
      if (!ReadBytesAt(f, start, e.offset, e.size, bytes)) {
        p.m_fileStates.push_back({kKeptStateBase + entryNumber, 0, kVltErrBroken, 0, 0, {}, {}});
        return;
      }
      if (info->form == VltKeptForm::kBody)
        objects.push_back(KeptObject(p, entryNumber, info->className, std::move(bytes), p.m_fileStates));
      else
        kept.bytes = std::move(bytes);
    }
  }
  // Objects the project has a place for go there (lists are appended to); the rest stay
  // with the file's parts.
  if (info->slot && !objects.empty()) {
    *info->slot(p) = std::move(objects.front());
  } else if (info->list) {
    for (auto& object : objects)
      if (object) info->list(p)->push_back(std::move(object));
  } else {
    kept.objects = std::move(objects);
  }
  parts.sections[entryNumber] = std::move(kept);
}

// ---- quick shapes and free drawing -------------------------------------------------------

void VltProjectFileIo::ReadShapeSection(VltMgr& p, CFile& f, int64_t start, int entry, const _FILEPTR& e) {
  uint8_t block[kVltObjectBlockSize];
  if (!SeekTo(f, start, e.offset) || !VltReadExact(f, block, sizeof block) ||
      vlt_le::Get32(block) != uint32_t(kVltObjectBlockSize))
    return;
  const int32_t pathLength = int32_t(vlt_le::Get32(block + 4));
  const int32_t embedded = int32_t(vlt_le::Get32(block + 8));
  const char16_t* className = entry == 28 ? u"VltQShape" : u"VltEShape";
  std::unique_ptr<VltBase> shapes;
  if (pathLength > 0) {
    // Linked: the linked-in class reads its own file. Without one, or when the file cannot
    // be read, the set is kept by its path, so neither a save nor a change of an empty set
    // ever touches the file it names.
    KwString stored;
    ReadString(f, stored, 0);
    shapes = VltCreateHandoff(className);
    if (!dynamic_cast<VltKeptObject*>(shapes.get())) {
      const KwString resolved = Resolve(p, stored);
      int32_t code = 0;
      if (!VltMayReadLinked(p.GetCurrentFilePath(), resolved, &code) || !shapes->LoadFile(resolved, &code, nullptr)) {
        p.m_fileStates.push_back({kKeptStateBase + entry, 0, code ? code : kVltErrCannotOpen, 0, 0, stored, resolved});
        shapes = std::make_unique<VltKeptObject>(className);
      }
    }
    if (dynamic_cast<VltKeptObject*>(shapes.get())) shapes->SetPathName(stored);
  } else if (embedded > 0) {
    std::vector<uint8_t> bytes;
    if (!ReadBytesAt(f, start, e.offset + kVltObjectBlockSize, embedded, bytes)) {
      p.m_fileStates.push_back({kKeptStateBase + entry, 0, kVltErrBroken, 0, 0, KwString(className), {}});
      return;
    }
    if (entry == 28) {
      // The body is followed by two zero bytes.
      if (bytes.size() >= 2 && bytes[bytes.size() - 1] == 0 && bytes[bytes.size() - 2] == 0)
        bytes.resize(bytes.size() - 2);
    } else {
      // One zlib stream: its plain size is counted first and bounded before anything is
      // allocated for it.
      int code = 0;
      const uint64_t plain = KwInflateMem(bytes.data(), bytes.size(), nullptr, 0, nullptr, &code);
      if (code != 0 || plain == 0 || plain > KwGetSizeLimit(kKwLimitUnzipToMemoryKey, kKwLimitUnzipToMemoryDefault)) {
        p.m_fileStates.push_back({kKeptStateBase + entry, 0, kVltErrBroken, 0, 0, KwString(className), {}});
        return;
      }
      std::vector<uint8_t> body(static_cast<size_t>(plain));
      KwInflateMem(bytes.data(), bytes.size(), body.data(), body.size(), nullptr, &code);
      bytes = std::move(body);
    }
    shapes = KeptObject(p, entry, className, std::move(bytes), p.m_fileStates);
  }
  if (!shapes) return;
  shapes->SetOwner(&p);
  shapes->SetModified(0);
  (entry == 28 ? p.Held().quickShapes : p.Held().freeDrawing) = std::move(shapes);
}

// ---- rendering parameters, display modes, palette ---------------------------------------

void VltProjectFileIo::ReadRenderParams(VltMgr& p, CFile& f, int64_t start, const VltProjectHeader& h) {
  const _FILEPTR& e = h.dir[kVltEntryRenderParams];
  std::deque<RenderParams*> pending;
  std::vector<_FILEPTR> items;
  if (e.count > 0 && SeekTo(f, start, e.offset) && ReadItemTable(p, f, kVltEntryRenderParams, e.count, e.size, items)) {
    const KwString base = p.GetCurrentFilePath();
    for (const _FILEPTR& item : items) {
      VltFileStatus record;
      record.kind = 10;
      auto set = std::make_unique<RenderParams>();
      if (!SeekTo(f, start, item.offset)) {
        pending.push_back(nullptr);
        continue;
      }
      int32_t code = 0;
      if (item.count == 1) {
        if (!set->ReadBody(f, &code, nullptr)) {
          if (code != kVltErrCancelledRead)
            p.m_fileStates.push_back({10, 0, code ? code : kVltErrBroken, 0, 0, {}, {}});
          set.reset();
        }
      } else if (item.count == 2) {
        KwString stored;
        ReadString(f, stored, 0);
        const KwString resolved = Resolve(p, stored);
        record.storedPath = stored;
        record.resolvedPath = resolved;
        if (VltMayReadLinked(base, resolved, &code) && set->LoadFile(resolved, &code, nullptr)) {
          if (!p.m_relativePaths) set->MakePathAbsolute(base);
          if (stored != resolved) {
            record.found = 1;
            record.lockResult = set->Lock(1) ? 1 : 0;
            set->Lock(0);
            p.m_fileStates.push_back(record);
          }
        } else {
          // The set stays linked by its path, so a save keeps the link.
          record.error = code ? code : kVltErrCannotOpen;
          p.m_fileStates.push_back(record);
          set = std::make_unique<RenderParams>();
          set->SetPathName(p.m_relativePaths ? resolved : stored);
          set->SetLinkUnread(true);
        }
      } else {
        set.reset();
      }
      if (set) {
        set->SetOwner(&p);
        set->SetModified(0);
      }
      pending.push_back(set.release());
    }
  }
  const _FILEPTR& tree = h.dir[kVltEntryRenderParamFolders];
  if (e.count > 0 || tree.count > 0) VltPlacePending(f, start, tree, *p.m_renderParams, pending);
  const KwString name = p.GetName();
  p.m_renderParams->SetTitle(name.c_str());
  p.m_renderParams->SetModifiedTree(0, true, kVltFolderWholeTree);
}

void VltProjectFileIo::ReadDispModes(VltMgr& p, CFile& f, int64_t start, const VltProjectHeader& h) {
  const _FILEPTR& e = h.dir[kVltEntryDispModes];
  std::vector<_FILEPTR> items;
  if (e.count > 0 && SeekTo(f, start, e.offset) && ReadItemTable(p, f, kVltEntryDispModes, e.count, e.size, items)) {
    const KwString base = p.GetCurrentFilePath();
    for (size_t i = 0; i < items.size(); ++i) {
      if (!SeekTo(f, start, items[i].offset)) continue;
      auto mode = std::make_unique<VltDispMode>();
      int32_t code = 0;
      if (i >= 1 && items[i].count == 2) {
        KwString stored;
        ReadString(f, stored, 0);
        const KwString resolved = Resolve(p, stored);
        if (!VltMayReadLinked(base, resolved, &code) || !mode->LoadFile(resolved, &code, nullptr)) {
          p.m_fileStates.push_back({13, 0, code ? code : kVltErrCannotOpen, 0, 0, stored, resolved});
          mode = std::make_unique<VltDispMode>();
          mode->SetPathName(p.m_relativePaths ? resolved : stored);
          mode->SetLinkUnread(true);
        }
      } else if (!mode->ReadBody(f, &code, nullptr)) {
        p.m_fileStates.push_back({13, 0, code ? code : kVltErrBroken, 0, 0, {}, {}});
        continue;
      }
      if (i == 0) {
        p.m_dispMode->CopyFrom(*mode);
        continue;
      }
      mode->SetOwner(&p);
      mode->SetModified(0);
      VltDispMode* raw = mode.release();
      if (!p.m_dispModes->AddItem(raw)) delete raw;
    }
  }
  p.m_dispModes->SetModifiedTree(0, true, kVltFolderWholeTree);
  p.m_dispMode->SetModified(0);
}

void VltProjectFileIo::ReadPalette(VltMgr& p, CFile& f, int64_t start, const _FILEPTR& e) {
  if (!SeekTo(f, start, e.offset)) return;
  auto set = std::make_unique<RenderParams>();
  int32_t code = 0;
  if (!set->ReadBody(f, &code, nullptr)) return;
  if (set->GetArcPenCount() < 1 || set->GetPolBrushCount() < 1 || set->GetPntPatCount() < 1) return;
  set->SetOwner(&p);
  set->SetModified(0);
  p.m_palette = std::move(set);
}

// ---- area map ----------------------------------------------------------------------------

void VltProjectFileIo::ReadAreaMap(VltMgr& p, CFile& f, int64_t start, const _FILEPTR& e, KwProgress* child) {
  int32_t& depth = VltProjectDepth().areaMapRead;
  // Embedded area maps count toward the depth as linked ones do, so no file can nest
  // projects without end.
  if (depth >= kVltAreaMapMaxDepth) return;
  if (!SeekTo(f, start, e.offset)) return;
  int32_t block[2] = {};
  uint8_t bytes[kVltObjectBlockSize];
  if (!VltReadExact(f, bytes, sizeof bytes)) return;
  block[0] = int32_t(vlt_le::Get32(bytes));
  block[1] = int32_t(vlt_le::Get32(bytes + 4));
  if (block[0] != kVltObjectBlockSize) return;
  VltDepthScope nested(depth);
  auto project = std::make_unique<VltMgr>(1);
  if (block[1] < 1) {
    int32_t code = 0;
    // Links inside an embedded project resolve beside the file the user opened.
    project->SetCurrentFilePath(p.GetCurrentFilePath());
    if (project->ReadBody(f, &code, child)) {
      project->GetDbFolder()->SetOwnsItemsAll(1);
      p.SetAreaMap(project.release());
    } else {
      p.m_fileStates.push_back({1, 0, code ? code : kVltErrBroken, 0, 0, {}, {}});
    }
    return;
  }
  KwString stored;
  ReadString(f, stored, 0);
  const KwString resolved = Resolve(p, stored);
  VltFileStatus record{1, 0, 0, 0, 0, stored, resolved};
  int32_t code = 0;
  if (VltMayReadLinked(p.GetCurrentFilePath(), resolved, &code) && project->LoadFile(resolved, &code, child)) {
    project->GetDbFolder()->SetOwnsItemsAll(1);
    record.found = 1;
    record.lockResult = 1;
  } else {
    // The area map stays linked by its path, unread, so saving keeps the link.
    record.error = code ? code : kVltErrCannotOpen;
    project = std::make_unique<VltMgr>(1);
  }
  project->SetPathName(stored);
  p.SetAreaMap(project.release());
  p.m_fileStates.push_back(record);
}

void VltProjectFileIo::ReadPaletteWindows(VltMgr& p, CFile& f, int64_t start, const _FILEPTR& e) {
  std::vector<_FILEPTR> items;
  if (!SeekTo(f, start, e.offset) || !VltReadItemTable(f, e.count, e.size, items)) return;
  for (const _FILEPTR& item : items) {
    if (!SeekTo(f, start, item.offset)) continue;
    auto set = std::make_unique<RenderParams>();
    int32_t code = 0;
    if (set->ReadBody(f, &code, nullptr)) {
      set->SetOwner(&p);
      set->SetModified(0);
      p.m_paletteWindows.push_back(std::move(set));
    }
  }
}

// ---- background projects -----------------------------------------------------------------

void VltProjectFileIo::ReadBkProjects(VltMgr& p, CFile& f, int64_t start, const VltProjectHeader& h) {
  const _FILEPTR& e = h.dir[kVltEntryBkProjects];
  const _FILEPTR& tree = h.dir[kVltEntryBkFolders];
  if (e.count <= 0 && tree.count <= 0) return;
  VltDepthScope section(VltProjectDepth().bkSection);
  std::deque<VltMgr*> pending;
  std::vector<_FILEPTR> items;
  if (e.count > 0 && SeekTo(f, start, e.offset) && VltReadItemTable(f, e.count, e.size, items)) {
    VltFileStatus record;
    for (const _FILEPTR& item : items) {
      if (!SeekTo(f, start, item.offset)) continue;
      if (VltMgr* project = p.ReadBkProjectEntry(f, record)) {
        project->SetOwner(&p);
        pending.push_back(project);
      }
    }
  }
  VltPlacePending(f, start, tree, *p.m_backgrounds, pending);
  const KwString name = p.GetName();
  p.m_backgrounds->SetTitle(name.c_str());
  p.m_backgrounds->SetModifiedTree(0, false, kVltFolderWholeTree);
}

VltMgr* VltMgr::ReadBkProjectEntry(CFile& file, VltFileStatus& record) {
  record.kind = 1;
  int32_t& depth = VltProjectDepth().bkRecord;
  if (depth >= kVltBkRecordMaxDepth) return nullptr;
  const int64_t r0 = int64_t(file.GetPosition());
  uint8_t bytes[kVltBkRecordSize];
  if (!VltReadExact(file, bytes, sizeof bytes) || vlt_le::Get32(bytes) != uint32_t(kVltBkRecordSize)) return nullptr;
  std::array<_FILEPTR_S, 5> entries;
  {
    KwBinaryReader in(std::span<const uint8_t>(bytes + 96, 5 * _FILEPTR_S::kSize));
    for (_FILEPTR_S& e : entries) e.Read(in);
  }
  std::unique_ptr<VltMgr> b;
  {
    VltDepthScope nested(depth);
    if (entries[0].count >= 1) {
      // A project on a server: opening never fetches it. It stays in the list, empty and
      // read-only, with its connection parameters, so saving keeps it.
      b = std::make_unique<VltMgr>(1);
      ReadSectionObjectV6Key7(file, entries[0], b->GetNetParams(true), r0, 0);
      b->SetReadOnly(1);
      record.found = 0;
      record.error = kVltErrCannotOpen;
    } else if (entries[1].count > 0) {
      KwString stored;
      ReadSectionStringV6Key7(file, entries[1], stored, r0, 0);
      const KwString resolved = KwMakeFullPath(stored, GetCurrentFilePath());
      record.storedPath = stored;
      record.resolvedPath = resolved;
      b = std::make_unique<VltMgr>(1);
      b->SetOwner(this);
      int32_t code = 0;
      const bool ok = VltMayReadLinked(GetCurrentFilePath(), resolved, &code) && b->LoadFile(resolved, &code, nullptr);
      record.found = ok ? 1 : 0;
      record.lockResult = ok ? 1 : 0;
      record.error = ok ? 0 : (code ? code : kVltErrCannotOpen);
      b->SetPathName(resolved);
      if (!ok) b->SetReadOnly(1);
    } else if (entries[4].count > 0) {
      if (!VltProjectFileIo::SeekTo(file, r0, entries[4].offset)) return nullptr;
      b = std::make_unique<VltMgr>(1);
      b->SetOwner(this);
      int32_t code = 0;
      // A background project never reads background projects of its own.
      b->SetCurrentFilePath(GetCurrentFilePath());
      // A project read in full but holding no layer is still the background project that was
      // saved; one whose read broke off is reported and left out, never kept half read.
      if (!b->_Read(file, &code, nullptr, kVltMaskNested) && code != kVltErrNoLayers) {
        m_fileStates.push_back({1, 0, code ? code : kVltErrBroken, 0, 0, {}, {}});
        return nullptr;
      }
    }
  }
  if (!b) return nullptr;
  uint8_t scale[ScaleDispControl::kSize];
  if (entries[2].count > 0 && VltProjectFileIo::SeekTo(file, r0, entries[2].offset) &&
      VltReadExact(file, scale, sizeof scale)) {
    KwBinaryReader in{std::span<const uint8_t>(scale, sizeof scale)};
    b->m_scale.Read(in);
  }
  if (entries[3].count > 0 && VltProjectFileIo::SeekTo(file, r0, entries[3].offset) &&
      uint64_t(entries[3].count) * _FILEPTR_S::kSize <= VltBytesLeft(file) &&
      (entries[3].size <= 0 || uint64_t(entries[3].count) * _FILEPTR_S::kSize <= uint64_t(entries[3].size))) {
    std::vector<uint8_t> table(size_t(entries[3].count) * _FILEPTR_S::kSize);
    if (VltReadExact(file, table.data(), table.size())) {
      KwBinaryReader in{std::span<const uint8_t>(table)};
      std::vector<_FILEPTR_S> modes(size_t(entries[3].count));
      for (_FILEPTR_S& m : modes) m.Read(in);
      std::vector<VltDispMode*> old;
      b->m_dispModes->CollectItems(old);
      for (VltDispMode* mode : old) b->m_dispModes->RemoveItemById(mode->GetId(), true);
      for (size_t i = 0; i < modes.size(); ++i) {
        if (!VltProjectFileIo::SeekTo(file, r0, modes[i].offset)) continue;
        auto mode = std::make_unique<VltDispMode>();
        if (!mode->ReadBody(file, nullptr, nullptr)) continue;
        if (i == 0) {
          mode->ApplyToProject(b.get(), false);
          b->m_dispMode->CopyFrom(*mode);
        } else {
          mode->SetOwner(b.get());
          VltDispMode* raw = mode.release();
          if (!b->m_dispModes->AddItem(raw)) delete raw;
        }
      }
      b->m_dispModes->SetModifiedTree(0, true, kVltFolderWholeTree);
      b->m_dispMode->SetModified(0);
    }
  }
  b->SetOwner(this);
  b->GetDbFolder()->SetOwnsItemsAll(1);
  b->SetStatus(int32_t(vlt_le::Get32(bytes + 16)));
  b->SetModified(0);
  return b.release();
}

// ---- shadow databases --------------------------------------------------------------------

void VltProjectFileIo::ReadShadowDbs(VltMgr& p, CFile& f, int64_t start, const _FILEPTR& e) {
  std::vector<_FILEPTR> items;
  if (!SeekTo(f, start, e.offset) || !VltReadItemTable(f, e.count, e.size, items)) return;
  const KwString base = p.GetCurrentFilePath();
  for (const _FILEPTR& item : items) {
    if (!SeekTo(f, start, item.offset)) continue;
    KwString stored;
    ReadString(f, stored, 0);
    const KwString resolved = Resolve(p, stored);
    auto db = std::make_unique<VltDb>();
    int32_t code = 0;
    if (!VltMayReadLinked(base, resolved, &code) || !db->LoadFile(resolved, &code, nullptr)) {
      // Kept by its path, as a linked layer is.
      db = std::make_unique<VltDb>();
      db->SetPathName(stored);
      db->SetLinkUnread(true);
    }
    VltDb* raw = db.release();
    if (!p.m_shadowDbs->AddItem(raw)) delete raw;
  }
}
