// The project reader: recognition, the frame of one read, and the layer and database
// sections with their linked files. A read never reaches the network: a project that
// lives on a server is not opened, and linked files are read only from the local disk,
// from the project's own folder unless the user approves another place.
#include <algorithm>
#include <deque>
#include <map>

#include "foundation/KwFile.h"
#include "foundation/KwGeneration.h"
#include "foundation/KwLog.h"
#include "foundation/KwPath.h"
#include "foundation/KwProgress.h"
#include "model/base/GLLinkBase.h"
#include "model/base/VltBookMark.h"
#include "model/base/VltFileError.h"
#include "model/base/VltInfoBlock.h"
#include "model/project/file/VltProjectFileIo.h"
#include "model/project/file/VltProjectFolderIo.h"
#include "net/NetConnectParams.h"
#include "platform/KwLastError.h"

namespace {

// One lap of the section timing.
void LapSectionRead(KwProgress* progress, const VltProjectHeader& header, int entry, const char16_t* label,
                    const KwString& extra = {}) {
  if (!progress) return;
  const _FILEPTR& e = header.dir[size_t(entry)];
  if (e.count <= 0) return;
  if (e.size <= 0)
    progress->LapF(u"VltMgr::_Read  %s <%d>  %s", KwString(label), e.count, extra);
  else
    progress->LapF(u"VltMgr::_Read  %s <%d> <%I64d> %s", KwString(label), e.count, e.size, extra);
}

// Reads the 64-byte object block at the file's position.
bool ReadBlock(CFile& file, int32_t (&fields)[16]) {
  uint8_t block[kVltObjectBlockSize];
  if (!VltReadExact(file, block, sizeof block)) return false;
  for (int i = 0; i < 16; ++i) fields[i] = int32_t(vlt_le::Get32(block + 4 * i));
  return fields[0] == kVltObjectBlockSize;
}

// The lock a loaded linked file gets, and what the state record reports of it.
void TakeLock(VltBase& object, int32_t mode, VltFileStatus& record) {
  record.lockMode = mode;
  if (mode != 0) {
    record.lockResult = object.Lock(mode) ? 1 : 0;
    object.SetLockModeValue(mode);
  } else {
    record.lockResult = object.Lock(1) ? 1 : 0;
    object.Lock(0);
  }
}

// True when a linked item's read was cancelled: the items read so far are dropped and the
// whole read stops with the cancel code.
template <class T>
bool StopOnCancel(int32_t code, std::deque<T*>& pending, int32_t* error) {
  if (code != kVltErrCancelledRead) return false;
  for (T* object : pending) delete object;
  pending.clear();
  VltFail(error, kVltErrCancelledRead, u"project file: the read was cancelled");
  return true;
}

// The progress of one item of a layer or table list: its place in the parent and a child
// step that ends on every exit.
struct ItemProgress {
  ItemProgress(KwProgress* parent, KwProgress* child, int32_t i, int32_t n) : c(child) {
    if (parent) parent->SetPos(i, n);
    if (child) child->Begin(0x11, 1, -1, -1, -1);
  }
  ~ItemProgress() {
    if (c) c->End();
  }
  ItemProgress(const ItemProgress&) = delete;
  ItemProgress& operator=(const ItemProgress&) = delete;
  KwProgress* c;
};

// Where a linked layer or table lives: the path as the project wrote it, the stored path in
// the project's generation, the resolved path, and whether the file may be read from there.
struct LinkedPath {
  KwString asWritten;
  KwString stored;
  KwString resolved;
  bool allowed = false;
};

// Reads a linked item's path at the file's position and notes it in the item's state record.
LinkedPath ReadLinkedPath(VltMgr& p, CFile& f, const KwString& base, const char16_t* kind, int32_t i,
                          KwProgress* parent, VltFileStatus& record) {
  LinkedPath path;
  ReadString(f, path.stored, 0);
  path.asWritten = path.stored;
  VltProjectFileIo::GenerationPaths(p, path.stored, path.resolved,
                                    [&](const KwString& s) { return VltProjectFileIo::Resolve(p, s); });
  record.storedPath = path.stored;
  record.resolvedPath = path.resolved;
  if (parent) parent->LapF(u"VltMgr::_Read  %s[%d] %s", KwString(kind), i, path.resolved);
  path.allowed = VltMayReadLinked(base, path.resolved);
  return path;
}

// Gives a read layer or table its saved status and deny flags and queues it (a null for an
// item that was left out) for placing in its folder tree.
template <class T>
void QueueItem(std::unique_ptr<T>& object, const int32_t (&block)[16], const char16_t* kind, int32_t i, int32_t code,
               KwProgress* parent, std::deque<T*>& pending) {
  if (object) {
    object->SetStatus(block[1]);
    object->SetDenyFlags(255, block[5]);
    if (parent)
      parent->LapF(u"VltMgr::_Read  %s(%d) [%s] %s OK", KwString(kind), i, object->GetName(), object->GetPathName());
  } else if (parent) {
    parent->LapF(u"VltMgr::_Read  %s(%d) 失敗  res:%d", KwString(kind), i, code);
  }
  pending.push_back(object.release());
}

}  // namespace

