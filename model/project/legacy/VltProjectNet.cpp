// Project data of the version-5 form that lies elsewhere: network pointer files, whose
// project body is fetched from a server, and the background-project entries, each naming
// another project file by path or by a connection record. Nothing is fetched unless the
// user agrees.
#include <array>

#include "foundation/KwFile.h"
#include "foundation/KwPath.h"
#include "foundation/KwProgress.h"
#include "model/project/VltMgr.h"
#include "model/project/VltNetConsent.h"
#include "model/project/legacy/VltOldRecords.h"
#include "model/project/legacy/VltProjectV5.h"
#include "net/NetConnectParams.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"
#include "platform/KwString.h"
#include "platform/Runtime.h"

namespace {

using namespace vlt_old;

constexpr int32_t kConnectionSize = 400;

// The texts of a connection record; entries count from `base`. Leaves the file after the
// last text read.
std::array<KwString, 4> ConnectionTexts(CFile& file, const std::vector<uint8_t>& record, int64_t base) {
  std::array<KwString, 4> texts;
  for (size_t i = 0; i < texts.size(); ++i) {
    const int32_t size = Word(record, 16 + i * 8);
    if (size <= 0 || !SeekTo(file, base + Word(record, 20 + i * 8))) continue;
    texts[i] = VltReadOldText(file, std::min(size, 0x10000));
  }
  return texts;
}

// A fetch the user agreed to, through the connection parameters.
std::unique_ptr<KwFile> FetchAgreed(NetConnectParams& params, KwProgress* progress) {
  if (!VltAskNetConsent(params.m_serverUrl, params.m_refPath)) {
    KwSetLastError(kKwErrAccess, u"the project was not read from its server: the user did not agree");
    return nullptr;
  }
  return params.GetFile(nullptr, 0, progress);
}

// Reads the display-mode list of the older forms into a project: the first mode becomes
// its current display mode, the later ones named display modes.
void ReadDispModeList(VltMgr& project, CFile& file, int64_t base) {
  std::vector<uint8_t> head;
  if (ReadRecord(file, head, kVltV5ListSize) && Word(head, 0) == kVltV5ListSize) {
    const int32_t count = Word(head, 4);
    const int64_t left = int64_t(file.GetLength()) - int64_t(file.GetPosition());
    std::vector<uint8_t> raw;
    if (count >= 0 && int64_t(count) * 4 <= left && ReadRecord(file, raw, size_t(count) * 4)) {
      project.RemoveAllDispModes(true);
      bool first = true;
      for (int32_t i = 0; i < count; ++i) {
        if (!SeekTo(file, base + Word(raw, size_t(i) * 4))) continue;
        auto mode = std::make_unique<VltDispMode>();
        if (!mode->ReadLegacyBinary(file, nullptr)) continue;
        if (first)
          VltMgr::CopyDispMode(&project, mode.get());
        else
          project.AddDispMode(mode.release(), false);
        first = false;
      }
    }
  }
  project.GetDispModeFolder()->SetModifiedTree(0, false, kVltFolderWholeTree);
  project.GetDispMode()->SetModified(0);
}

}  // namespace

bool VltAskNetConsent(const KwString& server, const KwString& path) {
  Runtime* runtime = Runtime::Current();
  const VltNetConsent* consent = runtime ? runtime->Find<VltNetConsent>() : nullptr;
  return consent && consent->ask && consent->ask(server, path);
}

int32_t VltMgr::ReadNetPointerV5(CFile& file, int32_t* error, KwProgress* progress) {
  const int64_t start = int64_t(file.GetPosition());
  std::vector<uint8_t> header;
  if (!SeekTo(file, start + 496) || !ReadRecord(file, header, kVltV5HeaderSize))
    return VltFail(error, kVltErrReadFailed, u"server project pointer: the header is cut short");
  const bool firstKind = Word(header, 20) != 0;
  const int64_t recordAt = start + (firstKind ? Word(header, 20) : Word(header, 16));
  std::vector<uint8_t> record;
  if (!SeekTo(file, recordAt) || !ReadRecord(file, record, kConnectionSize) || Word(record, 0) != kConnectionSize)
    return VltFail(error, kVltErrBadLegacyHeader, u"server project pointer: the connection record is damaged");
  const std::array<KwString, 4> texts = ConnectionTexts(file, record, start);
  NetConnectParams& params = *GetNetParams(true);
  if (firstKind) {
    params.m_serverUrl = texts[0];
    params.m_user = texts[1];
    params.m_password = texts[2];
    params.m_refPath = texts[3];
  } else {
    params.m_serverName = texts[0];
    params.m_serverText = texts[1];
    params.m_refPath = texts[2];
    params.m_serverNumber = Word(record, 4);
  }
  if (progress) progress->SetText(KwFormat(u" Connecting to %s : %s ", texts[0], params.m_refPath));
  // The second kind names no server of its own: it reaches one only when the project
  // already has one.
  std::unique_ptr<KwFile> fetched = params.IsConnected() ? FetchAgreed(params, progress) : nullptr;
  if (!fetched) return VltFail(error, kVltErrReadFailed);
  fetched->Seek(0, CFile::begin);
  int32_t readError = 0;
  const int32_t result = _Read(*fetched, &readError, progress, 0xFFFFFFFFu);
  fetched.reset();

  // The pointer file's own sections count from its start.
  const auto entry = [&](int index) -> std::pair<int32_t, int64_t> {
    return {Word(header, 528 + size_t(index) * 8), start + Word(header, 528 + size_t(index) * 8 + 4)};
  };
  if (auto [size, offset] = entry(5); size > 0 && SeekTo(file, offset)) ReadDispModeList(*this, file, offset);
  if (auto [size, offset] = entry(10); size > 0 && SeekTo(file, offset) && size <= int64_t(file.GetLength()) - offset) {
    std::vector<uint8_t> blob;
    if (ReadRecord(file, blob, size_t(size))) {
      auto memory = std::make_unique<KwMemFile>();
      memory->Write(blob.data(), uint32_t(blob.size()));
      SetAttachedFile(kVltOldBlobId, std::move(memory));
    }
  }
  SetModified(0);
  GetLayerRoot()->SetModifiedTree(0, false, kVltFolderWholeTree);
  GetDbFolder()->SetModifiedTree(0, false, kVltFolderWholeTree);
  if (!result) return VltFail(error, readError ? readError : kVltErrReadFailed);
  SetError(error, uint32_t(readError));
  return result;
}

