// The version-5 project form: a container header of the older frame, a 2576-byte project
// header with a 256-entry section directory, and sections holding the project's objects in
// their own older body forms.
#include "model/project/legacy/VltProjectV5.h"

#include <array>
#include <cstring>

#include "foundation/KwCodePage.h"
#include "foundation/KwFile.h"
#include "foundation/KwPath.h"
#include "foundation/KwProgress.h"
#include "foundation/KwScrambler.h"
#include "model/base/VltFileHeader.h"
#include "model/base/VltKeptObject.h"
#include "model/project/VltMgr.h"
#include "model/project/file/VltProjectFileIo.h"
#include "model/project/legacy/VltOldRecords.h"
#include "platform/KwBinary.h"
#include "platform/KwLastError.h"

namespace {

using namespace vlt_old;

constexpr char kScrambledScriptHeader[] = "VT-Veltras/Vbsript";

// Reads exactly `count` bytes into a zeroed buffer; false on a short read.

// The list record of a section: its count, item offsets and, for the layer list, the
// current layer's number in its third word. Counts are bounded by the bytes really there.
bool ReadList(CFile& file, std::vector<int32_t>& offsets, int32_t* third = nullptr) {
  std::vector<uint8_t> head;
  if (!ReadRecord(file, head, kVltV5ListSize) || Word(head, 0) != kVltV5ListSize) return false;
  const int32_t count = Word(head, 4);
  if (third) *third = Word(head, 8);
  if (count < 0 || int64_t(count) * 4 > BytesLeft(file)) return false;
  std::vector<uint8_t> raw;
  if (!ReadRecord(file, raw, size_t(count) * 4)) return false;
  offsets.resize(size_t(count));
  for (int32_t i = 0; i < count; ++i) offsets[size_t(i)] = Word(raw, size_t(i) * 4);
  return true;
}

struct V5Entry {
  int32_t size = 0;
  int64_t offset = 0;
  bool present() const { return size > 0; }
};

// Adds a file-status record of a linked object.
VltFileStatus& AddStatus(std::vector<VltFileStatus>& list, int32_t kind, const KwString& stored,
                         const KwString& resolved) {
  VltFileStatus status;
  status.kind = kind;
  status.storedPath = stored;
  status.resolvedPath = resolved;
  list.push_back(std::move(status));
  return list.back();
}

// Hands a file that is no version-5 project to the version-4 reader from `start`. Its own
// code replaces ours only where the header was no version-5 header at all; a short or
// misshapen one keeps 102.
int32_t HandToV4(VltMgr& project, CFile& file, int64_t start, int32_t* error, KwProgress* progress, int32_t mask,
                 uint32_t code) {
  SetError(error, code);
  file.Seek(start, CFile::begin);
  int32_t v4Error = 0;
  if (project.ReadProjectV4(file, &v4Error, progress, mask)) {
    SetError(error, 0);
    return 1;
  }
  return VltFail(error, code == kVltErrOtherKind && v4Error ? v4Error : int32_t(code));
}

}  // namespace

KwString VltOldText(std::span<const uint8_t> bytes) {
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  text.resize(std::strlen(text.c_str()));
  KwString out;
  return KwMultiByteToString(out, text.c_str());
}

KwString VltReadOldText(CFile& file, int64_t length) {
  if (length <= 0) return {};
  length = std::min(length, std::max<int64_t>(0, BytesLeft(file)));
  std::vector<uint8_t> bytes(size_t(length), 0);
  const uint32_t n = file.Read(bytes.data(), uint32_t(length));
  bytes.resize(n);
  return VltOldText(bytes);
}

int CopyPlainScriptData(CFile& input, CFile& output, int32_t* flags) {
  if (flags) *flags = 0;
  std::vector<uint8_t> bytes(size_t(std::max<int64_t>(0, BytesLeft(input))));
  bytes.resize(input.Read(bytes.data(), uint32_t(bytes.size())));
  const size_t headerLength = sizeof kScrambledScriptHeader - 1;
  if (bytes.size() > headerLength && std::memcmp(bytes.data(), kScrambledScriptHeader, headerLength) == 0) return 0;
  if (!bytes.empty()) output.Write(bytes.data(), uint32_t(bytes.size()));
  return 1;
}