bool VltProjectFileIo::ReadItemTable(VltMgr& p, CFile& f, int entry, int32_t count, int64_t size,
                                     std::vector<_FILEPTR>& items) {
  if (VltReadItemTable(f, count, size, items)) return true;
  p.m_fileStates.push_back({1000 + entry, 0, kVltErrBroken, 0, 0, {}, {}});
  VltFail(nullptr, kVltErrBroken,
          KwFormat(u"project file: section %d declares %d items, more than it holds", int32_t(entry), count));
  return false;
}

KwString VltProjectFileIo::Resolve(VltMgr& p, const KwString& stored) {
  KwString resolved = KwResolveExisting(stored, p.GetCurrentFilePath(), p.m_relativePaths != 0);
  VltMgr::UnaliasReadPath(resolved, p.m_readFiles);
  return resolved;
}

void VltProjectFileIo::ReadPathAliases(VltMgr& p, CFile& file, int64_t start, const _FILEPTR& e) {
  if (e.count <= 0 || !SeekTo(file, start, e.offset)) return;
  // Each string takes at least its count: the pairs are bounded by the section and by the
  // bytes really there, and the list ends where the strings do.
  const int64_t room = std::min<int64_t>(std::max<int64_t>(e.size, 0), int64_t(VltBytesLeft(file)));
  const int64_t pairs = std::min<int64_t>(e.count, room / 8);
  for (int64_t i = 0; i < 2 * pairs; ++i) {
    uint8_t count[4];
    if (!VltReadExact(file, count, sizeof count)) break;
    const int32_t units = int32_t(vlt_le::Get32(count));
    if (units < 0 || uint64_t(units) * 2 > VltBytesLeft(file)) break;
    file.Seek(-4, CFile::current);
    KwString path;
    ReadString(file, path, 0);
    p.m_readFiles.push_back(path);
  }
}

void VltProjectFileIo::GenerationPaths(const VltMgr& p, KwString& stored, KwString& resolved,
                                       const std::function<KwString(const KwString&)>& resolve) {
  resolved = resolve(stored);
  const int32_t generation = p.GetGeneration();
  if (generation == 0 || p.IsNetProject()) return;
  KwString found;
  KwMakeGenerationName(found, resolved.c_str(), generation, true);
  if (found == resolved) return;
  KwString storedGeneration;
  KwMakeGenerationName(storedGeneration, stored.c_str(), KwGetGenerationNumber(found.c_str()), false);
  stored = storedGeneration;
  resolved = found;
}

// ---- entry points ------------------------------------------------------------------------

bool VltMgr::ReadBody(CFile& file, int32_t* error, KwProgress* progress) {
  VltNotifyLevelScope quiet(0);
  return ReadProject(file, error, progress) != 0;
}

