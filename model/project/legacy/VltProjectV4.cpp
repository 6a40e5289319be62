// The version-4 project form, the oldest one still opened: the container header of the
// older frame, a 1548-byte project header, the layer records right behind it, and sections
// through a 128-entry directory. Offsets are file positions as they stand.
#include <array>

#include "foundation/KwFile.h"
#include "foundation/KwPath.h"
#include "model/base/VltFileHeader.h"
#include "model/project/VltMgr.h"
#include "model/project/legacy/VltOldRecords.h"
#include "model/project/legacy/VltProjectV5.h"
#include "platform/KwLastError.h"

namespace {

using namespace vlt_old;

constexpr int32_t kLayerRecordSize = 496;
constexpr int32_t kDbRecordSize = 496;
constexpr int32_t kFolderRecordSize = 64;

// The folder records of the current form (64-byte head, then the UTF-16 title), depth
// first, items taken from the front of the pending list.
template <class T>
int ReadFolderTreeV4(VltFolder<T>& folder, CFile& file, std::vector<T*>& pending, size_t& next) {
  const auto readHead = [](CFile& in, VltOldFolderHead& head) {
    std::vector<uint8_t> record;
    if (!ReadRecord(in, record, kFolderRecordSize) || Word(record, 0) != kFolderRecordSize) return false;
    const int32_t titleLength = Word(record, 12);
    if (titleLength < 0 || int64_t(titleLength) * 2 > BytesLeft(in)) return false;
    std::vector<uint8_t> raw;
    if (!ReadRecord(in, raw, size_t(titleLength) * 2)) return false;
    head.title.assign(size_t(titleLength), u'\0');
    for (int32_t i = 0; i < titleLength; ++i)
      head.title[size_t(i)] = char16_t(raw[2 * size_t(i)] | raw[2 * size_t(i) + 1] << 8);
    head.items = Word(record, 8);
    head.subfolders = Word(record, 4);
    return true;
  };
  return ReadOldFolderTree(folder, file, pending, next, kFolderRecordSize, readHead);
}

// Places the pending objects in a root folder: through the folder records at `entry` when
// there are any, else in list order. What the records do not place goes to the root too.
// False when the records are there but their first one is not.
template <class T>
bool PlaceInFolders(VltFolder<T>& root, CFile& file, const std::array<std::pair<int32_t, int32_t>, 128>& dir, int entry,
                    std::vector<T*>& pending) {
  size_t next = 0;
  bool ok = true;
  if (dir[size_t(entry)].first > 0) {
    ok = SeekTo(file, dir[size_t(entry)].second) && ReadFolderTreeV4(root, file, pending, next);
    if (!ok) next = 0;
  }
  for (size_t i = next; i < pending.size(); ++i)
    if (pending[i]) root.AddItem(pending[i]);
  return ok;
}

}  // namespace

int ReadProjectHeaderV4(CFile& file, VltFileHeader& header, std::vector<uint8_t>& projectHeader, int32_t* error) {
  if (!header.ReadFrom(file)) return VltFail(error, kVltErrReadFailed, u"project file: the file header is cut short");
  int32_t checkError = 0;
  if (!header.Check(&checkError, nullptr)) return VltFail(error, checkError ? checkError : kVltErrBadLegacyHeader);
  if (header.GetKind() != VltFileHeader::kLegacyProject)
    return VltFail(error, kVltErrOtherKind, u"project file: the file is no project of any form this program reads");
  if (!ReadRecord(file, projectHeader, kVltV4HeaderSize))
    return VltFail(error, kVltErrReadFailed, u"project file (version 4): the project header is cut short");
  if (Word(projectHeader, 0) != kVltV4HeaderSize)
    return VltFail(error, kVltErrBroken, u"project file (version 4): the project header has the wrong size");
  return 1;
}

