// The version-6 project form: the older info block (16-byte directory), a 1056-byte
// project header with 64 compact entries, and sections laid out much as in the current
// form, with 16-byte items. Read only; a project read from it is saved in the current
// form. Objects of classes this build does not link in are kept as the current reader
// keeps them (bytes written back unchanged), or left out where the form gives no length.
#include <typeinfo>
#include <array>
#include <charconv>
#include <deque>
#include <string>

#include "foundation/KwFile.h"
#include "foundation/KwGeneration.h"
#include "foundation/KwPath.h"
#include "foundation/KwProgress.h"
#include "model/base/GLLinkBase.h"
#include "model/base/VltBookMark.h"
#include "model/base/VltFileError.h"
#include "model/base/VltInfoBlock.h"
#include "model/base/VltKeptObject.h"
#include "model/project/VltNetConsent.h"
#include "model/project/file/VltProjectFileIo.h"
#include "model/project/file/VltProjectFolderIo.h"
#include "model/project/legacy/VltOldRecords.h"
#include "model/project/legacy/VltProjectV5.h"
#include "net/NetConnectParams.h"
#include "platform/KwLastError.h"

namespace {

using namespace vlt_old;

constexpr int kV6Entries = 64;
constexpr int32_t kV6ItemSize = 16;
constexpr int32_t kV6SavedBySize = 288;
constexpr int32_t kV6BkHeadSize = 64;
constexpr int32_t kMinPaletteBrushes = 4;
// File-status kinds of the linked objects this form has.
constexpr int32_t kStatusProject = 1;
constexpr int32_t kStatusDb = 3;

using Dir = std::array<_FILEPTR_S, kV6Entries>;

int32_t Word(const uint8_t* bytes, size_t at) { return int32_t(vlt_le::Get32(bytes + at)); }

Dir ParseDir(const uint8_t* header) {
  Dir dir{};
  for (int i = 0; i < kV6Entries; ++i) {
    const uint8_t* e = header + 32 + size_t(i) * kV6ItemSize;
    dir[size_t(i)].size = Word(e, 0);
    dir[size_t(i)].count = Word(e, 4);
    dir[size_t(i)].offset = int64_t(vlt_le::Get64(e + 8));
  }
  return dir;
}

bool SeekTo(CFile& file, int64_t start, int64_t offset) { return VltProjectFileIo::SeekTo(file, start, offset); }

struct ItemV6 {
  int32_t size = 0;
  int32_t kind = 0;
  int64_t offset = 0;
};

// The item table of an entry at its offset. The count is bounded by the entry's size
// (when it gives one) and by the bytes really there; items past those are not read.
std::vector<ItemV6> ReadItems(CFile& file, int64_t start, const _FILEPTR_S& e, int32_t count) {
  std::vector<ItemV6> items;
  if (count <= 0 || !SeekTo(file, start, e.offset)) return items;
  uint64_t n = uint64_t(count);
  if (e.size > 0) n = std::min<uint64_t>(n, uint64_t(e.size) / kV6ItemSize);
  n = std::min<uint64_t>(n, VltBytesLeft(file) / kV6ItemSize);
  std::vector<uint8_t> table(size_t(n) * kV6ItemSize);
  if (n == 0 || !VltReadExact(file, table.data(), table.size())) return items;
  items.resize(size_t(n));
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].size = Word(table.data(), i * kV6ItemSize);
    items[i].kind = Word(table.data(), i * kV6ItemSize + 4);
    items[i].offset = int64_t(vlt_le::Get64(table.data() + i * kV6ItemSize + 8));
  }
  return items;
}

// A new object of a later subsystem's family: the linked-in class when there is one, else
// a kept body.
template <class Item>
std::unique_ptr<Item> NewItem(KwStringView className) {
  std::unique_ptr<VltBase> made = VltCreateHandoff(className);
  if (auto* item = dynamic_cast<Item*>(made.get())) {
    made.release();
    return std::unique_ptr<Item>(item);
  }
  return std::make_unique<Item>();
}

// Reads an item's body at the file's position. A kept body has no reader of its own: it
// takes the item's size, which the file must hold.
bool ReadItemBody(VltBase& object, CFile& file, int32_t size) {
  if (auto* kept = dynamic_cast<VltKeptObject*>(&object)) kept->ExpectBodySize(size);
  return object.ReadBody(file, nullptr, nullptr);
}