int32_t VltMgr::ReadProject(CFile& file, int32_t* error, KwProgress* progress) {
  if (error) *error = 0;
  const int64_t p0 = int64_t(file.GetPosition());
  VltInfoBlock block(VltInfoBlock::kKindProject);
  int32_t code = 0;
  if (!block.Read(&file, &code) || block.GetKind() != VltInfoBlock::kKindProject ||
      block.GetFormat() < VltInfoBlock::kMinCurrentFormat) {
    // Not the current form: an encrypted envelope or one of the older forms.
    file.Seek(p0, CFile::begin);
    const int32_t result = ReadProjectFront(file, error, progress);
    // A file no reader took is left where the project was to start.
    if (!result) file.Seek(p0, CFile::begin);
    return result;
  }
  uint8_t bytes[kVltProjectHeaderSize];
  VltProjectHeader header;
  if (!VltReadExact(file, bytes, sizeof bytes) || !header.Parse(bytes, sizeof bytes)) {
    file.Seek(p0, CFile::begin);
    return VltFail(error, kVltErrReadFailed, u"project file: the project header is cut short or damaged");
  }
  file.Seek(p0, CFile::begin);
  if (header.netFlag == 1) {
    // The project itself lives on a server: read from there only when the user agrees.
    const int32_t result = ReadLinkedProject(file, error, progress);
    if (!result) file.Seek(p0, CFile::begin);
    return result;
  }
  if (header.netFlag != 0) return VltFail(error, kVltErrBroken, u"project file: the header's server flag is unknown");
  if (!_Read(file, error, progress, kVltMaskAll)) {
    file.Seek(p0, CFile::begin);
    return 0;
  }
  StampRead(VltNowDate());
  SetLockModeValue(header.lockMode);
  return 1;
}