int32_t VltMgr::ReadProjectV4(CFile& file, int32_t* error, KwProgress* progress, int32_t mask) {
  VltNotifyLevelScope hold(0);
  VltFileHeader header;
  std::vector<uint8_t> projectHeader;
  if (!ReadProjectHeaderV4(file, header, projectHeader, error)) return 0;
  const KwString projectPath = LinkBase(*this, file);
  SetPathName(projectPath);
  SetLockModeValue(Word(projectHeader, 4));
  std::array<std::pair<int32_t, int32_t>, 128> dir;  // size, offset
  for (size_t i = 0; i < dir.size(); ++i) dir[i] = {Word(projectHeader, 524 + i * 8), Word(projectHeader, 528 + i * 8)};
  auto wanted = [&](int32_t bit) { return (mask & bit) != 0; };
  auto fail = [&](uint32_t code, auto& pending, KwStringView detail = {}) {
    VltFail(error, int32_t(code), detail);
    for (auto* object : pending) delete object;
    return 0;
  };

  if (wanted(0x1)) {
    std::vector<VltLayer*> pending;
    const int32_t layerCount = Word(projectHeader, 8);
    for (int32_t i = 0; i < layerCount; ++i) {
      std::vector<uint8_t> record;
      if (!ReadRecord(file, record, kLayerRecordSize))
        return fail(kVltErrReadFailed, pending, u"project file (version 4): a layer record is cut short");
      if (Word(record, 0) != kLayerRecordSize)
        return fail(kVltErrBroken, pending, u"project file (version 4): a layer record has the wrong size");
      auto layer = std::make_unique<VltLayer>();
      int32_t readError = 0;
      if (Word(record, 368) != 0) {
        if (layer->ReadBody(file, &readError, progress)) {
          layer->SetStatus(Word(record, 4));
          layer->SetNoFile(1);
          pending.push_back(layer.release());
        } else {
          if (readError == kVltErrCancelledRead) return fail(kVltErrCancelledRead, pending);
          pending.push_back(nullptr);  // its place in the folder records stays taken
        }
        continue;
      }
      VltFileStatus status;
      status.kind = 1;
      status.storedPath = VltOldText({record.data() + 8, 360});
      status.resolvedPath = KwMakeFullPath(status.storedPath, projectPath);
      const int64_t after = int64_t(file.GetPosition());
      if (LoadLinkedLocal(*layer, projectPath, status.resolvedPath, &readError, progress)) {
        status.found = 1;
        status.lockMode = Word(record, 372);
        layer->SetStatus(Word(record, 4));
        status.lockResult = VltLockAsStored(*layer, status.lockMode);
        pending.push_back(layer.release());
      } else {
        if (readError == kVltErrCancelledRead) return fail(kVltErrCancelledRead, pending);
        status.error = readError;
        pending.push_back(nullptr);  // its place in the folder records stays taken
      }
      file.Seek(after, CFile::begin);
      GetFileStates().push_back(std::move(status));
    }
    for (VltLayer* layer : pending)
      if (layer) layer->SetOwner(this);
    if (!PlaceInFolders(*GetLayerRoot(), file, dir, 30, pending))
      return VltFail(error, kVltErrBroken, u"project file (version 4): the layer folders are damaged");
    if (const VltLayer* current = GetLayerRoot()->GetItemAt(Word(projectHeader, 12)))
      SetCurrentLayer(int32_t(current->GetId()), false);
    UpdateLayerOrder();
    GetLayerRoot()->SetTitle(GetName().c_str());
  }

  if (dir[0].first > 0 && SeekTo(file, dir[0].second)) {
    const KwString name = VltReadOldText(file, std::min(dir[0].first, 0x10000));
    if (!name.empty()) {
      VltBase::SetName(name.c_str());
      GetLayerRoot()->SetTitle(name.c_str());
    }
  }

  if (wanted(0x4) && dir[1].first > 0 && SeekTo(file, dir[1].second)) {
    std::vector<uint8_t> list;
    std::vector<RenderParams*> pending;
    if (ReadRecord(file, list, 72) && Word(list, 4) > 0) {
      const PaletteWindowBlock fresh = RenderParams().Palette;
      for (int32_t i = 0; i < Word(list, 4); ++i) {
        auto params = std::make_unique<RenderParams>();
        if (!params->ReadBody(file, nullptr, nullptr)) break;
        params->SetPaletteWindow(fresh);
        params->SetModified(0);
        pending.push_back(params.release());
      }
    }
    for (RenderParams* params : pending) params->SetOwner(this);
    if (!PlaceInFolders(*GetRenderParamsFolder(), file, dir, 32, pending))
      return VltFail(error, kVltErrBroken, u"project file (version 4): the rendering-parameter folders are damaged");
    GetRenderParamsFolder()->SetTitle(GetName().c_str());
  }

  if (wanted(0x8) && dir[2].first > 0 && SeekTo(file, dir[2].second)) {
    std::vector<uint8_t> list;
    if (ReadRecord(file, list, 136) && Word(list, 4) > 0) {
      for (int32_t i = 0; i < Word(list, 4); ++i) {
        auto mode = std::make_unique<VltDispMode>();
        if (!mode->ReadBody(file, nullptr, nullptr)) break;
        if (i == 0) {
          CopyDispMode(this, mode.get());
        } else {
          mode->SetModified(0);
          AddDispMode(mode.release(), false);
        }
      }
    }
  }

  if (wanted(0x2) && dir[5].first > 0 && SeekTo(file, dir[5].second)) {
    std::vector<uint8_t> list;
    std::vector<VltDb*> pending;
    if (ReadRecord(file, list, 136) && Word(list, 4) > 0) {
      for (int32_t i = 0; i < Word(list, 4); ++i) {
        std::vector<uint8_t> record;
        // The list's count is outside data: the tables end where their records do.
        if (!ReadRecord(file, record, kDbRecordSize)) break;
        if (Word(record, 0) != kDbRecordSize) continue;
        std::unique_ptr<KwMemFile> blob;
        if (Word(record, 372) != 0) {
          std::vector<uint8_t> head;
          if (ReadRecord(file, head, 60) && Word(head, 4) > 0 && int64_t(Word(head, 4)) * 160 <= BytesLeft(file)) {
            std::vector<uint8_t> records;
            if (ReadRecord(file, records, size_t(Word(head, 4)) * 160)) {
              blob = std::make_unique<KwMemFile>();
              blob->Write(head.data(), uint32_t(head.size()));
              blob->Write(records.data(), uint32_t(records.size()));
            }
          }
        }
        auto db = std::make_unique<VltDb>();
        if (blob) db->SetAttachedFile(kVltOldBlobId, std::move(blob));
        int32_t readError = 0;
        if (Word(record, 364) != 0) {
          if (db->ReadBody(file, &readError, nullptr)) {
            db->SetNoFile(1);
            if (Word(record, 376) == 2) db->SetStatus(0);
            pending.push_back(db.release());
          } else {
            if (readError == kVltErrCancelledRead) SetError(error, kVltErrCancelledRead);
            pending.push_back(nullptr);
          }
          continue;
        }
        VltFileStatus status;
        status.kind = 2;
        status.storedPath = VltOldText({record.data() + 4, 360});
        status.resolvedPath = KwMakeFullPath(status.storedPath, projectPath);
        const int64_t after = int64_t(file.GetPosition());
        if (LoadLinkedLocal(*db, projectPath, status.resolvedPath, &readError, progress)) {
          status.found = 1;
          status.lockMode = Word(record, 368);
          status.lockResult = VltLockAsStored(*db, status.lockMode);
          if (Word(record, 376) == 2) db->SetStatus(0);
          pending.push_back(db.release());
          GetFileStates().push_back(std::move(status));
        } else {
          if (readError == kVltErrCancelledRead) SetError(error, kVltErrCancelledRead);
          pending.push_back(nullptr);
        }
        file.Seek(after, CFile::begin);
      }
    }
    for (VltDb* db : pending)
      if (db) db->SetOwner(this);
    if (!PlaceInFolders(*GetDbFolder(), file, dir, 31, pending))
      return VltFail(error, kVltErrBroken, u"project file (version 4): the table folders are damaged");
    GetDbFolder()->SetTitle(GetName().c_str());
  }

  if (wanted(0x400) && dir[10].first > 0 && SeekTo(file, dir[10].second))
    SetMemo(VltReadOldText(file, std::min(dir[10].first, 0x4000000)));

  UpdateLayerOrder();
  if (wanted(0x1) && GetLayerRoot()->GetItemCount(kVltFolderWholeTree) == 0) {
    return VltFail(error, kVltErrNoLayers, u"project file (version 4): the project holds no layer");
  }
  SetModified(0);
  SetFormatVersion(400);
  return 1;
}