// A 64-byte block at the file's position; false when short or its size is not 64.
bool ReadBlock(CFile& file, int32_t (&fields)[16]) {
  uint8_t block[kVltObjectBlockSize];
  if (!VltReadExact(file, block, sizeof block)) return false;
  for (int i = 0; i < 16; ++i) fields[i] = Word(block, size_t(4 * i));
  return fields[0] == kVltObjectBlockSize;
}

// The child progress of one object: begun here, ended on every way out.
struct ChildStep {
  KwProgress* child;
  ChildStep(KwProgress* parent, KwProgress* c, int64_t i, int64_t n) : child(c) {
    if (parent) parent->SetPos(i, n);
    if (child) child->Begin(0x11, 1, -1, -1, -1);
  }
  ~ChildStep() {
    if (child) child->End();
  }
};

template <class T>
void PlaceAll(VltFolder<T>& root, std::deque<T*>& pending) {
  for (T* object : pending)
    if (object && !root.AddItem(object)) delete object;
  pending.clear();
}

// Places a list section's objects through the folder titles of the tree entry (this form
// has no second pass); whatever the tree leaves goes to the root folder.
template <class T>
void PlaceV6(CFile& file, int64_t start, const _FILEPTR_S& tree, VltFolder<T>& root, std::deque<T*>& pending) {
  _FILEPTR titlesOnly;
  if (tree.count > 0) {
    titlesOnly.count = 1;
    titlesOnly.offset = tree.offset;
  }
  VltPlacePending(file, start, titlesOnly, root, pending);
}

// The decimal value of a text, 0 when it is none.
int32_t DecimalValue(const KwString& text) {
  std::string narrow;
  for (char16_t c : text) {
    if (c > 0x7F) break;
    narrow.push_back(char(c));
  }
  size_t at = narrow.find_first_not_of(" \t");
  if (at == std::string::npos) return 0;
  int32_t value = 0;
  std::from_chars(narrow.data() + at, narrow.data() + narrow.size(), value);
  return value;
}

// A text section of the older frame; absent (size or count 0 or less) gives an empty text.
KwString SectionText(CFile& file, const _FILEPTR_S& e, int64_t start, uint32_t flags) {
  KwString text;
  if (e.size > 0 && e.count > 0) ReadSectionStringV6(file, e, text, start, flags);
  return text;
}

// ---- the reader of the form --------------------------------------------------------------

// What one read needs beside the project: the file, its start, the progress objects and
// the base path that relative links are resolved against.
struct V6Read {
  VltMgr& p;
  CFile& f;
  int64_t start;
  Dir dir;
  KwProgress* progress;
  KwProgress* child;
  KwString base;
  int32_t headerFlags = 0;
  bool cancelled = false;

  // The path a linked object's stored path names: for a network project as stored,
  // else made absolute against the project file.
  KwString Resolve(const KwString& stored) const { return p.IsNetProject() ? stored : KwMakeFullPath(stored, base); }

  // The stored and resolved paths of a linked layer or database in the project's
  // generation: the first existing generation file from the project's own upwards, or the
  // path itself. Existence is tested on the resolved path, not against the working folder.
  void Generation(KwString& stored, KwString& resolved) const {
    VltProjectFileIo::GenerationPaths(p, stored, resolved, [this](const KwString& path) { return Resolve(path); });
  }

  // Loads a linked object into `object`: 1 from disk, 2 through the network, 0 not loaded
  // (the code in `code`), -1 when the server gave no file. A network load replaces the
  // object by a new one that reads the fetched file; nothing is fetched unless the user
  // agrees, and a local file outside the project's folder only with approval.
  template <class T>
  int LoadLinked(std::unique_ptr<T>& object, const KwString& resolved, int32_t netMode, int32_t* code,
                 KwProgress* loadProgress, KwProgress* netProgress) {
    if (!p.IsNetProject()) {
      if (!VltMayReadLinked(base, resolved, code)) return 0;
      return object->LoadFile(resolved, code, loadProgress) ? 1 : 0;
    }
    NetConnectParams* params = p.GetNetParams(false);
    if (!params || !VltAskNetConsent(params->m_serverUrl, resolved))
      return VltFail(code, kVltErrCannotOpen,
                     u"the linked file " + resolved + u" is on the server and was not fetched");
    std::unique_ptr<KwFile> fetched = p.OpenNetFile(resolved.c_str(), netMode, netProgress);
    if (!fetched) {
      SetError(code, 0);
      return -1;
    }
    fetched->Seek(0, CFile::begin);
    object = std::make_unique<T>();
    return object->ReadBody(*fetched, code, nullptr) ? 2 : 0;
  }