int32_t VltMgr::_Read(CFile& file, int32_t* error, KwProgress* progress, uint32_t mask) {
  using Io = VltProjectFileIo;
  const int64_t start = int64_t(file.GetPosition());
  VltInfoBlock block(VltInfoBlock::kKindProject);
  int32_t code = 0;
  if (!block.Read(&file, &code) || block.GetKind() != VltInfoBlock::kKindProject ||
      block.GetFormat() < VltInfoBlock::kMinCurrentFormat) {
    file.Seek(start, CFile::begin);
    int32_t olderError = 0;
    if (!ReadProjectV6(file, &olderError, progress, int32_t(mask)))
      return VltFail(error, olderError ? olderError : kVltErrOtherKind);
    if (error) *error = 0;
    return 1;
  }
  VltProjectFileParts& parts = VltFileParts(*this);
  const FileStamp& stamp = block.GetStamp();
  parts.carried = {stamp.b0, stamp.b1, stamp.b2, stamp.b3, 0, 0, 0, 0};
  vlt_le::Put32(parts.carried.data() + 4, stamp.n);

  VltChildProgress child(progress);
  if (progress) progress->LapF(u"VltMgr::_Read start");
  uint8_t bytes[kVltProjectHeaderSize];
  VltProjectHeader h;
  if (!VltReadExact(file, bytes, sizeof bytes) || !h.Parse(bytes, sizeof bytes)) {
    file.Seek(start, CFile::begin);
    return VltFail(error, kVltErrReadFailed, u"project file: the project header is cut short or damaged");
  }
  m_linkedLayerOption = h.linkedLayerOption;
  m_linkedDbOption = h.linkedDbOption;
  m_relativePaths = h.relativePaths;
  KwString name;
  ReadSectionString(file, h.dir[kVltEntryTitle], name, start, 0);
  SetName(name.c_str());
  if (progress && !name.empty()) progress->SetStatusText(name);

  try {
    // Every linked path goes through the file list (stored path, working path) before the
    // check of where it may be read from: the list is read before any linked item.
    m_readFiles.clear();
    Io::ReadPathAliases(*this, file, start, h.dir[kVltEntryPathAliases]);
    if (h.dir[kVltEntryPathAliases].count > 0) LapSectionRead(progress, h, kVltEntryPathAliases, u"bkFileList");
    if (mask & kVltBitLayers) {
      if (!Io::ReadLayers(*this, file, start, h, error, progress, child.get())) return 0;
      m_layers->SetModifiedTree(0, true, kVltFolderWholeTree);
    }
    if (mask & kVltBitRenderParams) Io::ReadRenderParams(*this, file, start, h);
    if (mask & kVltBitDispModes) Io::ReadDispModes(*this, file, start, h);
    if ((mask & kVltBitPalette) && h.dir[kVltEntryPalette].count > 0) {
      Io::ReadPalette(*this, file, start, h.dir[kVltEntryPalette]);
      LapSectionRead(progress, h, kVltEntryPalette, u"SysPal");
    }
    if (mask & kVltBitDbs) {
      if (!Io::ReadDbs(*this, file, start, h, error, progress, child.get())) return 0;
      m_dbs->SetModifiedTree(0, true, kVltFolderWholeTree);
    }

    // The remaining sections in their reading order.
    static const int kOrder[] = {7,  11, 12, 13, 14, 15, 16, 41, 17, 18, 19, 20, 22, 23, 24,
                                 25, 26, 27, 28, 29, 31, 33, 34, 35, 36, 37, 38, 39, 40, 42,
                                 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56};
    for (int n : kOrder) {
      const _FILEPTR& e = h.dir[size_t(n)];
      switch (n) {
        case kVltEntryMemo:
          if ((mask & (1u << 10)) && e.count > 0) {
            KwString memo;
            ReadSectionString(file, e, memo, start, 0);
            SetMemo(memo);
            LapSectionRead(progress, h, n, u"Memo");
          }
          break;
        case kVltEntryScript:
          if ((mask & (1u << 18)) && e.count > 0 && Io::SeekTo(file, start, e.offset)) {
            KwString stored;
            const KwString base = GetCurrentFilePath();
            const int result = ReadScriptSection(file, base.c_str(), &stored, m_relativePaths != 0, VltMayReadLinked);
            if (IsScriptLinked() && !GetScriptFilePath().empty())
              m_fileStates.push_back({21, result ? 1 : 0, 0, 0, 1, stored, GetScriptFilePath()});
            LapSectionRead(progress, h, n, u"Script");
          }
          break;
        case kVltEntryAreaMap:
          if ((mask & kVltBitAreaMap) && e.count > 0) {
            Io::ReadAreaMap(*this, file, start, e, child.get());
            LapSectionRead(progress, h, n, u"AreamapMgr");
          }
          break;
        case kVltEntryAttached:
          if ((mask & (1u << 20)) && e.count > 0) ReadAttachedSection(file, e, start);
          break;
        case kVltEntryNamedBlobs:
          if ((mask & (1u << 20)) && e.count > 0) ReadNamedBlobSection(file, e, start);
          break;
        case kVltEntryBkProjects:
          if ((mask & kVltBitBkProjects) && VltProjectDepth().bkSection == 0) {
            Io::ReadBkProjects(*this, file, start, h);
            LapSectionRead(progress, h, n, u"BkMgr");
          }
          break;
        case kVltEntryKeyList:
          if ((mask & (1u << 10)) && e.count > 0) ReadKeyPairsSection(file, e, start);
          break;
        case kVltEntryNamedTexts:
          if ((mask & (1u << 20)) && e.count > 0) ReadNamedTextSection(file, e, start);
          break;
        case kVltEntryXmlTree:
          if ((mask & (1u << 10)) && e.count > 0) ReadXmlObjectSection(file, e, start);
          break;
        case kVltEntryShadowDbs:
          if ((mask & kVltBitDbs) && e.count > 0 && e.offset > 0) Io::ReadShadowDbs(*this, file, start, e);
          break;
        case kVltEntryLevels:
          ReadLevelBlock(file, e, start);
          LapSectionRead(progress, h, n, u"Acc");
          break;
        case 15:
          Io::ReadItemSections(*this, file, start, h, mask);
          LapSectionRead(progress, h, 15, u"VltHMeshMgr");
          LapSectionRead(progress, h, 16, u"VltPicture");
          LapSectionRead(progress, h, 17, u"VltTin");
          LapSectionRead(progress, h, 22, u"PrintInfo");
          LapSectionRead(progress, h, 50, u"VltHMeshMgrFolder");
          LapSectionRead(progress, h, 52, u"VltTinFolder");
          LapSectionRead(progress, h, 55, u"VltWClpFolder");
          break;
        case 28:
        case 38:
          if ((mask & (n == 28 ? (1u << 22) : (1u << 26))) && e.count > 0) {
            Io::ReadShapeSection(*this, file, start, n, e);
            LapSectionRead(progress, h, n, n == 28 ? u"QShape" : u"EShape");
          }
          break;
        case kVltEntrySysEnv:
          if ((mask & kVltBitSysEnv) && e.count > 0 && Io::SeekTo(file, start, e.offset)) {
            auto env = std::make_unique<VltSysEnv>();
            if (env->ReadBlock(file, e.size)) ReplaceSysEnv(std::move(env));
          }
          break;
        case kVltEntryPaletteWindows:
          if ((mask & (1u << 14)) && e.count > 0) {
            Io::ReadPaletteWindows(*this, file, start, e);
            LapSectionRead(progress, h, n, u"PaletteWnd");
          }
          break;
        case kVltEntryPathAliases:
          break;  // read before the linked items (see ReadPathAliases)
        case kVltEntryNetParams:
          if (e.count > 0) {
            // Kept for saving; opening never connects to the server it names.
            ReadSectionObject(file, e, GetNetParams(true), start, 0);
            LapSectionRead(progress, h, n, u"NetConnectParams");
          }
          break;
        case kVltEntryBookmarks:
          if ((mask & kVltBitSavedBy) && e.count > 0 && m_bookmarks) {
            m_bookmarks->ReadSection(file, e, start);
            LapSectionRead(progress, h, n, u"BookMark");
          }
          break;
        case kVltEntrySavedBy:
          // Read under the bit it is written under, so a project saved whole reads whole.
          if ((mask & kVltBitSavedBy) && e.count > 0 && Io::SeekTo(file, start, e.offset)) {
            auto record = std::make_unique<GLLinkBase>();
            if (record->Read(file, e.size)) SetSavedBy(record.release());
            LapSectionRead(progress, h, n, u"GLLinkBase");
          }
          break;
        default:
          if (const VltKeptSectionInfo* info = VltFindKeptSection(n); info && (info->bit == 0 || (mask & info->bit))) {
            Io::ReadKept(*this, file, start, n, e);
            if (info->label) LapSectionRead(progress, h, n, info->label);
          }
          break;
      }
    }
  } catch (const CFileException&) {
    // A reader that throws on a short file: the read fails as a whole.
    return VltFail(error, kVltErrReadFailed, u"project file: a section runs past the end of the file");
  }

  UpdateLayerOrder();
  if (progress) progress->LapF(u"VltMgr::_Read  FixupLayerOrder ");
  if ((mask & kVltBitLayers) && m_layers->GetItemCount(kVltFolderWholeTree) == 0) {
    return VltFail(error, kVltErrNoLayers, u"project file: the project holds no layer");
  }
  SetModified(0);
  return 1;
}

