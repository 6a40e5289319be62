// The project writer: the info block, the project header with its back-patched
// directory, and the sections in file order.
#include <algorithm>

#include "foundation/KwCompress.h"
#include "foundation/KwFile.h"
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

bool EndsWithNoCase(const KwString& text, KwStringView suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char16_t a = text[text.size() - suffix.size() + i], b = suffix[i];
    if (a >= u'A' && a <= u'Z') a = char16_t(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = char16_t(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

void PutBlock(CFile& file, std::initializer_list<std::pair<int, int32_t>> fields) {
  uint8_t block[kVltObjectBlockSize] = {};
  vlt_le::Put32(block, kVltObjectBlockSize);
  for (const auto& [at, value] : fields) vlt_le::Put32(block + at, uint32_t(value));
  file.Write(block, sizeof block);
}

// An item the project cannot be written without: a body that failed without a code of its
// own counts as a failed write.
int32_t Fatal(int32_t* error, int32_t code, const KwString& line) {
  KwLogWriteUtf8(line);
  KwStringView detail(line);
  while (!detail.empty() && detail.back() == u'\n') detail.remove_suffix(1);
  return VltFail(error, code ? code : kVltErrWriteFailed, detail);
}

}  // namespace

void VltWritePath(CFile& file, const KwString& path) { WriteString(file, path, 0); }

VltChildProgress::VltChildProgress(KwProgress* parent) {
  if (!parent) return;
  const int32_t pane = parent->GetPane();
  if (pane < 2) {
    m_child = parent->CreateChild();
    if (m_child) {
      m_child->SetPane(pane + 2);
      m_child->SetTextPane(pane + 1);
    }
  }
}

VltChildProgress::~VltChildProgress() { delete m_child; }

KwString VltProjectFileIo::UnaliasPath(VltMgr& p, const KwString& path) {
  KwString out;
  return p.UnaliasPath(out, path);
}

KwString VltProjectFileIo::MakeRelative(VltMgr& p, const KwString& path) {
  if (!p.m_relativePaths || path.empty()) return path;
  const KwString base = p.GetCurrentFilePath();
  if (base.empty()) return path;
  return KwMakeRelativePath(base.c_str(), false, path.c_str(), false);
}

bool VltProjectFileIo::SeekTo(CFile& f, int64_t start, int64_t offset) {
  if (offset < 0 || uint64_t(start + offset) > f.GetLength()) return false;
  return f.Seek(start + offset, CFile::begin) >= 0;
}

// ---- list sections -----------------------------------------------------------------------

int32_t VltProjectFileIo::WriteLayers(VltMgr& p, CFile& f, int64_t start, _FILEPTR& entry, int32_t* error,
                                      KwProgress* parent, KwProgress* child) {
  std::vector<VltLayer*> layers;
  p.m_layers->CollectItems(layers);
  const int32_t n = int32_t(layers.size());
  entry.count = n;
  Begin(f, start, entry);
  const int32_t current = p.m_layers->IndexOf(p.m_currentLayerId);
  PutBlock(f, {{4, current}, {8, n}});
  VltItemTableWriter table(f, start, layers.size());
  VltProjectFileParts* parts = VltFindFileParts(p);
  for (int32_t i = 0; i < n; ++i) {
    VltLayer* layer = layers[size_t(i)];
    if (parent) parent->SetPos(i, n);
    if (child) child->Begin(0x11, 1, -1, -1, -1);
    table.BeginItem(size_t(i), 1);
    const KwString path = MakeRelative(p, UnaliasPath(p, layer->GetPathName()));
    int32_t carried = 0;
    if (parts)
      if (auto it = parts->layerValues.find(layer->GetId()); it != parts->layerValues.end()) carried = it->second;
    PutBlock(f, {{4, layer->GetStatus()},
                 {8, path.empty() ? 0 : layer->GetLockModeValue()},
                 {12, int32_t(path.size())},
                 {20, layer->GetDenyFlags()},
                 {24, carried}});
    if (!path.empty()) {
      VltWritePath(f, path);
    } else {
      int32_t code = 0;
      if (!layer->WriteBody(f, &code, child)) {
        if (child) child->End();
        return Fatal(error, code,
                     KwFormat(u"VltMgr::_Write(VltLayer) [%d] %s %u\n", i, layer->GetName(), uint32_t(code)));
      }
    }
    table.EndItem(size_t(i));
    if (child) child->End();
  }
  table.Finish();
  End(f, start, entry);
  return 1;
}

int32_t VltProjectFileIo::WriteDbs(VltMgr& p, CFile& f, int64_t start, _FILEPTR& entry, int32_t* error,
                                   KwProgress* parent, KwProgress* child) {
  std::vector<VltDb*> dbs;
  p.m_dbs->CollectItems(dbs);
  const int32_t n = int32_t(dbs.size());
  entry.count = n;
  Begin(f, start, entry);
  VltItemTableWriter table(f, start, dbs.size());
  for (int32_t i = 0; i < n; ++i) {
    VltDb* db = dbs[size_t(i)];
    if (parent) parent->SetPos(i, n);
    if (child) child->Begin(0x11, 1, -1, -1, -1);
    table.BeginItem(size_t(i), 1);
    const KwString path = MakeRelative(p, UnaliasPath(p, db->GetPathName()));
    KwMemFile* viewInfo = db->GetNamedBlob(u"ViewInfo");
    const int32_t blobLength = viewInfo ? int32_t(viewInfo->GetLength()) : 0;
    PutBlock(f, {{4, db->GetStatus()},
                 {8, blobLength},
                 {12, int32_t(path.size())},
                 {16, path.empty() ? 0 : db->GetLockModeValue()},
                 {20, db->GetDenyFlags()}});
    if (blobLength > 0) f.Write(viewInfo->GetBuffer(), uint32_t(blobLength));
    if (!path.empty()) {
      VltWritePath(f, path);
    } else {
      int32_t code = 0;
      if (!db->WriteBody(f, &code, child)) {
        if (child) child->End();
        return Fatal(error, code, KwFormat(u"VltMgr::_Write(VltDb) [%d] %s %u\n", i, db->GetName(), uint32_t(code)));
      }
    }
    table.EndItem(size_t(i));
    if (child) child->End();
  }
  table.Finish();
  End(f, start, entry);
  return 1;
}

namespace {

// A linked object that was changed is saved to its own file first; a failure is logged and
// the project write goes on.
template <class T>
void SaveLinkedFirst(T& object, int32_t index, const char16_t* kind) {
  if (!object.IsModified() || object.IsLinkUnread()) return;  // a placeholder holds nothing of its file
  const KwString path = object.GetPathName();
  int32_t code = 0;
  if (!object.SaveFile(path, &code, nullptr))
    KwLogWriteUtf8(
        KwFormat(u"VltMgr::Save(%s) [%d] %s %s failed[%d]\n", KwString(kind), index, object.GetName(), path, code));
}

}  // namespace

int32_t VltProjectFileIo::WriteRenderParams(VltMgr& p, CFile& f, int64_t start, _FILEPTR& entry, int32_t* error) {
  std::vector<RenderParams*> sets;
  p.m_renderParams->CollectItems(sets);
  entry.count = int32_t(sets.size());
  Begin(f, start, entry);
  VltItemTableWriter table(f, start, sets.size());
  for (size_t i = 0; i < sets.size(); ++i) {
    RenderParams& set = *sets[i];
    const KwString path = set.GetPathName();
    table.BeginItem(i, path.empty() ? 1 : 2);
    if (!path.empty()) {
      SaveLinkedFirst(set, int32_t(i), u"RenderParams");
      VltWritePath(f, MakeRelative(p, path));
    } else {
      int32_t code = 0;
      if (!set.WriteBody(f, &code, nullptr))
        return Fatal(error, code,
                     KwFormat(u"VltMgr::_Write(RenderParams) [%d] %s %u\n", int32_t(i), set.GetName(), uint32_t(code)));
    }
    table.EndItem(i);
  }
  table.Finish();
  End(f, start, entry);
  return 1;
}

int32_t VltProjectFileIo::WriteDispModes(VltMgr& p, CFile& f, int64_t start, _FILEPTR& entry, int32_t* error) {
  std::vector<VltDispMode*> modes;
  p.m_dispModes->CollectItems(modes);
  entry.count = int32_t(modes.size()) + 1;
  Begin(f, start, entry);
  VltItemTableWriter table(f, start, modes.size() + 1);
  for (size_t i = 0; i <= modes.size(); ++i) {
    VltDispMode& mode = i == 0 ? *p.m_dispMode : *modes[i - 1];
    const KwString path = i == 0 ? KwString() : mode.GetPathName();
    table.BeginItem(i, path.empty() ? 1 : 2);
    if (!path.empty()) {
      SaveLinkedFirst(mode, int32_t(i), u"VltDispMode");
      VltWritePath(f, MakeRelative(p, path));
    } else {
      int32_t code = 0;
      if (!mode.WriteBody(f, &code, nullptr))
        return Fatal(error, code,
                     KwFormat(u"VltMgr::_Write(VltDispMode) [%d] %s %u\n", int32_t(i), mode.GetName(), uint32_t(code)));
    }
    table.EndItem(i);
  }
  table.Finish();
  End(f, start, entry);
  p.m_dispModes->SetModifiedTree(0, false, kVltFolderWholeTree);
  p.m_dispMode->SetModified(0);
  return 1;
}

void VltProjectFileIo::WriteShadowDbs(VltMgr& p, CFile& f, int64_t start, _FILEPTR& entry) {
  std::vector<VltDb*> dbs;
  p.m_shadowDbs->CollectItems(dbs);
  if (dbs.empty()) return;
  entry.count = int32_t(dbs.size());
  Begin(f, start, entry);
  VltItemTableWriter table(f, start, dbs.size());
  for (size_t i = 0; i < dbs.size(); ++i) {
    table.BeginItem(i, 1);
    VltWritePath(f, dbs[i]->GetPathName());
    table.EndItem(i);
  }
  table.Finish();
  End(f, start, entry);
}

void VltProjectFileIo::WriteAreaMap(VltMgr& p, CFile& f, int64_t start, _FILEPTR& entry) {
  VltMgr* area = p.m_areaMap.get();
  if (!area) return;
  int32_t& depth = VltProjectDepth().areaMapWrite;
  if (depth >= kVltAreaMapMaxDepth) return;
  entry.count = 1;
  Begin(f, start, entry);
  // A linked area map keeps its stored path as it is.
  const KwString path = area->GetPathName();
  PutBlock(f, {{4, int32_t(path.size())}});
  if (!path.empty()) {
    VltWritePath(f, path);
  } else {
    VltDepthScope nested(depth);
    area->WriteBody(f, nullptr, nullptr);
  }
  End(f, start, entry);
}

void VltProjectFileIo::WritePaletteWindows(VltMgr& p, CFile& f, int64_t start, _FILEPTR& entry) {
  auto& sets = p.m_paletteWindows;
  if (sets.empty()) return;
  entry.count = int32_t(sets.size());
  Begin(f, start, entry);
  VltItemTableWriter table(f, start, sets.size());
  for (size_t i = 0; i < sets.size(); ++i) {
    table.BeginItem(i, 1);
    if (sets[i]) sets[i]->WriteBody(f, nullptr, nullptr);
    table.EndItem(i);
  }
  table.Finish();
  End(f, start, entry);
}

void VltProjectFileIo::WriteBkProjects(VltMgr& p, CFile& f, int64_t start, _FILEPTR& entry) {
  std::vector<VltMgr*> projects;
  p.m_backgrounds->CollectItems(projects);
  entry.count = int32_t(projects.size());
  Begin(f, start, entry);
  VltItemTableWriter table(f, start, projects.size());
  for (size_t i = 0; i < projects.size(); ++i) {
    table.BeginItem(i, 1);
    p.WriteBkProject(f, *projects[i]);
    table.EndItem(i);
  }
  table.Finish();
  End(f, start, entry);
}

void VltProjectFileIo::WriteKept(VltMgr& p, CFile& f, int64_t start, int entryNumber, _FILEPTR& entry) {
  const VltKeptSectionInfo* info = VltFindKeptSection(entryNumber);
  if (!info) return;
  VltProjectFileParts* parts = VltFindFileParts(p);
  VltKeptSection* kept = nullptr;
  if (parts)
    if (auto it = parts->sections.find(entryNumber); it != parts->sections.end()) kept = &it->second;
  if (info->form == VltKeptForm::kItems) {
    std::vector<std::unique_ptr<VltBase>>* objects = info->list ? info->list(p) : kept ? &kept->objects : nullptr;
    if (!objects || (objects->empty() && !kept)) return;
    const bool kindsFit = kept && kept->kinds.size() == objects->size();
    Begin(f, start, entry);
    entry.count = objects->empty() && kept ? kept->count : int32_t(objects->size());
    VltItemTableWriter table(f, start, objects->size());
    for (size_t i = 0; i < objects->size(); ++i) {
      const int32_t kind = kindsFit ? kept->kinds[i] : info->defaultKind;
      if (!(*objects)[i]) {
        table.Empty(i);
        continue;
      }
      table.BeginItem(i, kind);
      (*objects)[i]->WriteBody(f, nullptr, nullptr);
      table.EndItem(i);
    }
    table.Finish();
    End(f, start, entry);
    return;
  }
  if (info->form == VltKeptForm::kBody) {
    VltBase* object = info->slot ? info->slot(p)->get() : nullptr;
    if (!object && kept && !kept->objects.empty()) object = kept->objects.front().get();
    if (!object) return;
    entry.count = 1;
    Begin(f, start, entry);
    object->WriteBody(f, nullptr, nullptr);
    End(f, start, entry);
    return;
  }
  if (!kept) return;
  entry.count = kept->count;
  Begin(f, start, entry);
  if (!kept->bytes.empty()) f.Write(kept->bytes.data(), uint32_t(kept->bytes.size()));
  End(f, start, entry);
}

bool VltProjectFileIo::WriteShapeSection(VltMgr& p, CFile& f, int64_t start, int entry, _FILEPTR& e, int32_t* error,
                                         KwProgress* progress) {
  VltBase* shapes = (entry == 28 ? p.Held().quickShapes : p.Held().freeDrawing).get();
  if (!shapes) return true;
  e.count = 1;
  Begin(f, start, e);
  // Linked sets are stored by their alias-resolved path, never made relative.
  const KwString path = UnaliasPath(p, shapes->GetPathName());
  if (!path.empty()) {
    // A linked set that was changed is saved to its own file first; a failure leaves that
    // file as it was and the project write goes on. A kept one has nothing of its own.
    if (shapes->IsModified() && !dynamic_cast<VltKeptObject*>(shapes)) shapes->SaveFile(path, nullptr, nullptr);
    PutBlock(f, {{4, int32_t(path.size())}});
    VltWritePath(f, path);
  } else {
    CMemFile body;
    int32_t code = 0;
    if (!shapes->WriteBody(body, &code, progress))
      return Fatal(error, code, KwFormat(u"VltMgr::_Write(%s) not written whole\n", shapes->GetName()));
    CMemFile stored;
    if (entry == 28) {
      const uint8_t zeros[2] = {};
      if (body.GetLength()) stored.Write(body.GetBuffer(), uint32_t(body.GetLength()));
      stored.Write(zeros, 2);
    } else if (body.GetLength()) {
      body.SeekToBegin();
      KwDeflateFile(&stored, &body, nullptr);
    }
    PutBlock(f, {{8, int32_t(stored.GetLength())}});
    if (stored.GetLength()) f.Write(stored.GetBuffer(), uint32_t(stored.GetLength()));
  }
  End(f, start, e);
  return true;
}

// ---- the project -------------------------------------------------------------------------

bool VltMgr::WriteBody(CFile& file, int32_t* error, KwProgress* progress) {
  // A save writes into a sibling "<target>.~XXXXXX.tmp" first: the target's name decides.
  KwString name = file.GetFilePath();
  if (const size_t cut = name.rfind(u".~"); cut != KwString::npos && EndsWithNoCase(name, u".tmp")) name.resize(cut);
  if (m_netParams && EndsWithNoCase(name, u".vltl")) return WriteNetProject(file, error, progress, 0) != 0;
  return _Write(file, error, progress, kVltMaskAll) != 0;
}

namespace {

VltInfoBlock ProjectInfoBlock(VltMgr& project) {
  VltInfoBlock block(VltInfoBlock::kKindProject);
  if (VltProjectFileParts* parts = VltFindFileParts(project)) {
    const auto& c = parts->carried;
    const int32_t carriedInt = int32_t(vlt_le::Get32(c.data() + 4));
    if (c[0] > 0 && carriedInt > 0) {
      FileStamp stamp;
      stamp.b0 = c[0], stamp.b1 = c[1], stamp.b2 = c[2], stamp.b3 = c[3];
      stamp.n = uint32_t(carriedInt);
      block.SetStamp(stamp);
    }
  }
  const KwString password = project.GetPassword();
  block.SetPassword(password.empty() ? nullptr : password.c_str());
  return block;
}

void WriteHeaderAt(CFile& file, uint64_t at, const VltProjectHeader& header) {
  const std::vector<uint8_t> bytes = header.Serialize();
  const int64_t end = int64_t(file.GetPosition());
  file.Seek(int64_t(at), CFile::begin);
  file.Write(bytes.data(), uint32_t(bytes.size()));
  file.Seek(end, CFile::begin);
}

}  // namespace

int32_t VltMgr::_Write(CFile& file, int32_t* error, KwProgress* progress, uint32_t mask) {
  using Io = VltProjectFileIo;
  const int64_t start = int64_t(file.GetPosition());
  if (progress) progress->SetStatusText(GetName());
  VltChildProgress child(progress);
  try {
    const VltInfoBlock block = ProjectInfoBlock(*this);
    if (!block.Write(&file)) return Fatal(error, kVltErrWriteFailed, u"VltMgr::_Write info block\n");
    const uint64_t headerAt = file.GetPosition();
    VltProjectHeader header;
    header.lockMode = GetLockModeValue();
    header.linkedLayerOption = uint8_t(m_linkedLayerOption);
    header.linkedDbOption = uint8_t(m_linkedDbOption);
    header.relativePaths = uint8_t(m_relativePaths);
    {
      const std::vector<uint8_t> placeholder = header.Serialize();
      file.Write(placeholder.data(), uint32_t(placeholder.size()));
    }
    auto& dir = header.dir;
    WriteSectionString(file, dir[kVltEntryTitle], GetName(), start, 0);

    // The sections in the order in which they stand in the file.
    static const int kOrder[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13, 14, 15, 16, 41, 17, 18,
                                 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 33, 34, 35, 36, 37, 38,
                                 39, 40, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56};
    for (int n : kOrder) {
      _FILEPTR& e = dir[size_t(n)];
      switch (n) {
        case kVltEntryLayers:
          if (!(mask & kVltBitLayers)) break;
          if (!Io::WriteLayers(*this, file, start, e, error, progress, child.get())) return 0;
          break;
        case kVltEntryLayerFolders:
        case kVltEntryRenderParamFolders:
        case kVltEntryDbFolders:
        case kVltEntryBkFolders: {
          const uint32_t bit = n == 2   ? kVltBitLayers
                               : n == 4 ? kVltBitRenderParams
                               : n == 9 ? kVltBitDbs
                                        : kVltBitBkProjects;
          if (!(mask & bit)) break;
          e.count = 2;
          Io::Begin(file, start, e);
          if (n == 2) WriteFolderTitles(*m_layers, file), WriteFolderBodies(*m_layers, file);
          if (n == 4) WriteFolderTitles(*m_renderParams, file), WriteFolderBodies(*m_renderParams, file);
          if (n == 9) WriteFolderTitles(*m_dbs, file), WriteFolderBodies(*m_dbs, file);
          if (n == 30) WriteFolderTitles(*m_backgrounds, file), WriteFolderBodies(*m_backgrounds, file);
          Io::End(file, start, e);
          break;
        }
        case kVltEntryRenderParams:
          if ((mask & kVltBitRenderParams) && !Io::WriteRenderParams(*this, file, start, e, error)) return 0;
          break;
        case kVltEntryDispModes:
          if ((mask & kVltBitDispModes) && !Io::WriteDispModes(*this, file, start, e, error)) return 0;
          break;
        case kVltEntryPalette:
          if ((mask & kVltBitPalette) && m_palette) {
            e.count = 1;
            Io::Begin(file, start, e);
            m_palette->WriteBody(file, nullptr, nullptr);
            Io::End(file, start, e);
          }
          break;
        case kVltEntryDbs:
          if ((mask & kVltBitDbs) && !Io::WriteDbs(*this, file, start, e, error, progress, child.get())) return 0;
          break;
        case kVltEntryMemo:
          if (mask & (1u << 10)) WriteSectionString(file, e, GetMemo(), start, 0);
          break;
        case kVltEntryScript:
          if (mask & (1u << 18)) {
            e.count = 1;
            Io::Begin(file, start, e);
            WriteScriptSection(file);
            Io::End(file, start, e);
          }
          break;
        case kVltEntryAreaMap:
          if (mask & kVltBitAreaMap) Io::WriteAreaMap(*this, file, start, e);
          break;
        case kVltEntryAttached:
          if (mask & (1u << 20)) WriteAttachedSection(file, e, start);
          break;
        case kVltEntryNamedBlobs:
          if (mask & (1u << 20)) WriteNamedBlobSection(file, e, start);
          break;
        case kVltEntryBkProjects:
          if (mask & kVltBitBkProjects) Io::WriteBkProjects(*this, file, start, e);
          break;
        case kVltEntryKeyList:
          if (mask & (1u << 10)) WriteKeyPairsSection(file, e, start);
          break;
        case kVltEntryNamedTexts:
          if (mask & (1u << 20)) WriteNamedTextSection(file, e, start);
          break;
        case kVltEntryXmlTree:
          if (mask & (1u << 10)) WriteXmlObjectSection(file, e, start);
          break;
        case kVltEntryShadowDbs:
          if (mask & kVltBitDbs) Io::WriteShadowDbs(*this, file, start, e);
          break;
        case kVltEntryLevels:
          WriteLevelBlock(file, e, start);
          break;
        case 15:
        case 50:
        case 52:
        case 55:
          if (mask & (1u << 11)) Io::WriteItemSection(*this, file, start, n, e);
          break;
        case 16:
          if (mask & (1u << 12)) Io::WriteItemSection(*this, file, start, n, e);
          break;
        case 17:
          if (mask & (1u << 13)) Io::WriteItemSection(*this, file, start, n, e);
          break;
        case 22:
          if (mask & (1u << 17)) Io::WriteItemSection(*this, file, start, n, e);
          break;
        case 28:
          if ((mask & (1u << 22)) && !Io::WriteShapeSection(*this, file, start, n, e, error, progress)) return 0;
          break;
        case 38:
          if ((mask & (1u << 26)) && !Io::WriteShapeSection(*this, file, start, n, e, error, progress)) return 0;
          break;
        case kVltEntrySysEnv:
          if ((mask & kVltBitSysEnv) && m_sysEnv) {
            e.count = 1;
            Io::Begin(file, start, e);
            m_sysEnv->WriteBlock(file);
            Io::End(file, start, e);
          }
          break;
        case kVltEntryPaletteWindows:
          if (mask & (1u << 14)) Io::WritePaletteWindows(*this, file, start, e);
          break;
        case kVltEntryPathAliases:
          if (m_pathAliases.size() >= 2) {
            e.count = int32_t(m_pathAliases.size() / 2);
            Io::Begin(file, start, e);
            for (size_t i = 0; i + 1 < m_pathAliases.size(); i += 2) {
              VltWritePath(file, m_pathAliases[i]);
              VltWritePath(file, m_pathAliases[i + 1]);
            }
            Io::End(file, start, e);
          }
          break;
        case kVltEntryNetParams:
          if (m_netParams) WriteSectionObject(file, e, m_netParams.get(), start, 0);
          break;
        case kVltEntryBookmarks:
          if ((mask & kVltBitSavedBy) && m_bookmarks) m_bookmarks->WriteSection(file, e, start);
          break;
        case kVltEntrySavedBy:
          // The reader takes this section under the same bit.
          if ((mask & kVltBitSavedBy) && m_savedBy) {
            e.count = 1;
            Io::Begin(file, start, e);
            m_savedBy->Write(file);
            Io::End(file, start, e);
          }
          break;
        default:
          if (const VltKeptSectionInfo* info = VltFindKeptSection(n); info && (info->bit == 0 || (mask & info->bit)))
            Io::WriteKept(*this, file, start, n, e);
          break;
      }
    }
    WriteHeaderAt(file, headerAt, header);
  } catch (const CFileException& ex) {
    KwSetLastErrorFromErrno(ex.m_lOsError > 0 ? int(ex.m_lOsError) : EIO, file.GetFilePath());
    return VltFail(error, kVltErrWriteFailed);
  }
  SetModified(0);
  return 1;
}

int32_t VltMgr::WriteNetProject(CFile& file, int32_t* error, KwProgress* progress, uint32_t mask) {
  if (!m_netParams) return VltFail(error, kVltErrWriteFailed, u"a network project without its server parameters");
  const int64_t start = int64_t(file.GetPosition());
  try {
    if (!ProjectInfoBlock(*this).Write(&file)) throw CFileException(CFileException::genericException, EIO, {});
    const uint64_t headerAt = file.GetPosition();
    VltProjectHeader header;
    header.netFlag = 1;
    const std::vector<uint8_t> placeholder = header.Serialize();
    file.Write(placeholder.data(), uint32_t(placeholder.size()));
    WriteSectionObject(file, header.dir[kVltEntryNetParams], m_netParams.get(), start, 0);
    WriteSectionString(file, header.dir[kVltEntryTitle], GetName(), start, 0);
    if (mask & kVltBitDispModes) {
      int32_t modeError = 0;
      if (!VltProjectFileIo::WriteDispModes(*this, file, start, header.dir[kVltEntryDispModes], &modeError))
        return VltFail(error, modeError);
    }
    for (int n : {18, 26, 27, 28, 36, 38}) {
      _FILEPTR& e = header.dir[size_t(n)];
      if (n == 26 && (mask & (1u << 20))) WriteAttachedSection(file, e, start);
      if (n == 27 && (mask & (1u << 20))) WriteNamedBlobSection(file, e, start);
      if (n == 36 && (mask & kVltBitSavedBy) && m_bookmarks) m_bookmarks->WriteSection(file, e, start);
      if ((n == 28 && (mask & (1u << 22))) || (n == 38 && (mask & (1u << 26))))
        if (!VltProjectFileIo::WriteShapeSection(*this, file, start, n, e, error, progress)) return 0;
      const VltKeptSectionInfo* info = VltFindKeptSection(n);
      if (info && (mask & info->bit)) VltProjectFileIo::WriteKept(*this, file, start, n, e);
    }
    WriteHeaderAt(file, headerAt, header);
  } catch (const CFileException& ex) {
    KwSetLastErrorFromErrno(ex.m_lOsError > 0 ? int(ex.m_lOsError) : EIO, file.GetFilePath());
    return VltFail(error, kVltErrWriteFailed);
  }
  return 1;
}

int32_t VltMgr::WriteBkProject(CFile& file, VltMgr& background) {
  const int64_t r0 = int64_t(file.GetPosition());
  std::vector<uint8_t> record(kVltBkRecordSize, 0);
  vlt_le::Put32(&record[0], kVltBkRecordSize);
  vlt_le::Put32(&record[16], uint32_t(background.GetStatus()));
  file.Write(record.data(), uint32_t(record.size()));
  std::array<_FILEPTR_S, 5> entries{};
  const KwString path = background.GetPathName();
  if (background.m_netParams) {
    WriteSectionObjectV6(file, entries[0], background.m_netParams.get(), r0, 0);
  } else if (path.empty()) {
    entries[4].offset = int64_t(file.GetPosition()) - r0;
    background.WriteBody(file, nullptr, nullptr);
    entries[4].count = 1;
    entries[4].size = int32_t(int64_t(file.GetPosition()) - r0 - entries[4].offset);
  } else {
    const KwString owner = GetPathName();
    const KwString stored = owner.empty() ? path : KwMakeRelativePath(owner.c_str(), false, path.c_str(), false);
    WriteSectionStringV6(file, entries[1], stored, r0, 0);
  }
  KwBinaryWriter scale;
  background.m_scale.Write(scale);
  WriteSectionV6(file, entries[2], scale.Buffer().data(), 12, 1, r0, 0);

  // Display modes: the current one refreshed from the layers, then the others.
  background.m_dispMode->StoreFromProject(&background, false);
  std::vector<VltDispMode*> modes{background.m_dispMode.get()};
  background.m_dispModes->CollectItems(modes);
  entries[3].offset = int64_t(file.GetPosition()) - r0;
  entries[3].count = int32_t(modes.size());
  std::vector<_FILEPTR_S> table(modes.size());
  std::vector<uint8_t> zeros(modes.size() * _FILEPTR_S::kSize, 0);
  file.Write(zeros.data(), uint32_t(zeros.size()));
  for (size_t i = 0; i < modes.size(); ++i) {
    table[i].offset = int64_t(file.GetPosition()) - r0;
    table[i].count = 1;
    modes[i]->WriteBody(file, nullptr, nullptr);
    table[i].size = int32_t(int64_t(file.GetPosition()) - r0 - table[i].offset);
  }
  entries[3].size = int32_t(int64_t(file.GetPosition()) - r0 - entries[3].offset);
  KwBinaryWriter out;
  for (const _FILEPTR_S& e : table) e.Write(out);
  const int64_t end = int64_t(file.GetPosition());
  file.Seek(r0 + entries[3].offset, CFile::begin);
  VltWriteBuffer(file, out);
  KwBinaryWriter head;
  for (const _FILEPTR_S& e : entries) e.Write(head);
  file.Seek(r0 + 96, CFile::begin);
  VltWriteBuffer(file, head);
  file.Seek(end, CFile::begin);
  background.SetModified(0);
  background.m_dispModes->SetModifiedTree(0, false, kVltFolderWholeTree);
  background.m_dispMode->SetModified(0);
  return 1;
}