  void Layers();
  void Dbs();
  void RenderParamSets();
  void DispModes();
  void Pictures();
  void PrintSettings();
  void AreaMap();
  void BkProjects();
  void Connection(int entry);
};

void V6Read::Layers() {
  const _FILEPTR_S& e = dir[1];
  if (e.count <= 0 || !SeekTo(f, start, e.offset)) return;
  int32_t head[16];
  if (!ReadBlock(f, head)) return;
  // The item table follows the list head.
  _FILEPTR_S table = e;
  table.offset = e.offset + kVltObjectBlockSize;
  table.size = e.size > kVltObjectBlockSize ? e.size - kVltObjectBlockSize : 0;
  const std::vector<ItemV6> items = ReadItems(f, start, table, head[2]);
  const KwString password = p.GetPassword();
  std::deque<VltLayer*> pending;
  VltProjectFileParts& parts = VltFileParts(p);
  const int64_t n = int64_t(items.size());
  for (int64_t i = 0; i < n && !cancelled; ++i) {
    ChildStep step(progress, child, i, n);
    int32_t block[16];
    if (!SeekTo(f, start, items[size_t(i)].offset) || !ReadBlock(f, block)) continue;
    auto layer = std::make_unique<VltLayer>();
    layer->SetPassword(password.empty() ? nullptr : password.c_str(), p.GetPasswordKind());
    int32_t code = 0;
    if (block[3] < 1) {
      if (layer->ReadBody(f, &code, child)) {
        layer->SetNoFile(1);
      } else {
        layer.reset();
        cancelled = code == kVltErrCancelledRead;
      }
    } else {
      KwString stored, resolved;
      ReadStringV6(f, stored, 0);
      Generation(stored, resolved);
      VltFileStatus record{kStatusProject, 0, 0, 0, 0, stored, resolved};
      const int loaded = LoadLinked(layer, resolved, 0, &code, child, child);
      if (loaded == 1) {
        record.found = 1;
        record.lockMode = block[2];
        layer->SetStatus(block[1]);
        record.lockResult = VltLockAsStored(*layer, block[2]);
      } else if (loaded == 2) {
        record.found = 1;
        layer->SetStatus(block[1]);
      } else {
        // A missing layer keeps its place as a null, so the folder tree still deals the
        // following layers to their folders.
        record.error = code;
        layer.reset();
        cancelled = code == kVltErrCancelledRead;
      }
      if (!cancelled) p.GetFileStates().push_back(std::move(record));
    }
    if (layer && VltLayer::IsRegistered(layer.get())) {
      layer->SetStatus(block[1]);
      layer->SetDenyFlags(255, block[5]);
      if (block[6] != 0) parts.layerValues[layer->GetId()] = block[6];
    }
    pending.push_back(layer.release());
  }
  for (VltLayer* layer : pending)
    if (layer) layer->SetOwner(&p);
  if (cancelled) {
    PlaceAll(*p.GetLayerRoot(), pending);
    return;
  }
  PlaceV6(f, start, dir[2], *p.GetLayerRoot(), pending);
  p.SetCurrentLayer(head[1], true);
  p.UpdateLayerOrder();
  p.GetLayerRoot()->SetTitle(p.GetName().c_str());
  p.GetLayerRoot()->SetModifiedTree(0, false, kVltFolderWholeTree);
}