// ---- layers ------------------------------------------------------------------------------

int32_t VltProjectFileIo::ReadLayers(VltMgr& p, CFile& f, int64_t start, const VltProjectHeader& h, int32_t* error,
                                     KwProgress* parent, KwProgress* child) {
  const _FILEPTR& e = h.dir[kVltEntryLayers];
  if (e.count <= 0 || !SeekTo(f, start, e.offset)) return 1;
  int32_t head[16];
  if (!ReadBlock(f, head)) return 1;
  const int32_t n = head[2];
  std::vector<_FILEPTR> items;
  if (!ReadItemTable(p, f, kVltEntryLayers, n, e.size - kVltObjectBlockSize, items)) return 1;
  const KwString base = p.GetCurrentFilePath();
  const KwString password = p.GetPassword();
  std::deque<VltLayer*> pending;
  std::map<KwString, VltLayer*> readFiles;  // the first layer read from each linked file
  VltProjectFileParts& parts = VltFileParts(p);
  for (int32_t i = 0; i < int32_t(items.size()); ++i) {
    ItemProgress itemProgress(parent, child, i, n);
    VltFileStatus record;
    record.kind = 2;
    int32_t block[16];
    if (!SeekTo(f, start, items[size_t(i)].offset) || !ReadBlock(f, block)) continue;
    auto layer = std::make_unique<VltLayer>();
    layer->SetPassword(password.empty() ? nullptr : password.c_str(), p.GetPasswordKind());
    int32_t code = 0;
    bool loaded = false;
    if (block[3] < 1) {
      loaded = layer->ReadBody(f, &code, child);
      if (loaded) {
        layer->SetNoFile(1);
      } else {
        if (StopOnCancel(code, pending, error)) return 0;
        // A layer that could not be read in full is reported and left out, never kept.
        record.error = code ? code : kVltErrBroken;
        p.m_fileStates.push_back(record);
        layer.reset();
      }
    } else {
      const LinkedPath path = ReadLinkedPath(p, f, base, u"Layer", i, parent, record);
      if (!path.allowed) {
        VltRefuseLinked(&code, path.resolved);
      } else if (p.m_linkedLayerOption && block[1] == 0) {
        loaded = layer->LoadPath(path.resolved, 0, &code) != 0;
        if (loaded) {
          layer->SetPathName(path.asWritten);
          layer->SetLinkMode(VltBase::kLinkNotLoaded);
        }
      } else if (auto first = readFiles.find(path.resolved); first != readFiles.end()) {
        // The same file linked again: read once, and copied for every further link.
        if (std::unique_ptr<VltLayer> copy = first->second->Dup(1 | 0x1000 | 0x8000)) {
          copy->SetName(first->second->GetName().c_str());
          copy->SetPathName(first->second->GetPathName());
          layer = std::move(copy);
          loaded = true;
        }
      } else {
        loaded = layer->LoadFile(path.resolved, &code, child);
        if (loaded && !p.m_relativePaths) layer->MakePathAbsolute(base);
        if (loaded) readFiles.emplace(path.resolved, layer.get());
      }
      if (loaded) {
        record.found = 1;
        layer->SetStatus(block[1]);
        TakeLock(*layer, block[2], record);
      } else {
        if (StopOnCancel(code, pending, error)) return 0;
        // The layer stays in the project as a placeholder that remembers where its file
        // was, so saving the project keeps the link.
        record.error = code;
        layer = std::make_unique<VltLayer>();
        layer->SetPathName(p.m_relativePaths ? path.resolved : path.asWritten);
        layer->SetName(path.asWritten.c_str());
        layer->SetLinkUnread(true);
      }
      p.m_fileStates.push_back(record);
    }
    if (layer && block[6] != 0) parts.layerValues[layer->GetId()] = block[6];
    QueueItem(layer, block, u"Layer", i, code, parent, pending);
  }
  for (VltLayer* layer : pending)
    if (layer) layer->SetOwner(&p);
  VltPlacePending(f, start, h.dir[kVltEntryLayerFolders], *p.m_layers, pending);
  p.SetCurrentLayer(head[1], true);
  p.UpdateLayerOrder();
  const KwString name = p.GetName();
  p.m_layers->SetTitle(name.c_str());
  p.m_layers->SetModifiedTree(0, true, kVltFolderWholeTree);
  return 1;
}