// One counter for every project form, so a chain that mixes forms is bounded as a whole.
int32_t VltLockAsStored(VltBase& object, int32_t lockMode) {
  if (lockMode == 0) {
    const bool ok = object.Lock(1);
    object.Lock(0);
    return ok ? 1 : 0;
  }
  return object.Lock(lockMode) ? 1 : 0;
}

VltAreaMapDepth::VltAreaMapDepth() { ++VltProjectDepth().areaMapRead; }
VltAreaMapDepth::~VltAreaMapDepth() { --VltProjectDepth().areaMapRead; }
int32_t VltAreaMapDepth::Current() { return VltProjectDepth().areaMapRead; }

void VltMgr::SetScriptEventBits(std::span<const int32_t> bits) {
  static constexpr int32_t kEvents[] = {1,  2,  3,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                        18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
  for (int32_t id : kEvents) {
    const size_t word = size_t(id / 32);
    if (word < bits.size() && (uint32_t(bits[word]) >> (id % 32)) & 1u) SetScriptValue(id, 1);
  }
}

int32_t VltMgr::ReadProjectV5(CFile& file, int32_t* error, KwProgress* progress) {
  const int64_t start = int64_t(file.GetPosition());
  auto toV4 = [&](uint32_t code) { return HandToV4(*this, file, start, error, progress, -1, code); };
  VltFileHeader header;
  if (!header.ReadFrom(file)) return toV4(kVltErrReadFailed);
  const std::string password = NarrowPassword(*this, 1023);
  int32_t checkError = 0;
  const bool accepted = header.Check(&checkError, password.empty() ? nullptr : password.c_str()) &&
                        header.GetKind() == VltFileHeader::kLegacyProject && header.GetVersion() >= 5;
  if (!accepted) {
    if (checkError == int32_t(kVltErrNeedsNewer) || checkError == int32_t(kVltErrPassword))
      return VltFail(error, checkError);
    return toV4(kVltErrOtherKind);
  }
  std::vector<uint8_t> projectHeader;
  if (!ReadRecord(file, projectHeader, kVltV5HeaderSize) || Word(projectHeader, 0) != kVltV5HeaderSize)
    return toV4(kVltErrReadFailed);
  if (Word(projectHeader, 20) != 0 || Word(projectHeader, 16) != 0) {
    file.Seek(start, CFile::begin);
    return ReadNetPointerV5(file, error, progress);
  }
  file.Seek(start, CFile::begin);
  return ReadProjectV5Body(file, error, progress, -1);
}

int32_t VltMgr::ReadProjectV5Body(CFile& file, int32_t* error, KwProgress* progress, int32_t mask) {
  VltNotifyLevelScope hold(0);
  const KwString projectPath = LinkBase(*this, file);
  SetPathName(projectPath);
  const int64_t start = int64_t(file.GetPosition());
  auto toV4 = [&](uint32_t code) { return HandToV4(*this, file, start, error, progress, mask, code); };

  VltFileHeader header;
  if (!header.ReadFrom(file)) return toV4(kVltErrReadFailed);
  const std::string password = NarrowPassword(*this, 255);
  int32_t checkError = 0;
  if (!(header.Check(&checkError, password.empty() ? nullptr : password.c_str()) &&
        header.GetKind() == VltFileHeader::kLegacyProject && header.GetVersion() >= 5)) {
    if (checkError == int32_t(kVltErrNeedsNewer) || checkError == int32_t(kVltErrPassword))
      return VltFail(error, checkError);
    return toV4(kVltErrOtherKind);
  }
  const std::string owner(header.GetPasswordText());
  {
    KwString ownerText;
    KwMultiByteToString(ownerText, owner.c_str());
    SetPassword(ownerText.c_str(), 0);
  }
  std::vector<uint8_t> projectHeader;
  if (!ReadRecord(file, projectHeader, kVltV5HeaderSize) || Word(projectHeader, 0) != kVltV5HeaderSize)
    return toV4(kVltErrReadFailed);
  if (!owner.empty()) {
    std::vector<uint8_t> copy;
    if (!ReadRecord(file, copy, kVltV5HeaderSize))
      return VltFail(error, kVltErrBadLegacyHeader,
                     u"project file (version 5): the header's password copy is cut short");
    KwUnscrambleBytes(copy.data(), copy.size(), owner.data(), owner.size());
    if (copy != projectHeader)
      return VltFail(error, kVltErrBadLegacyHeader,
                     u"project file (version 5): the header's password copy does not match");
  }
  std::array<V5Entry, kVltV5EntryCount> dir;
  for (int32_t i = 0; i < kVltV5EntryCount; ++i) {
    dir[size_t(i)].size = Word(projectHeader, 528 + size_t(i) * 8);
    dir[size_t(i)].offset = start + int64_t(Word(projectHeader, 528 + size_t(i) * 8 + 4));
  }
  auto wanted = [&](int32_t bit) { return (mask & bit) != 0; };
  auto at = [&](int entry) -> bool { return dir[size_t(entry)].present() && SeekTo(file, dir[size_t(entry)].offset); };

  if (at(0)) {
    const KwString name = VltReadOldText(file, std::min<int64_t>(dir[0].size, 0x10000));
    if (!name.empty()) SetName(name.c_str());
    SetModified(0);
  }

  const auto resolve = [&](const KwString& stored) { return KwMakeFullPath(stored, projectPath); };

  // ---- layers (1) and their folders (2) ----
  if (wanted(0x1) && at(1)) {
    int32_t current = 0;
    std::vector<int32_t> offsets;
    if (ReadList(file, offsets, &current)) {
      std::vector<VltLayer*> pending;
      for (int32_t offset : offsets) {
        if (!SeekTo(file, dir[1].offset + offset)) continue;
        std::vector<uint8_t> entry;
        if (!ReadRecord(file, entry, 160) || Word(entry, 0) != 160) continue;
        const int32_t status = Word(entry, 4);
        const int32_t lockMode = Word(entry, 8);
        const int32_t pathLength = Word(entry, 16);
        auto layer = std::make_unique<VltLayer>();
        int32_t readError = 0;
        if (pathLength <= 0) {
          if (layer->ReadOldBody(file, &readError, progress, -1)) {
            layer->SetStatus(status);
            layer->SetNoFile(1);
            pending.push_back(layer.release());
          } else {
            if (readError == kVltErrCancelledRead) {
              for (VltLayer* done : pending) delete done;
              return VltFail(error, kVltErrCancelledRead);
            }
            pending.push_back(nullptr);
          }
          continue;
        }
        const KwString stored = VltReadOldText(file, pathLength);
        const KwString resolved = resolve(stored);
        VltFileStatus record;
        record.kind = 2;
        record.storedPath = stored;
        record.resolvedPath = resolved;
        if (LoadLinkedLocal(*layer, projectPath, resolved, &readError, progress)) {
          record.found = 1;
          record.lockMode = lockMode;
          layer->SetStatus(status);
          record.lockResult = VltLockAsStored(*layer, lockMode);
          pending.push_back(layer.release());
        } else {
          if (readError == kVltErrCancelledRead) {
            for (VltLayer* done : pending) delete done;
            return VltFail(error, kVltErrCancelledRead);
          }
          record.error = readError;
          pending.push_back(nullptr);
        }
        GetFileStates().push_back(std::move(record));
      }
      for (VltLayer* layer : pending)
        if (layer) layer->SetOwner(this);
      PlaceInFoldersV5(*GetLayerRoot(), file, at(2), pending);
      SetCurrentLayer(current, true);
      UpdateLayerOrder();
      GetLayerRoot()->SetTitle(GetName().c_str());
      GetLayerRoot()->SetModifiedTree(0, false, kVltFolderWholeTree);
    }
  }

  // ---- rendering-parameter sets (3) and their folders (4) ----
  if (wanted(0x4) && at(3)) {
    std::vector<int32_t> offsets;
    if (ReadList(file, offsets)) {
      std::vector<RenderParams*> pending;
      for (int32_t offset : offsets) {
        const int64_t item = dir[3].offset + offset;
        if (!SeekTo(file, item)) continue;
        auto params = std::make_unique<RenderParams>();
        std::vector<uint8_t> link;
        bool ok = false;
        if (ReadRecord(file, link, kVltV5LinkRecordSize) && Word(link, 0) == kVltV5LinkRecordSize) {
          const KwString stored = VltReadOldText(file, std::min(Word(link, 4), 1024));
          ok = !stored.empty() && LoadLinkedLocal(*params, projectPath, resolve(stored), nullptr, nullptr);
        } else {
          file.Seek(item, CFile::begin);
          ok = params->ReadLegacyBinary(file, nullptr, nullptr) != 0;
        }
        if (ok) {
          params->SetOwner(this);
          params->SetModified(0);
          pending.push_back(params.release());
        } else {
          pending.push_back(nullptr);
        }
      }
      PlaceInFoldersV5(*GetRenderParamsFolder(), file, at(4), pending);
      GetRenderParamsFolder()->SetTitle(GetName().c_str());
      GetRenderParamsFolder()->SetModifiedTree(0, false, kVltFolderWholeTree);
    }
  }

  // ---- display modes (5) ----
  if (wanted(0x8) && at(5)) {
    std::vector<int32_t> offsets;
    if (ReadList(file, offsets)) {
      for (size_t i = 0; i < offsets.size(); ++i) {
        if (!SeekTo(file, dir[5].offset + offsets[i])) continue;
        auto mode = std::make_unique<VltDispMode>();
        if (!mode->ReadLegacyBinary(file, nullptr)) continue;
        if (i == 0)
          CopyDispMode(this, mode.get());
        else
          AddDispMode(mode.release(), false);
      }
    }
    GetDispModeFolder()->SetModifiedTree(0, false, kVltFolderWholeTree);
    GetDispMode()->SetModified(0);
  }

  // ---- the system palette (6) ----
  if (wanted(0x10) && at(6)) {
    auto palette = std::make_unique<RenderParams>();
    if (palette->ReadLegacyBinary(file, nullptr, nullptr)) {
      palette->SetModified(0);
      SetDefaultRenderParams(palette.release());
    }
  }

  // ---- system environment (7) ----
  if (wanted(0x20) && at(7)) {
    std::vector<uint8_t> block;
    if (ReadRecord(file, block, VltSysEnv::kOldBlockSize)) GetSysEnv()->ReadOldBlock(block);
  }

  // ---- attribute databases (8) and their folders (9) ----
  if (wanted(0x2) && at(8)) {
    std::vector<int32_t> offsets;
    if (ReadList(file, offsets)) {
      std::vector<VltDb*> pending;
      for (int32_t offset : offsets) {
        if (!SeekTo(file, dir[8].offset + offset)) continue;
        std::vector<uint8_t> entry;
        if (!ReadRecord(file, entry, 176) || Word(entry, 0) != 176) continue;
        const int64_t after = int64_t(file.GetPosition());
        const int32_t status = Word(entry, 4);
        const int32_t lockMode = Word(entry, 8);
        const int32_t pathLength = Word(entry, 16);
        auto db = std::make_unique<VltDb>();
        db->SetPathName(projectPath);
        db->SetOwner(this);
        int32_t readError = 0;
        bool ok = false;
        if (pathLength <= 0) {
          ok = db->ReadRazOld(file, &readError, progress, 255) != 0;
          if (ok) {
            db->SetStatus(status);
            db->SetNoFile(1);
            if (readError == kVltErrDbLinkUnconnected) {
              VltFileStatus& record = AddStatus(GetFileStates(), 3, db->GetDaoLink().Texts[1], KwString());
              record.found = 1;
              record.error = kVltErrDbLinkUnconnected;
            }
          }
        } else {
          const KwString stored = VltReadOldText(file, pathLength);
          VltFileStatus record;
          record.kind = 3;
          record.storedPath = stored;
          record.resolvedPath = resolve(stored);
          ok = LoadLinkedLocal(*db, projectPath, record.resolvedPath, &readError, progress);
          if (ok) {
            record.found = 1;
            record.lockMode = lockMode;
            db->SetStatus(status);
            record.lockResult = VltLockAsStored(*db, lockMode);
          } else {
            record.error = readError;
          }
          if (readError != kVltErrCancelledRead) GetFileStates().push_back(std::move(record));
        }
        if (!ok && readError == kVltErrCancelledRead) {
          for (VltDb* done : pending) delete done;
          return VltFail(error, kVltErrCancelledRead);
        }
        if (ok && Word(entry, 32) != 0 && Word(entry, 36) > 0 && SeekTo(file, after + Word(entry, 40)) &&
            Word(entry, 36) <= BytesLeft(file)) {
          std::vector<uint8_t> blob(size_t(Word(entry, 36)));
          if (file.Read(blob.data(), uint32_t(blob.size())) == blob.size()) {
            auto memory = std::make_unique<KwMemFile>();
            memory->Write(blob.data(), uint32_t(blob.size()));
            db->SetAttachedFile(kVltOldBlobId, std::move(memory));
          }
        }
        pending.push_back(ok ? db.release() : nullptr);
      }
      PlaceInFoldersV5(*GetDbFolder(), file, at(9), pending);
      GetDbFolder()->SetTitle(GetName().c_str());
      GetDbFolder()->SetModifiedTree(0, false, kVltFolderWholeTree);
    }
  }

  // ---- the project's old attached blob (10) ----
  if (wanted(0x40) && at(10) && dir[10].size <= BytesLeft(file)) {
    std::vector<uint8_t> blob(size_t(dir[10].size));
    if (file.Read(blob.data(), uint32_t(blob.size())) == blob.size()) {
      auto memory = std::make_unique<KwMemFile>();
      memory->Write(blob.data(), uint32_t(blob.size()));
      SetAttachedFile(kVltOldBlobId, std::move(memory));
    }
  }

  // ---- memo (14) ----
  if (wanted(0x400) && at(14)) SetMemo(VltReadOldText(file, std::min<int64_t>(dir[14].size, 0x4000000)));

  // ---- palette-window parameter sets (19), offsets from the start ----
  if (wanted(0x4000) && at(19)) {
    std::vector<int32_t> offsets;
    if (ReadList(file, offsets)) {
      for (int32_t offset : offsets) {
        if (!SeekTo(file, start + offset)) continue;
        auto params = std::make_unique<RenderParams>();
        if (params->ReadLegacyBinary(file, nullptr, nullptr)) PaletteWindows().push_back(std::move(params));
      }
    }
  }

  // ---- project script (24) ----
  if (wanted(0x40000) && at(24)) {
    std::vector<uint8_t> record;
    if (ReadRecord(file, record, 528) && Word(record, 0) == 528) {
      const int32_t size = Word(record, 4);
      if (size > 0 && size <= BytesLeft(file)) {
        std::vector<uint8_t> data(static_cast<size_t>(size));
        if (file.Read(data.data(), uint32_t(size)) == uint32_t(size)) {
          KwMemFile input;
          input.Write(data.data(), uint32_t(size));
          input.Seek(0, CFile::begin);
          KwMemFile output;
          if (CopyPlainScriptData(input, output, nullptr)) {
            const uint8_t zeros[2] = {0, 0};
            output.Write(zeros, 2);
            output.Seek(0, CFile::begin);
            std::vector<char> text(size_t(output.GetLength()));
            output.Read(text.data(), uint32_t(text.size()));
            KwString script;
            KwMultiByteToString(script, text.data());
            SetScriptText(script.c_str(), 0);
          }
        }
      }
      std::array<int32_t, 1> bits{Word(record, 16)};
      SetScriptEventBits(bits);
    }
  }

  // ---- area-map project (25) ----
  if (wanted(0x80000) && at(25) && VltAreaMapDepth::Current() < kVltAreaMapMaxDepth) {
    std::vector<uint8_t> record;
    if (ReadRecord(file, record, 528) && Word(record, 0) == 528) {
      VltAreaMapDepth depth;
      const int32_t pathLength = Word(record, 4);
      auto areaMap = std::make_unique<VltMgr>(1);
      if (pathLength > 0) {
        const KwString stored = VltReadOldText(file, pathLength);
        VltFileStatus& status = AddStatus(GetFileStates(), 0, stored, resolve(stored));
        int32_t loadError = 0;
        if (LoadLinkedLocal(*areaMap, projectPath, status.resolvedPath, &loadError, nullptr)) {
          areaMap->GetDbFolder()->SetOwnsItemsAll(1);
          SetAreaMap(areaMap.release());
          status.found = 1;
          status.lockResult = 1;
        } else {
          status.error = loadError;
        }
      } else if (areaMap->ReadProjectV5(file, nullptr, nullptr)) {
        areaMap->GetDbFolder()->SetOwnsItemsAll(1);
        SetAreaMap(areaMap.release());
      }
    }
  }

  // ---- attached data (26): the entry's size is the count ----
  if (wanted(0x100000) && at(26) && int64_t(dir[26].size) * 32 <= BytesLeft(file)) {
    std::vector<uint8_t> entries;
    if (ReadRecord(file, entries, size_t(dir[26].size) * 32)) {
      for (int32_t i = 0; i < dir[26].size; ++i) {
        const size_t at32 = size_t(i) * 32;
        const int32_t id = Word(entries, at32);
        const int32_t size = Word(entries, at32 + 8);
        if (size <= 0 || !SeekTo(file, dir[26].offset + Word(entries, at32 + 4)) || size > BytesLeft(file)) continue;
        std::vector<uint8_t> data(static_cast<size_t>(size));
        if (file.Read(data.data(), uint32_t(size)) != uint32_t(size)) continue;
        auto memory = std::make_unique<KwMemFile>();
        memory->Write(data.data(), uint32_t(size));
        SetAttachedFile(id == 2 ? 258 : id, std::move(memory));
      }
    }
  }

  // ---- quick shapes (27): a link record, then the path text or the embedded body ----
  if (wanted(0x400000) && at(27)) {
    std::vector<uint8_t> link;
    if (ReadRecord(file, link, kVltV5LinkRecordSize) && Word(link, 0) == kVltV5LinkRecordSize) {
      if (const int32_t pathLength = Word(link, 4); pathLength > 0) {
        const KwString stored = VltReadOldText(file, std::min(pathLength, 1024));
        std::unique_ptr<VltBase> shapes = VltCreateHandoff(u"VltQShape");
        // A set that cannot be read now is kept by its path, so a save keeps the link.
        if (!shapes || dynamic_cast<VltKeptObject*>(shapes.get()) ||
            !LoadLinkedLocal(*shapes, projectPath, resolve(stored), nullptr, nullptr)) {
          shapes = std::make_unique<VltKeptObject>(u"VltQShape");
          shapes->SetPathName(stored);
        }
        shapes->SetOwner(this);
        shapes->SetModified(0);
        Held().quickShapes = std::move(shapes);
      } else {
        // The embedded body follows the record as it does the current form's shape block.
        _FILEPTR entry;
        entry.count = 1;
        entry.size = dir[27].size;
        entry.offset = dir[27].offset - start;
        VltProjectFileIo::ReadShapeSection(*this, file, start, 28, entry);
      }
    }
  }

  // ---- background projects (28) and their folders (29) ----
  if (wanted(0x800000) && at(28)) ReadBkProjectsV5(file, dir[28].offset, dir[29].present() ? dir[29].offset : -1);

  UpdateLayerOrder();
  if (wanted(0x1) && GetLayerRoot()->GetItemCount(kVltFolderWholeTree) == 0) {
    return VltFail(error, kVltErrNoLayers, u"project file (version 5): the project holds no layer");
  }
  SetModified(0);
  SetFormatVersion(500);
  SetError(error, 0);
  return 1;
}