void V6Read::Dbs() {
  const _FILEPTR_S& e = dir[8];
  if (e.offset <= 0) return;
  const std::vector<ItemV6> items = ReadItems(f, start, e, e.count);
  const KwString password = p.GetPassword();
  std::deque<VltDb*> pending;
  const int64_t n = int64_t(items.size());
  for (int64_t i = 0; i < n && !cancelled; ++i) {
    ChildStep step(progress, child, i, n);
    int32_t block[16];
    if (!SeekTo(f, start, items[size_t(i)].offset) || !ReadBlock(f, block)) continue;
    // Field 8 (blob bytes in the current form) is not part of this form: the path or the
    // body follows the block directly.
    auto db = std::make_unique<VltDb>();
    db->SetCurrentFilePath(base);
    db->SetPassword(password.empty() ? nullptr : password.c_str(), p.GetPasswordKind());
    db->SetOwner(&p);
    int32_t code = 0;
    if (block[3] < 1) {
      const bool read = db->ReadBody(f, &code, child);
      if (read || code == kVltErrDbLinkUnconnected) {
        db->SetNoFile(1);
        if (code == kVltErrDbLinkUnconnected)
          p.GetFileStates().push_back({kStatusDb, 1, kVltErrDbLinkUnconnected, 0, 0, db->GetDaoLink().Texts[1], {}});
      } else {
        db.reset();
        cancelled = code == kVltErrCancelledRead;
      }
    } else {
      KwString stored, resolved;
      ReadStringV6(f, stored, 0);
      Generation(stored, resolved);
      VltFileStatus record{kStatusDb, 0, 0, 0, 0, stored, resolved};
      const int loaded = LoadLinked(db, resolved, 0, &code, child, nullptr);
      if (loaded == 1 || (loaded == 0 && code == kVltErrDbLinkUnconnected && db)) {
        record.found = 1;
        record.error = code == kVltErrDbLinkUnconnected ? code : 0;
        record.lockMode = block[4];
        db->SetStatus(block[1]);
        record.lockResult = VltLockAsStored(*db, block[4]);
      } else if (loaded == 2) {
        record.found = 1;
        db->SetStatus(block[1]);
      } else {
        record.error = code;
        db.reset();
        cancelled = code == kVltErrCancelledRead;
      }
      if (!cancelled) p.GetFileStates().push_back(std::move(record));
    }
    if (db) {
      db->SetOwner(&p);
      db->SetStatus(block[1]);
      db->SetDenyFlags(255, block[5]);
    }
    pending.push_back(db.release());
  }
  if (cancelled) {
    PlaceAll(*p.GetDbFolder(), pending);
    return;
  }
  PlaceV6(f, start, dir[9], *p.GetDbFolder(), pending);
  p.GetDbFolder()->SetModifiedTree(0, false, kVltFolderWholeTree);
}

void V6Read::RenderParamSets() {
  const _FILEPTR_S& e = dir[3];
  std::deque<RenderParams*> pending;
  for (const ItemV6& item : ReadItems(f, start, e, e.count)) {
    auto set = std::make_unique<RenderParams>();
    int32_t code = 0;
    if (!SeekTo(f, start, item.offset)) {
      set.reset();
    } else if (item.kind == 2) {
      KwString stored;
      ReadStringV6(f, stored, 0);
      if (LoadLinked(set, Resolve(stored), 0, &code, nullptr, nullptr) <= 0) set.reset();
    } else if (item.kind != 1 || !set->ReadBody(f, &code, nullptr)) {
      set.reset();
    }
    if (set) {
      set->SetOwner(&p);
      set->SetModified(0);
    }
    pending.push_back(set.release());
  }
  PlaceV6(f, start, dir[4], *p.GetRenderParamsFolder(), pending);
  p.GetRenderParamsFolder()->SetTitle(p.GetName().c_str());
  p.GetRenderParamsFolder()->SetModifiedTree(0, false, kVltFolderWholeTree);
}

void V6Read::DispModes() {
  const _FILEPTR_S& e = dir[5];
  const std::vector<ItemV6> items = ReadItems(f, start, e, e.count);
  for (size_t i = 0; i < items.size(); ++i) {
    if (!SeekTo(f, start, items[i].offset)) continue;
    auto mode = std::make_unique<VltDispMode>();
    if (!mode->ReadBody(f, nullptr, nullptr)) continue;
    if (i == 0)
      VltMgr::CopyDispMode(&p, mode.get());
    else
      p.AddDispMode(mode.release(), false);
  }
  p.GetDispModeFolder()->SetModifiedTree(0, false, kVltFolderWholeTree);
  p.GetDispMode()->SetModified(0);
}