VltMgr* VltMgr::ReadBkProjectEntryV5(VltMgr& owner, CFile& file) {
  const int64_t first = int64_t(file.GetPosition());
  std::vector<uint8_t> link;
  if (!ReadRecord(file, link, kVltV5LinkRecordSize) || Word(link, 0) != kVltV5LinkRecordSize) return nullptr;
  const int32_t pathLength = Word(link, 4);
  std::unique_ptr<VltMgr> background;
  if (pathLength > 0) {
    background = std::make_unique<VltMgr>(1);
    const KwString stored = VltReadOldText(file, pathLength);
    const int64_t after = int64_t(file.GetPosition());
    const KwString resolved = owner.IsNetProject() ? stored : KwMakeFullPath(stored, owner.GetPathName());
    if (owner.IsNetProject()) {
      std::unique_ptr<KwFile> fetched = VltAskNetConsent(owner.GetNetParams(false)->m_serverUrl, resolved)
                                            ? owner.OpenNetFile(resolved.c_str(), 0, nullptr)
                                            : nullptr;
      if (!fetched) return nullptr;
      fetched->Seek(0, CFile::begin);
      background->ReadProjectV5Body(*fetched, nullptr, nullptr, kVltSectionsNoBackground);
    } else if (!IsAddress(resolved) && VltMayReadLinked(owner.GetPathName(), resolved)) {
      // A background project named by an address, or by a local file outside the project's
      // folder that was not approved, is kept empty with its path: opening a project does
      // not reach the network or other folders on the file's word alone.
      KwFile local;
      if (local.Open(resolved, CFile::modeRead | CFile::shareDenyWrite))
        background->ReadProjectV5Body(local, nullptr, nullptr, kVltSectionsNoBackground);
    }
    background->SetPathName(resolved);
    file.Seek(after, CFile::begin);
  } else {
    std::vector<uint8_t> record;
    if (!ReadRecord(file, record, kConnectionSize) || Word(record, 0) != kConnectionSize) return nullptr;
    const std::array<KwString, 4> texts = ConnectionTexts(file, record, first);
    background = std::make_unique<VltMgr>(1);
    NetConnectParams& params = *background->GetNetParams(true);
    params.m_serverUrl = texts[0];
    params.m_user = texts[1];
    params.m_password = texts[2];
    params.m_refPath = texts[3];
    const int64_t after = int64_t(file.GetPosition());
    background->SetOwner(&owner);
    std::unique_ptr<KwFile> fetched = FetchAgreed(params, nullptr);
    if (!fetched) return nullptr;
    fetched->Seek(0, CFile::begin);
    background->ReadProjectV5Body(*fetched, nullptr, nullptr, kVltSectionsNoBackground);
    file.Seek(after, CFile::begin);
  }
  ReadDispModeList(*background, file, first);
  background->SetOwner(&owner);
  background->GetDbFolder()->SetOwnsItemsAll(1);
  background->SetStatus(Word(link, 12));
  background->SetModified(0);
  return background.release();
}

void VltMgr::ReadBkProjectsV5(CFile& file, int64_t sectionOffset, int64_t folderOffset) {
  // Background projects of background projects are never read, whatever their forms.
  if (VltProjectDepth().bkSection > 0) return;
  VltDepthScope section(VltProjectDepth().bkSection);
  if (!SeekTo(file, sectionOffset)) return;
  std::vector<uint8_t> head;
  if (!ReadRecord(file, head, kVltV5ListSize) || Word(head, 0) != kVltV5ListSize) return;
  const int32_t count = Word(head, 4);
  std::vector<uint8_t> raw;
  if (count < 0 || int64_t(count) * 4 > int64_t(file.GetLength()) - int64_t(file.GetPosition()) ||
      !ReadRecord(file, raw, size_t(count) * 4))
    return;
  std::vector<VltMgr*> pending;
  for (int32_t i = 0; i < count; ++i) {
    if (!SeekTo(file, sectionOffset + Word(raw, size_t(i) * 4))) continue;
    if (VltMgr* background = ReadBkProjectEntryV5(*this, file)) {
      background->SetOwner(this);
      pending.push_back(background);
    }
  }
  PlaceInFoldersV5(*GetBackgroundFolder(), file, folderOffset >= 0 && SeekTo(file, folderOffset), pending);
  GetBackgroundFolder()->SetTitle(GetName().c_str());
  GetBackgroundFolder()->SetModifiedTree(0, false, kVltFolderWholeTree);
}
