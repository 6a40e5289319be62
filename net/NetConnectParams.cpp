#include "net/NetConnectParams.h"

#include <cstring>

#include "foundation/KwFile.h"
#include "foundation/KwLog.h"
#include "net/KwHttpClient.h"
#include "net/KwHttpRequest.h"
#include "net/KwSectionString.h"
#include "net/KwUserProtect.h"

namespace {

constexpr size_t kDirectoryOffset = 48;
constexpr int kStringCount = 7;

void PutI32(uint8_t* at, int32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
int32_t GetI32(const uint8_t* at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
  return static_cast<int32_t>(v);
}

}  // namespace

NetConnectParams::NetConnectParams() = default;
NetConnectParams::~NetConnectParams() = default;

void NetConnectParams::Write(CFile& file) {
  const uint64_t start = file.GetPosition();
  uint8_t header[kNetConnectHeaderSize] = {};
  PutI32(header, static_cast<int32_t>(kNetConnectHeaderSize));
  PutI32(header + 16, m_serverNumber);
  PutI32(header + 20, m_flags);
  PutI32(header + 24, m_mode);
  file.Write(header, sizeof(header));
  // The password never reaches the file in clear: a value that cannot be protected is
  // left out (the user is asked again).
  KwString password;
  if (!m_password.empty()) {
    password = KwProtectForUser(m_password);
    if (password.empty()) KwLogPrint(u"NetConnectParams::Write the password could not be protected");
  }
  const KwString* strings[kStringCount] = {&m_refPath, &m_serverName, &m_serverText, &m_serverUrl,
                                           &m_user,    &password,     &m_comment};
  for (int i = 0; i < kStringCount; ++i) {
    KwSectionEntry entry;
    WriteSectionStringV6(file, entry, *strings[i], start, kKwSectionScrambled);
    entry.Write(header + kDirectoryOffset + KwSectionEntry::kSize * i);
  }
  const uint64_t end = file.GetPosition();
  file.Seek(static_cast<int64_t>(start), CFile::begin);
  file.Write(header, sizeof(header));
  file.Seek(static_cast<int64_t>(end), CFile::begin);
}

bool NetConnectParams::Read(CFile& file, uint64_t /*length*/) {
  const uint64_t start = file.GetPosition();
  uint8_t header[kNetConnectHeaderSize];
  if (file.Read(header, sizeof(header)) != sizeof(header) || GetI32(header) != static_cast<int32_t>(kNetConnectHeaderSize))
    return false;
  KwString strings[kStringCount];
  for (int i = 0; i < kStringCount; ++i) {
    KwSectionEntry entry;
    entry.Read(header + kDirectoryOffset + KwSectionEntry::kSize * i);
    ReadSectionStringV6Key7(file, entry, strings[i], start, kKwSectionScrambled);
  }
  m_serverNumber = GetI32(header + 16);
  m_flags = GetI32(header + 20);
  m_mode = GetI32(header + 24);
  m_refPath = strings[0];
  m_serverName = strings[1];
  m_serverText = strings[2];
  m_serverUrl = strings[3];
  m_user = strings[4];
  // A stored value that does not unprotect for this user is never used as a password.
  m_password.clear();
  if (!strings[5].empty() && !KwUnprotectForUser(strings[5], m_password)) {
    KwLogPrint(u"NetConnectParams::Read the stored password could not be unprotected");
    m_password.clear();
  }
  m_comment = strings[6];
  return true;
}

void NetConnectParams::Copy(const NetConnectParams& other) {
  m_refPath = other.m_refPath;
  m_serverName = other.m_serverName;
  m_serverText = other.m_serverText;
  m_serverNumber = other.m_serverNumber;
  m_serverUrl = other.m_serverUrl;
  m_user = other.m_user;
  m_password = other.m_password;
  m_comment = other.m_comment;
  m_flags = other.m_flags;
  m_mode = other.m_mode;
  m_lastError = other.m_lastError;
  m_request = other.m_request;
}

std::unique_ptr<NetConnectParams> NetConnectParams::Clone(const NetConnectParams& other) {
  auto block = std::make_unique<NetConnectParams>();
  block->Copy(other);
  return block;
}

KwString MakeCommandUrl(const KwString& url) {
  const size_t slash = url.rfind(u'/');
  if (slash == KwString::npos || slash == 0) return url;
  return url.substr(0, slash + 1) + u"command.ashx";
}

void NetConnectParams::CreateHttpRequest() {
  if (!m_request) m_request = std::make_shared<KwHttpRequest>();
}

std::unique_ptr<KwFile> NetConnectParams::GetFile(const char16_t* path, int32_t flags, KwProgress* progress) {
  const KwString name = path ? KwString(path) : m_refPath;
  if (IsHttpRequest()) {
    CreateHttpRequest();
    return GetDataByHttpRequest(name, flags, progress);
  }
  if (IsFileService()) return GetDataByFileService(name, flags | kKwFetchCompress, progress);
  return nullptr;
}

std::unique_ptr<KwFile> NetConnectParams::GetDataByHttpRequest(const KwString& path, int32_t flags,
                                                               KwProgress* progress) {
  m_lastError = 0;
  if (!IsHttpRequest()) {
    KwLogPrint(u"NetConnectParams::GetDataByHttpRequest lpPathName=<%s> IsHttpRequest() failed", path);
    return nullptr;
  }
  if (!m_request || path.empty()) {
    KwLogPrint(u"NetConnectParams::GetDataByHttpRequest lpPathName=<%s> m_pHttp == NULL", path);
    return nullptr;
  }
  int32_t mode = 0, span = 0, time = 0;
  GetHttpCachePolicy(mode, span, time);
  m_request->SetCacheFlags(mode == 0 || (flags & kNetFetchNoCacheRead) ? 1 : 0, (flags & kNetFetchNoCacheWrite) ? 1 : 0);
  std::unique_ptr<KwFile> file =
      m_request->GetFile(MakeCommandUrl(m_serverUrl), path, m_refPath, (flags & kNetFetchPlain) ? 0 : 1,
                         (flags & kNetFetchUncompressed) ? 0 : 1, 0, progress, nullptr);
  if (file && file->GetLength() > 0) {
    file->SeekToBegin();
    return file;
  }
  m_lastError = kNetConnectNoData;
  DeleteDownloadFile(std::move(file));
  return nullptr;
}

std::unique_ptr<KwFile> NetConnectParams::GetDataByFileService(const KwString& path, int32_t flags,
                                                               KwProgress* progress) {
  if (!IsFileService() || path.empty()) return nullptr;
  KwHttpClient& client = KwHttpClient::Global();
  client.Init();
  std::unique_ptr<KwFile> file =
      client.GetFile(m_serverUrl, m_user, m_password, flags, path, m_refPath, m_comment, progress, nullptr, nullptr);
  if (file && file->GetLength() > 0) {
    file->SeekToBegin();
    return file;
  }
  DeleteDownloadFile(std::move(file));
  return nullptr;
}