void V6Read::Pictures() {
  for (const ItemV6& item : ReadItems(f, start, dir[16], dir[16].count)) {
    if (!SeekTo(f, start, item.offset)) continue;
    std::unique_ptr<VltPictureItem> picture = NewItem<VltPictureItem>(u"VltPicture");
    picture->SetOwner(&p);
    if (item.kind == 1) {
      KwString stored;
      ReadStringV6(f, stored, 0);
      const KwString resolved = Resolve(stored);
      picture->SetPathName(resolved);
      if (p.IsNetProject()) {
        int32_t code = 0;
        if (LoadLinked(picture, resolved, 0, &code, nullptr, nullptr) <= 0) continue;
        picture->SetPathName(resolved);
      } else if (const VltPictureItem& item = *picture;
                 typeid(item) != typeid(VltPictureItem) && VltMayReadLinked(base, resolved)) {
        // A linked picture stays in the project by its path whether or not it loads now;
        // the keeping item (no picture class linked in) has no reader and only keeps the path.
        picture->LoadFile(resolved, nullptr, nullptr);
        picture->SetPathName(resolved);
      }
    } else if (!ReadItemBody(*picture, f, item.size)) {
      continue;
    }
    VltPictureItem* raw = picture.release();
    if (!p.AddPicture(raw)) delete raw;
  }
  p.GetPictureFolder()->SetModifiedTree(0, false, kVltFolderWholeTree);
}

void V6Read::PrintSettings() {
  std::deque<VltPrintInfoItem*> pending;
  const std::vector<ItemV6> items = ReadItems(f, start, dir[22], dir[22].count);
  for (size_t i = 0; i < items.size(); ++i) {
    std::unique_ptr<VltPrintInfoItem> info = NewItem<VltPrintInfoItem>(u"VltPrintInfo");
    if (!SeekTo(f, start, items[i].offset) || !ReadItemBody(*info, f, items[i].size)) continue;
    if (i == 0) {
      p.SetPrintInfo(info.get());
      continue;
    }
    info->SetOwner(&p);
    info->SetModified(0);
    pending.push_back(info.release());
  }
  PlaceV6(f, start, dir[23], *p.GetPrintInfoFolder(), pending);
  p.GetPrintInfoFolder()->SetTitle(p.GetName().c_str());
  p.GetPrintInfoFolder()->SetModifiedTree(0, false, kVltFolderWholeTree);
}

void V6Read::AreaMap() {
  // Embedded and linked area maps both count toward the depth, so no file can nest
  // projects without end.
  if (VltAreaMapDepth::Current() >= kVltAreaMapMaxDepth) return;
  int32_t block[16];
  if (!SeekTo(f, start, dir[25].offset) || !ReadBlock(f, block)) return;
  VltAreaMapDepth depth;
  auto project = std::make_unique<VltMgr>(1);
  int32_t code = 0;
  if (block[1] < 1) {
    // Links inside an embedded project resolve beside the file being read.
    project->SetCurrentFilePath(base);
    if (project->ReadBody(f, &code, child)) {
      project->GetDbFolder()->SetOwnsItemsAll(1);
      p.SetAreaMap(project.release());
    }
    return;
  }
  KwString stored;
  ReadStringV6(f, stored, 0);
  const KwString resolved = Resolve(stored);
  VltFileStatus record{kStatusProject, 0, 0, 0, 0, stored, resolved};
  const int loaded = LoadLinked(project, resolved, 1, &code, child, nullptr);
  if (loaded > 0) {
    project->GetDbFolder()->SetOwnsItemsAll(1);
    p.SetAreaMap(project.release());
    record.found = 1;
    record.lockResult = 1;
  } else {
    record.error = code;
  }
  p.GetFileStates().push_back(std::move(record));
}

void V6Read::BkProjects() {
  // Background projects of background projects are never read, whatever their forms.
  int32_t& sections = VltProjectDepth().bkSection;
  if (sections > 0) return;
  VltDepthScope scope(sections);
  const _FILEPTR_S& e = dir[29];
  std::deque<VltMgr*> pending;
  for (const ItemV6& item : ReadItems(f, start, e, e.count)) {
    if (!SeekTo(f, start, item.offset)) continue;
    if (VltMgr* project = p.ReadBkProjectV6(f)) {
      project->SetOwner(&p);
      pending.push_back(project);
    }
  }
  PlaceV6(f, start, dir[30], *p.GetBackgroundFolder(), pending);
  p.GetBackgroundFolder()->SetTitle(p.GetName().c_str());
  p.GetBackgroundFolder()->SetModifiedTree(0, false, kVltFolderWholeTree);
}