// ---- databases ---------------------------------------------------------------------------

namespace {

// The DAO link's path (its second text; the first is its title), or the ADO connection
// text when there is one, with the table's name.
KwString LinkText(VltDb& db) {
  KwString text;
  if (!db.GetDaoLink().Texts[1].empty()) text = db.GetDaoLink().Texts[1];
  if (!db.GetAdoLink().Texts[0].empty()) text = db.GetAdoLink().Texts[0];
  return text + u"(" + db.GetName() + u")";
}

}  // namespace

int32_t VltProjectFileIo::ReadDbs(VltMgr& p, CFile& f, int64_t start, const VltProjectHeader& h, int32_t* error,
                                  KwProgress* parent, KwProgress* child) {
  const _FILEPTR& e = h.dir[kVltEntryDbs];
  if (e.offset <= 0 || !SeekTo(f, start, e.offset)) return 1;
  std::vector<_FILEPTR> items;
  if (!ReadItemTable(p, f, kVltEntryDbs, e.count, e.size, items)) return 1;
  const KwString selection = p.GetKey(u"_@tmpdbsel@_");
  const KwString base = p.GetCurrentFilePath();
  const KwString password = p.GetPassword();
  const int32_t n = int32_t(items.size());
  std::deque<VltDb*> pending;
  // The body of each linked file read, kept to copy for further links to the same file.
  struct ReadTable {
    KwString pathName;
    KwMemFile body;
  };
  std::map<KwString, ReadTable> readFiles;
  for (int32_t i = 0; i < n; ++i) {
    ItemProgress itemProgress(parent, child, i, n);
    int32_t block[16];
    if (!SeekTo(f, start, items[size_t(i)].offset) || !ReadBlock(f, block)) continue;
    VltFileStatus record;
    record.kind = 3;
    if (block[2] < 0 || uint64_t(block[2]) > VltBytesLeft(f)) continue;
    f.Seek(block[2], CFile::current);
    auto db = std::make_unique<VltDb>();
    db->SetCurrentFilePath(base);
    db->SetPassword(password.empty() ? nullptr : password.c_str(), p.GetPasswordKind());
    db->SetOwner(&p);
    if (!selection.empty()) db->SetKey(u"_@tmpdbsel@_", selection.c_str());
    int32_t code = 0;
    bool loaded = false;
    if (block[3] < 1) {
      loaded = db->ReadBody(f, &code, child);
      if (loaded) db->SetNoFile(1);
      if (loaded || code == kVltErrDbLinkUnconnected) {
        loaded = true;
        if (code == kVltErrDbLinkUnconnected) {
          record = {3, 1, kVltErrDbLinkUnconnected, 0, 0, LinkText(*db), {}};
          p.m_fileStates.push_back(record);
        }
      } else {
        if (StopOnCancel(code, pending, error)) return 0;
        record.error = code ? code : kVltErrBroken;
        p.m_fileStates.push_back(record);
        db.reset();
      }
    } else {
      const LinkedPath path = ReadLinkedPath(p, f, base, u"Db", i, parent, record);
      bool onDemand = false;
      if (!path.allowed) {
        VltRefuseLinked(&code, path.resolved);
      } else if (p.m_linkedDbOption && block[1] == 0) {
        onDemand = true;
        std::unique_ptr<KwFile> in = KwOpenFileEx(path.resolved, KwFile::kBuffered);
        if (!in)
          code = kVltErrCannotOpen;
        else
          loaded = db->ReadBodyInfo(*in, &code) != 0;
      } else if (auto first = readFiles.find(path.resolved); first != readFiles.end()) {
        // The same file linked again: read once, and copied for every further link.
        first->second.body.SeekToBegin();
        loaded = db->ReadBody(first->second.body, &code, nullptr);
        if (loaded) {
          db->StampRead(VltNowDate());
          db->SetPathName(first->second.pathName);
          db->SetSourceFile(path.resolved.c_str());
        }
      } else {
        loaded = db->LoadFile(path.resolved, &code, child);
        if (loaded) {
          ReadTable& read = readFiles[path.resolved];
          read.pathName = db->GetPathName();
          if (!db->WriteBody(read.body, nullptr, nullptr)) readFiles.erase(path.resolved);
        }
      }
      if (loaded || code == kVltErrDbLinkUnconnected) {
        loaded = true;
        record.found = 1;
        if (code == kVltErrDbLinkUnconnected) {
          record.error = code;
          record.storedPath = LinkText(*db);
        }
        db->SetStatus(block[1]);
        TakeLock(*db, block[4], record);
        if (onDemand) {
          db->SetPathName(path.stored);
          db->SetLinkMode(VltBase::kLinkNotLoaded);
        } else if (!p.m_relativePaths) {
          db->MakePathAbsolute(base);
        }
      } else {
        if (StopOnCancel(code, pending, error)) return 0;
        // Kept as a placeholder that remembers where its file was, as a linked layer is,
        // so saving the project keeps the link.
        record.error = code;
        db = std::make_unique<VltDb>();
        db->SetPathName(p.m_relativePaths ? path.resolved : path.asWritten);
        db->SetName(path.asWritten.c_str());
        db->SetLinkUnread(true);
      }
      p.m_fileStates.push_back(record);
    }
    if (db && !selection.empty() && selection != db->GetName()) db.reset();
    QueueItem(db, block, u"Db", i, code, parent, pending);
  }
  VltPlacePending(f, start, h.dir[kVltEntryDbFolders], *p.m_dbs, pending);
  p.m_dbs->SetModifiedTree(0, true, kVltFolderWholeTree);
  return 1;
}