// The server connection: its texts replace the project's connection. The password is
// kept obfuscated in the file and only in memory here; it is never shown or logged.
void V6Read::Connection(int entry) {
  if (!SeekTo(f, start, dir[size_t(entry)].offset)) return;
  NetConnectParams& params = *p.GetNetParams(true);
  KwString a, b, c;
  ReadStringV6(f, a, 0);
  ReadStringV6(f, b, kVltSectionScrambled);
  ReadStringV6(f, c, kVltSectionScrambled);
  if (entry == 31) {
    KwString path;
    ReadStringV6(f, path, kVltSectionScrambled);
    params.m_serverUrl = a;
    params.m_user = b;
    params.m_password = c;
    params.m_refPath = path;
    params.m_flags = headerFlags;
  } else {
    KwString number;
    ReadString(f, number, 0);
    params.m_serverName = a;
    params.m_serverText = b;
    params.m_refPath = c;
    params.m_serverNumber = DecimalValue(number);
  }
}

}  // namespace

int32_t VltMgr::ReadProjectV6(CFile& file, int32_t* error, KwProgress* progress, int32_t mask) {
  VltNotifyLevelScope quiet(0);
  const int64_t start = int64_t(file.GetPosition());
  const uint32_t bits = uint32_t(mask);
  auto older = [&]() -> int32_t {
    SetError(error, kVltErrOtherKind);
    file.Seek(start, CFile::begin);
    int32_t ownError = 0;
    if (!ReadProjectV5Body(file, &ownError, progress, mask))
      return VltFail(error, ownError ? ownError : kVltErrOtherKind);
    SetError(error, 0);
    return int32_t(1);
  };
  VltInfoBlockV6 block;
  int32_t blockError = 0;
  if (!block.Read(&file, &blockError) || block.GetKind() != VltInfoBlock::kKindProject ||
      block.GetFormat() < VltInfoBlock::kMinOlderFormat)
    return older();

  VltChildProgress child(progress);
  uint8_t header[kVltV6HeaderSize];
  if (!VltReadExact(file, header, sizeof header) || Word(header, 0) != kVltV6HeaderSize) {
    file.Seek(start, CFile::begin);
    return VltFail(error, kVltErrReadFailed, u"project file (version 6): the project header is cut short");
  }
  V6Read r{*this, file, start, ParseDir(header), progress, child.get(), GetCurrentFilePath(), Word(header, 8)};
  if (r.base.empty()) r.base = file.GetFilePath();
  const Dir& dir = r.dir;
  const auto present = [&](int n) { return dir[size_t(n)].count > 0; };
  const auto wanted = [&](uint32_t bit) { return bit == 0 || (bits & bit) != 0; };

  {
    const KwString name = SectionText(file, dir[0], start, 0);
    SetName(name.c_str());
    if (progress && !name.empty()) progress->SetStatusText(name);
  }

  using Io = VltProjectFileIo;
  // A later subsystem's object kept as the current reader keeps it, where the entry
  // gives its length.
  const auto keep = [&](int n) {
    if (dir[size_t(n)].size > 0) Io::ReadKept(*this, file, start, n, dir[size_t(n)].ToFilePtr());
  };
  try {
    if (wanted(0x1)) {
      r.Layers();
      GetLayerRoot()->SetModifiedTree(0, false, kVltFolderWholeTree);
    }
    if (!r.cancelled && wanted(0x4)) r.RenderParamSets();
    if (!r.cancelled && wanted(0x8)) r.DispModes();
    if (!r.cancelled && wanted(0x10) && present(6) && SeekTo(file, start, dir[6].offset)) {
      auto palette = std::make_unique<RenderParams>();
      if (palette->ReadBody(file, nullptr, nullptr) && palette->GetPolBrushCount() >= kMinPaletteBrushes) {
        palette->SetOwner(this);
        palette->SetModified(0);
        SetDefaultRenderParams(palette.release());
      }
    }
    if (!r.cancelled && wanted(0x20) && present(7) && SeekTo(file, start, dir[7].offset)) {
      auto env = std::make_unique<VltSysEnv>();
      if (env->ReadBlock(file, dir[7].size)) ReplaceSysEnv(std::move(env));
    }
    if (!r.cancelled && wanted(0x2)) {
      r.Dbs();
      GetDbFolder()->SetModifiedTree(0, false, kVltFolderWholeTree);
    }
    if (r.cancelled) return VltFail(error, kVltErrCancelledRead);
    if (wanted(0x80) && present(11)) keep(11);
    if (wanted(0x100) && present(12)) keep(12);
    if (wanted(0x200) && present(13)) keep(13);
    if (wanted(0x400) && present(14)) SetMemo(SectionText(file, dir[14], start, 0));
    if (wanted(0x800) && present(15)) keep(15);
    if (wanted(0x1000) && present(16)) r.Pictures();
    if (wanted(0x2000) && present(17)) {
      // The scale control after the TIN block is the project's default for TIN surfaces.
      int32_t tinBlock[16];
      uint8_t bytes[ScaleDispControl::kSize];
      if (SeekTo(file, start, dir[17].offset) && ReadBlock(file, tinBlock) && VltReadExact(file, bytes, sizeof bytes)) {
        KwBinaryReader in{std::span<const uint8_t>(bytes, sizeof bytes)};
        ScaleDispControl control;
        if (control.Read(in)) DefaultTinScale() = control;
      }
      keep(17);
    }
    if (wanted(0x10000) && present(18)) keep(18);
    if (wanted(0x4000) && present(19)) {
      for (const ItemV6& item : ReadItems(file, start, dir[19], dir[19].count)) {
        auto set = std::make_unique<RenderParams>();
        if (SeekTo(file, start, item.offset) && set->ReadBody(file, nullptr, nullptr))
          PaletteWindows().push_back(std::move(set));
      }
    }
    if (present(20) && SeekTo(file, start, dir[20].offset)) {
      // Every text takes at least its count: pairs past the bytes left are not there.
      const uint64_t pairs = std::min<uint64_t>(uint64_t(dir[20].count), VltBytesLeft(file) / 8);
      for (uint64_t i = 0; i < 2 * pairs; ++i) {
        KwString text;
        ReadStringV6(file, text, 0);
        ReadFileList().push_back(std::move(text));
      }
    }
    if (wanted(0x20000) && present(22)) r.PrintSettings();
    if (wanted(0x40000) && present(24) && SeekTo(file, start, dir[24].offset))
      // A linked script file is read where linked layers may be read; otherwise the link is
      // kept and its file left alone.
      ReadScriptSection(file, r.base.empty() ? nullptr : r.base.c_str(), nullptr, false, VltMayReadLinked);
    if (wanted(0x80000) && present(25)) r.AreaMap();
    if (wanted(0x100000) && present(26)) ReadBlobsSectionV6(file, dir[26], start);
    if (wanted(0x100000) && present(27)) ReadNamedBlobSectionV6(file, dir[27], start);
    // The quick-shape section has the current form's shape block.
    if (wanted(0x400000) && present(28)) Io::ReadShapeSection(*this, file, start, 28, dir[28].ToFilePtr());
    if (wanted(0x800000) && present(29)) r.BkProjects();
    if (present(31)) r.Connection(31);
    if (present(32)) r.Connection(32);
    if (wanted(0x400) && present(33)) ReadKeyPairsSectionV6(file, dir[33], start);
    if (wanted(0x100000) && present(34)) ReadNamedTextSectionV6(file, dir[34], start);
    if (wanted(0x400) && present(35)) ReadXmlObjectSection(file, dir[35].ToFilePtr(), start);
    if (wanted(0x1000000) && present(36) && GetBookMarks()) GetBookMarks()->ReadSectionV6(file, dir[36], start);
    if (wanted(0x2000000) && present(37) && SeekTo(file, start, dir[37].offset)) {
      auto savedBy = std::make_unique<GLLinkBase>();
      if (savedBy->ReadOld(file, kV6SavedBySize)) SetSavedBy(savedBy.release());
    }
  } catch (const CFileException&) {
    return VltFail(error, kVltErrReadFailed, u"project file (version 6): a section runs past the end of the file");
  }

  UpdateLayerOrder();
  if ((bits & 0x1) && GetLayerRoot()->GetItemCount(kVltFolderWholeTree) == 0) {
    return VltFail(error, kVltErrNoLayers, u"project file (version 6): the project holds no layer");
  }
  SetModified(0);
  SetFormatVersion(600);
  SetError(error, 0);
  return 1;
}

// ---- background-project entries ----------------------------------------------------------

VltMgr* VltMgr::ReadBkProjectV6(CFile& file) {
  const int64_t e0 = int64_t(file.GetPosition());
  uint8_t head[kV6BkHeadSize + 5 * kV6ItemSize];
  if (!VltReadExact(file, head, kV6BkHeadSize) || Word(head, 0) != kV6BkHeadSize) return nullptr;
  if (!VltReadExact(file, head + kV6BkHeadSize, 5 * kV6ItemSize)) return nullptr;
  std::array<_FILEPTR_S, 5> entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint8_t* e = head + kV6BkHeadSize + i * kV6ItemSize;
    entries[i] = {Word(e, 0), Word(e, 4), int64_t(vlt_le::Get64(e + 8))};
  }
  const int32_t status = Word(head, 4);
  const int32_t modeCount = Word(head, 8);
  const int32_t kind = Word(head, 16);
  const int32_t scaleOffset = Word(head, 20);
  int64_t afterTexts = int64_t(file.GetPosition());
  const auto text = [&](int i, uint32_t flags) {
    const _FILEPTR_S& e = entries[size_t(i)];
    if (e.size <= 0 || e.count <= 0) return KwString();
    KwString out = SectionText(file, e, e0, flags);
    afterTexts = int64_t(file.GetPosition());
    return out;
  };

  std::unique_ptr<VltMgr> project;
  if (kind == 1) {
    project = std::make_unique<VltMgr>(1);
    NetConnectParams& params = *project->GetNetParams(true);
    params.m_serverUrl = text(0, 0);
    params.m_user = text(1, kVltSectionScrambled);
    params.m_password = text(2, kVltSectionScrambled);
    params.m_refPath = text(3, kVltSectionScrambled);
    project->SetOwner(this);
    std::unique_ptr<KwFile> fetched;
    if (VltAskNetConsent(params.m_serverUrl, params.m_refPath)) fetched = params.GetFile(nullptr, 0, nullptr);
    if (!fetched) return nullptr;
    fetched->Seek(0, CFile::begin);
    int32_t code = 0;
    project->_Read(*fetched, &code, nullptr, kVltMaskNested);
  } else {
    const KwString stored = text(0, 0);
    const KwString base = GetCurrentFilePath().empty() ? file.GetFilePath() : GetCurrentFilePath();
    const KwString resolved = IsNetProject() ? stored : KwMakeFullPath(stored, base);
    project = std::make_unique<VltMgr>(1);
    project->SetOwner(this);
    int32_t code = 0;
    if (NetConnectParams* own = GetNetParams(false); own && own->IsConnected()) {
      std::unique_ptr<KwFile> fetched;
      if (!stored.empty() && VltAskNetConsent(own->m_serverUrl, resolved))
        fetched = own->GetFile(resolved.c_str(), 0, nullptr);
      if (!fetched) return nullptr;
      project->GetNetParams(true)->Copy(*own);
      fetched->Seek(0, CFile::begin);
      project->_Read(*fetched, &code, nullptr, kVltMaskNested);
    } else {
      std::unique_ptr<KwFile> in;
      if (stored.empty()) {
        // Nothing names a file: the project stays empty.
      } else if (IsAddress(resolved)) {
        if (VltAskNetConsent(resolved, resolved)) in = KwOpenFileEx(resolved, KwFile::kBuffered | kKwOpenAllowUrl);
      } else if (VltMayReadLinked(base, resolved)) {
        in = KwOpenFileEx(resolved, KwFile::kBuffered);
      }
      if (in) {
        project->SetCurrentFilePath(resolved);
        project->_Read(*in, &code, nullptr, kVltMaskNested);
      }
      project->SetPathName(resolved);
    }
  }

  if (modeCount > 0 && SeekTo(file, 0, afterTexts)) {
    _FILEPTR_S table;
    table.offset = afterTexts - e0;
    const std::vector<ItemV6> items = ReadItems(file, e0, table, modeCount);
    project->RemoveAllDispModes(true);
    for (size_t i = 0; i < items.size(); ++i) {
      if (!SeekTo(file, e0, items[i].offset)) continue;
      auto mode = std::make_unique<VltDispMode>();
      if (!mode->ReadBody(file, nullptr, nullptr)) continue;
      if (i == 0)
        CopyDispMode(project.get(), mode.get());
      else
        project->AddDispMode(mode.release(), false);
    }
    project->GetDispModeFolder()->SetModifiedTree(0, false, kVltFolderWholeTree);
    project->GetDispMode()->SetModified(0);
  }
  if (scaleOffset > 0 && SeekTo(file, e0, scaleOffset)) {
    uint8_t bytes[ScaleDispControl::kSize];
    if (VltReadExact(file, bytes, sizeof bytes)) {
      KwBinaryReader in{std::span<const uint8_t>(bytes, sizeof bytes)};
      ScaleDispControl control;
      if (control.Read(in)) project->SetScaleDispControl(control);
    }
  }
  project->SetOwner(this);
  project->GetDbFolder()->SetOwnsItemsAll(1);
  project->SetStatus(status);
  project->SetModified(0);
  return project.release();
}
