#include "net/KwHttpClient.h"

#include <openssl/evp.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "foundation/KwCodePage.h"
#include "foundation/KwCompress.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "foundation/KwScrambler.h"
#include "foundation/KwStartup.h"
#include "foundation/KwSystemInfo.h"
#include "net/KwHttpCache.h"
#include "net/KwHttpTransport.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"

namespace {

constexpr uint32_t kHeaderSize = 656;
constexpr uint32_t kScrambledPrefix = 4096;
constexpr uint32_t kExtraOffset = 56;
// The key of the scrambled first bytes of every client cache body (a format constant).
constexpr char kBodyKey[] = "ZqMarbleTown/8";
constexpr double kTicksPerDay = 864000000000.0;


std::string Utf16LeWithTerminator(const KwString& text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  bytes.append(2, '\0');
  return bytes;
}

// A stored string: `length` bytes at `offset`, UTF-16LE with its terminator.
bool ReadStoredString(CFile& file, uint64_t fileLength, uint32_t length, uint64_t offset, KwString& out) {
  out.clear();
  if (length == 0) return true;
  if (length % 2 != 0 || offset > fileLength || length > fileLength - offset) return false;
  std::vector<uint8_t> bytes(length);
  if (file.Seek(static_cast<int64_t>(offset), CFile::begin) < 0 || file.Read(bytes.data(), length) != length)
    return false;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) out += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  while (!out.empty() && out.back() == 0) out.pop_back();
  return true;
}

bool IsPercentSafe(uint8_t b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '*' || b == '-' ||
         b == '.' || b == '_';
}

void AppendEscape(std::string& out, uint8_t b) {
  static const char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

std::string EncodeBytes(std::string_view bytes, bool pairLeadBytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (pairLeadBytes && KwIsLeadByte(b) && i + 1 < bytes.size()) {
      AppendEscape(out, b);
      AppendEscape(out, static_cast<uint8_t>(bytes[++i]));
    } else if (IsPercentSafe(b)) {
      out += static_cast<char>(b);
    } else {
      AppendEscape(out, b);
    }
  }
  return out;
}

KwString Encoded(const KwString& text) {
  KwString out;
  UrlEncode(text, out);
  return out;
}

uint32_t MilliTicks() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace

// ---- Percent-encoding ----

std::unique_ptr<std::string> UrlEncodeMbcs(const char* text) {
  if (!text || !*text) return nullptr;
  return std::make_unique<std::string>(EncodeBytes(text, true));
}

void UrlEncode(const KwString& text, KwString& out) {
  out.clear();
  if (text.empty()) return;
  const std::string bytes = KwWideToStdString(text, KwGetMultiByteCodePage());
  KwMultiByteToString(out, EncodeBytes(bytes, true).c_str());
}

bool UrlEncodeToBuffer(const KwString& text, char16_t* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return false;
  buffer[0] = 0;
  KwString out;
  UrlEncode(text, out);
  if (out.size() + 1 > capacity) return false;
  std::copy(out.begin(), out.end(), buffer);
  buffer[out.size()] = 0;
  return true;
}

std::unique_ptr<std::string> UrlEncodeUtf8Mbcs(const char* bytes) {
  if (!bytes || !*bytes) return nullptr;
  return std::make_unique<std::string>(EncodeBytes(bytes, false));
}

KwString& UrlEncodeUtf8(KwString& out, const KwString& text) {
  out.clear();
  if (text.empty()) return out;
  out = KwUtf8ToUtf16(EncodeBytes(KwUtf16ToUtf8(text), false));
  return out;
}

void DeleteDownloadFile(std::unique_ptr<KwFile> file) {
  if (!file) return;
  file->Abort();
}

void DeleteDownloadFile(KwFile* file) { DeleteDownloadFile(std::unique_ptr<KwFile>(file)); }

void GetHttpCachePolicy(int32_t& mode, int32_t& spanUnit, int32_t& time) {
  mode = KwGetProfileInt(kKwHttpClientSection, u"CacheMode", 1);
  spanUnit = KwGetProfileInt(kKwHttpClientSection, u"CacheSpan", 0);
  time = KwGetProfileInt(kKwHttpClientSection, u"CacheTime", 7);
}

// ---- The client ----

KwHttpClient::KwHttpClient() { SetAgentName(nullptr); }
KwHttpClient::~KwHttpClient() = default;

KwHttpClient& KwHttpClient::Global() {
  Runtime* runtime = Runtime::Current();
  if (!runtime) {
    // Without a runtime (tools, early failures) one client still serves the process.
    static KwHttpClient fallback;
    return fallback;
  }
  return runtime->Get<KwHttpClient>();
}

void KwNetStartup(Runtime& runtime) {
  if (!runtime.Find<KwHttpClient>()) runtime.Add(std::make_unique<KwHttpClient>());
}

void KwHttpClient::SetAgentName(const char16_t* name) {
  m_userAgent = (name && *name) ? name : kKwHttpClientDefaultAgent;
}

void KwHttpClient::SetCachePolicy(int32_t mode, int32_t spanUnit, int32_t time) {
  KwWriteProfileInt(kKwHttpClientSection, u"CacheMode", mode);
  KwWriteProfileInt(kKwHttpClientSection, u"CacheSpan", spanUnit);
  KwWriteProfileInt(kKwHttpClientSection, u"CacheTime", time);
  m_cacheMode = time <= 0 ? 0 : mode;
  if (m_cacheMode != 1) return;
  switch (spanUnit) {
    case 0: m_expiryDays = time; break;
    case 1: m_expiryDays = time / 24.0; break;
    case 2: m_expiryDays = time / 1440.0; break;
    default: m_cacheMode = 0; return;
  }
  m_expiryValid = true;
}

void KwHttpClient::Init() {
  if (m_initialised) return;
  int32_t mode = 0, span = 0, time = 0;
  GetHttpCachePolicy(mode, span, time);
  SetCachePolicy(mode, span, time);
  KwString dir;
  KwGetProfileString(dir, kKwHttpClientSection, u"CacheDir", KwHttpCacheDefaultFolder().c_str());
  m_cacheFolder = KwHttpCacheFolderFrom(dir);
  m_cacheLimit = KwGetProfileInt(kKwHttpClientSection, u"CacheSize", 524288);
  ScanCacheSize(&m_cacheSize, nullptr);
  m_initialised = 1;
}

KwString KwHttpClient::ScrambleParam(const KwString& text) {
  const std::string bytes = KwWideToStdString(text, KwGetMultiByteCodePage());
  std::string scrambled;
  KwScrambleParamText(scrambled, bytes, kKwHttpParamSeed0, kKwHttpParamSeed1, kKwHttpParamSeed2);
  KwString out;
  KwMultiByteToString(out, scrambled.c_str());
  return out;
}

KwString KwHttpClient::BuildQuery(const KwString& specialAgent, const KwString& user, const KwString& password,
                                  const KwString& path, const KwString& refPath, const KwString& comment,
                                  int32_t flags) const {
  std::vector<KwString> items;
  if (!specialAgent.empty()) items.push_back(u"SpecialAgentName=" + Encoded(ScrambleParam(specialAgent)));
  if (!user.empty()) items.push_back(u"User=" + Encoded(ScrambleParam(user)));
  if (!password.empty()) items.push_back(u"Passwd=" + Encoded(ScrambleParam(password)));
  if (!path.empty()) items.push_back(((flags & kKwFetchForeground) ? u"FilePathFG=" : u"FilePath=") + Encoded(path));
  if (!refPath.empty()) items.push_back(u"RefPath=" + Encoded(refPath));
  if (!comment.empty()) items.push_back(u"Comment=" + Encoded(comment));
  const bool c1 = flags & kKwFetchCompress, c16 = flags & kKwFetchCompress16;
  if (c1 && c16) items.push_back(u"Compress=17");
  else if (c16) items.push_back(u"Compress=16");
  else if (c1) items.push_back(u"Compress=1");
  if (flags & kKwFetchCryptEx) items.push_back(u"CryptEx=1");
  if (flags & kKwFetchQueryFileInfo) items.push_back(u"QueryFileInfo=1");
  if (flags & kKwFetchQueryDefaultFile) items.push_back(u"QueryDefaultFile=1");
  if (flags & kKwFetchVltType) items.push_back(u"VLTTYPE=VLT");
  if (flags & kKwFetchForeground) items.push_back(u"ForeGround=1");
  if (flags & kKwFetchLock) items.push_back(u"LockFile=1");
  if (flags & kKwFetchUnlock) items.push_back(u"UnlockFile=1");
  if (flags & kKwFetchNoCacheRead) items.push_back(KwFormat(u"TT=%u", MilliTicks()));
  KwString query;
  for (const KwString& item : items) {
    if (!query.empty()) query += u"&";
    query += item;
  }
  return query;
}

std::unique_ptr<KwFile> KwHttpClient::Download(const KwString& url, const KwString& user, const KwString& password,
                                               int32_t flags, const KwString& path, const KwString& refPath,
                                               const KwString& comment, int32_t /*reserved*/, KwProgress* progress,
                                               int32_t* status) {
  if (!m_initialised || url.empty()) return nullptr;
  // Credentials go only where they cannot be read on the way.
  const bool allowed = KwHttpCredentialsAllowed(url);
  KwHttpClientRequest request(m_userAgent.c_str());
  request.m_url = url;
  request.m_formText = BuildQuery(m_specialAgent, allowed ? user : KwString(), allowed ? password : KwString(), path,
                                  refPath, comment, flags);
  std::unique_ptr<KwFile> output = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  request.m_output = output.get();
  request.m_progress = progress;
  request.m_queryFlags = flags;
  request.Run();
  int32_t word = request.m_status;
  m_lastError = request.m_lastError;
  if ((progress && progress->IsCancelled()) || !request.m_completed || output->GetLength() == 0) {
    if (status) *status = word + kKwStatusRequestFailed;
    DeleteDownloadFile(std::move(output));
    return nullptr;
  }
  if (!(flags & (kKwFetchCompress | kKwFetchCompress16))) {
    if (status) *status = word;
    output->SeekToBegin();
    return output;
  }
  std::unique_ptr<KwFile> inflated = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  output->SeekToBegin();
  if (progress) {
    progress->SetStatusText(KwIsJapanese() ? KwString(u"ダウンロードファイルを解凍中．．．") : KwString(u"Decompressing..."));
    progress->ResetTimer(0);
  }
  int error = 0;
  try {
    error = KwHttpInflateAnswer(inflated.get(), output.get(), progress);
  } catch (const CFileException&) {
    error = -1;
  }
  DeleteDownloadFile(std::move(output));
  if (error != 0 || (progress && progress->IsCancelled())) {
    if (status) *status = word + kKwStatusInflateFailed;
    DeleteDownloadFile(std::move(inflated));
    return nullptr;
  }
  if (status) *status = word;
  inflated->SeekToBegin();
  return inflated;
}

bool KwHttpClient::LockFile(const KwString& url, const KwString& user, const KwString& password, const KwString& path,
                            const KwString& refPath) {
  const bool allowed = KwHttpCredentialsAllowed(url);
  const KwString query = BuildQuery(m_specialAgent, allowed ? user : KwString(), allowed ? password : KwString(), path,
                                    refPath, KwString(), kKwFetchLock);
  int32_t status = 0;
  HttpPostText(url, &query, m_userAgent.c_str(), nullptr, &status, nullptr);
  return status == 200;
}

std::unique_ptr<KwFile> KwHttpClient::GetFile(const KwString& url, const KwString& user, const KwString& password,
                                              int32_t flags, const KwString& pathIn, const KwString& refPath,
                                              const KwString& comment, KwProgress* progress, KwString* pathOut,
                                              int32_t* status) {
  if (!m_initialised || url.empty()) return nullptr;
  if (status) *status = 0;
  KwString path = pathIn;
  if (path.empty()) {
    std::unique_ptr<KwFile> answer = Download(url, user, password, 0x1106, KwString(), KwString(), KwString(), 0,
                                              nullptr, nullptr);
    if (!answer) return nullptr;
    answer->SeekToEnd();
    const char zeros[2] = {0, 0};
    answer->Write(zeros, 2);
    answer->SeekToBegin();
    size_t size = 0;
    uint8_t* bytes = answer->ReadAll(&size);
    if (bytes) KwMultiByteToString(path, reinterpret_cast<const char*>(bytes));
    std::free(bytes);
    DeleteDownloadFile(std::move(answer));
  }
  if (pathOut) *pathOut = path;
  const KwString fullPath = refPath.empty() ? path : KwCombinePath(path, refPath);
  uint64_t serviceTime = 0;
  bool haveServiceTime = false;
  KwString entry;
  if (!(flags & kKwFetchNoCacheRead) && FindInCache(url, fullPath, entry, nullptr)) {
    bool viaAge = false;
    if (m_cacheMode == 1 || (flags & kKwFetchAgeTest)) {
      FILETIME write;
      KwGetFileTime(entry, nullptr, nullptr, &write);
      const double ageDays = (static_cast<double>(KwFileTimeNow().Ticks()) - static_cast<double>(write.Ticks())) /
                             kTicksPerDay;
      viaAge = m_expiryValid && ageDays < m_expiryDays;
    }
    if (viaAge) {
      if (std::unique_ptr<KwFile> loaded = LoadFromCache(entry, user, password)) {
        if (flags & kKwFetchReportCachePath && pathOut) *pathOut = entry;
        if (!(flags & kKwFetchLock) || LockFile(url, user, password, path, refPath)) return loaded;
        DeleteDownloadFile(std::move(loaded));
      }
    } else if (std::unique_ptr<KwFile> info =
                   Download(url, user, password, 0x1206, path, refPath, comment, 0, nullptr, nullptr)) {
      uint8_t record[12] = {};
      const uint32_t got = info->Read(record, sizeof(record));
      DeleteDownloadFile(std::move(info));
      const int32_t first = got >= 4 ? static_cast<int32_t>(KwGetU32(record)) : 0;
      bool served = false;
      if (got == 12 && (first == kKwFileInfoShort || first == kKwFileInfoLong)) {
        serviceTime = KwGetU32(record + 4) | (static_cast<uint64_t>(KwGetU32(record + 8)) << 32);
        haveServiceTime = true;
        if (serviceTime <= CacheEntryTime(entry)) {
          TouchCacheEntry(url, fullPath, serviceTime);
          if (std::unique_ptr<KwFile> loaded = LoadFromCache(entry, user, password)) {
            if (!(flags & kKwFetchLock) || LockFile(url, user, password, path, refPath)) {
              if (flags & kKwFetchReportCachePath && pathOut) *pathOut = entry;
              return loaded;
            }
            DeleteDownloadFile(std::move(loaded));
            served = true;  // the lock failed: keep the entry, download again
          }
        }
      }
      if (!served) RemoveFromCache(url, fullPath);
    }
  }
  int32_t word = 0;
  std::unique_ptr<KwFile> file =
      Download(url, user, password, flags | 0x1002, path, refPath, comment, 0, progress, &word);
  if (status) *status = word;
  if (!file) return nullptr;
  if (!(flags & kKwFetchNoCacheWrite)) {
    KwString cachePath;
    AddToCache(url, fullPath, *file, haveServiceTime ? &serviceTime : nullptr, user, password, &cachePath);
    if (flags & kKwFetchReportCachePath && pathOut && !cachePath.empty()) *pathOut = cachePath;
  }
  file->SeekToBegin();
  return file;
}

// ---- The client cache ----

KwString KwHttpClient::PasswordCheck(const KwString& password) {
  if (password.empty()) return KwString();
  const std::string bytes = Utf16LeWithTerminator(password);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size() - 2, digest, &length, EVP_sha256(), nullptr);
  KwString text;
  static const char16_t kHex[] = u"0123456789abcdef";
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

int32_t KwHttpClient::GetCachePath(const KwString& url, const KwString& path, const KwString& cacheFolder,
                                   KwString& out, bool lookupOnly) {
  const bool nameFolder = KwGetProfileInt(kKwHttpClientSection, u"CacheNameFolder", 0) != 0;
  return KwHttpCacheFindOrName(cacheFolder, url, path, nameFolder, lookupOnly, out,
                               [this](const KwString& file, KwString& u, KwString& p) {
                                 return ReadCacheFile(file, &u, &p, nullptr, nullptr, nullptr) > 0;
                               });
}

namespace {

struct ClientHeader {
  uint32_t bodyLength = 0, bodyOffset = 0;
  uint32_t strings[4][2] = {};
  KwHttpCacheExtra extra;
};

bool ReadClientHeader(CFile& file, ClientHeader& h) {
  uint8_t header[kHeaderSize];
  if (file.Read(header, kHeaderSize) != kHeaderSize || KwGetU32(header) != kHeaderSize) return false;
  h.bodyLength = KwGetU32(header + 16);
  h.bodyOffset = KwGetU32(header + 20);
  for (int i = 0; i < 4; ++i) {
    h.strings[i][0] = KwGetU32(header + 24 + 8 * i);
    h.strings[i][1] = KwGetU32(header + 28 + 8 * i);
  }
  h.extra.Read(header + kExtraOffset);
  return true;
}

}  // namespace

uint64_t KwHttpClient::ReadCacheFile(const KwString& fileName, KwString* url, KwString* path, KwString* user,
                                     KwString* check, CFile* target) {
  std::unique_ptr<KwFile> file = KwOpenFileEx(fileName, KwFile::kPlain);
  if (!file) return 0;
  ClientHeader h;
  if (!ReadClientHeader(*file, h)) return 0;
  const uint64_t fileLength = file->GetLength();
  if (h.bodyOffset > fileLength || h.bodyLength > fileLength - h.bodyOffset) return 0;
  if (target && h.bodyLength > 0) {
    file->Seek(h.bodyOffset, CFile::begin);
    KwScrambler scrambler(kBodyKey, sizeof(kBodyKey) - 1, kKwScrambleDirEncode);
    KwHttpDigest digest;
    std::vector<uint8_t> buffer(std::min<uint32_t>(h.bodyLength, 1 << 20));
    uint32_t left = h.bodyLength;
    bool first = true;
    try {
      while (left > 0) {
        const uint32_t take = first ? std::min(left, kScrambledPrefix) : std::min<uint32_t>(left, buffer.size());
        if (file->Read(buffer.data(), take) != take) return 0;
        if (first) scrambler.Process(buffer.data(), take);
        first = false;
        digest.Add(buffer.data(), take);
        target->Write(buffer.data(), take);
        left -= take;
      }
    } catch (const CFileException&) {
      return 0;
    }
    // An entry whose body no longer matches its digest is no entry.
    if (h.extra.present && digest.Finish() != h.extra.digest) return 0;
    target->SeekToBegin();
  }
  KwString* outs[4] = {url, path, user, check};
  for (int i = 0; i < 4; ++i) {
    KwString value;
    if (!ReadStoredString(*file, fileLength, h.strings[i][0], h.strings[i][1], value)) return 0;
    if (outs[i]) *outs[i] = value;
  }
  return h.bodyLength;
}

int32_t KwHttpClient::WriteCacheFile(const KwString& fileName, const KwString& url, const KwString& path,
                                     CFile& source, const KwString& user, const KwString& password,
                                     uint64_t serviceTime) {
  return KwHttpCacheWriteReplacing(fileName, [&](KwFile& file) {
    uint8_t header[kHeaderSize] = {};
    KwPutU32(header, kHeaderSize);
    file.Write(header, kHeaderSize);
    const uint64_t length = source.GetLength();
    if (length > 0xFFFFFFFFu) return false;
    source.SeekToBegin();
    KwPutU32(header + 16, static_cast<uint32_t>(length));
    KwPutU32(header + 20, kHeaderSize);
    KwScrambler scrambler(kBodyKey, sizeof(kBodyKey) - 1, kKwScrambleDirEncode);
    KwHttpDigest digest;
    std::vector<uint8_t> buffer(1 << 20);
    uint64_t left = length;
    bool first = true;
    while (left > 0) {
      const uint32_t take = static_cast<uint32_t>(first ? std::min<uint64_t>(left, kScrambledPrefix)
                                                        : std::min<uint64_t>(left, buffer.size()));
      if (source.Read(buffer.data(), take) != take) return false;
      digest.Add(buffer.data(), take);
      if (first) scrambler.Process(buffer.data(), take);
      first = false;
      file.Write(buffer.data(), take);
      left -= take;
    }
    const KwString strings[4] = {url, path, user, PasswordCheck(password)};
    uint32_t offset = kHeaderSize + static_cast<uint32_t>(length);
    for (int i = 0; i < 4; ++i) {
      if (strings[i].empty()) continue;
      const std::string bytes = Utf16LeWithTerminator(strings[i]);
      KwPutU32(header + 24 + 8 * i, static_cast<uint32_t>(bytes.size()));
      KwPutU32(header + 28 + 8 * i, offset);
      file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
      offset += static_cast<uint32_t>(bytes.size());
    }
    KwHttpCacheExtra extra;
    extra.serviceTime = serviceTime;
    extra.digest = digest.Finish();
    extra.Write(header + kExtraOffset);
    file.SeekToBegin();
    file.Write(header, kHeaderSize);
    return true;
  }) == 1 ? 1 : 0;
}

int32_t KwHttpClient::StoreInCache(const KwString& url, const KwString& path, const KwString& cacheFolder,
                                   KwString& out, CFile& source, const KwString& user, const KwString& password,
                                   uint64_t serviceTime) {
  if (GetCachePath(url, path, cacheFolder, out, false) == kKwCacheNone) return 0;
  return WriteCacheFile(out, url, path, source, user, password, serviceTime);
}

std::unique_ptr<KwFile> KwHttpClient::LoadFromCache(const KwString& fileName, const KwString& user,
                                                    const KwString& password) {
  std::unique_ptr<KwFile> target = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  KwString storedUser, check;
  if (ReadCacheFile(fileName, nullptr, nullptr, &storedUser, &check, target.get()) == 0 ||
      (!storedUser.empty() && storedUser != user) || (!check.empty() && check != PasswordCheck(password))) {
    DeleteDownloadFile(std::move(target));
    return nullptr;
  }
  target->SeekToBegin();
  return target;
}

int32_t KwHttpClient::AddToCache(const KwString& url, const KwString& path, CFile& source, const uint64_t* serviceTime,
                                 const KwString& user, const KwString& password, KwString* pathOut) {
  KwString cachePath;
  const int32_t stored =
      StoreInCache(url, path, m_cacheFolder, cachePath, source, user, password, serviceTime ? *serviceTime : 0);
  return KwHttpCacheAfterStore(stored, m_cacheFolder, static_cast<uint32_t>(std::max(0, m_cacheLimit)), m_cacheSize,
                               source.GetLength(), cachePath, pathOut);
}

int32_t KwHttpClient::RemoveFromCache(const KwString& url, const KwString& path) {
  KwString entry;
  return KwHttpCacheDeleteEntry(FindInCache(url, path, entry, nullptr), entry);
}

int32_t KwHttpClient::TouchCacheEntry(const KwString& url, const KwString& path, uint64_t serviceTime) {
  KwString entry;
  return KwHttpCacheTouchEntry(FindInCache(url, path, entry, nullptr), entry, serviceTime);
}

int32_t KwHttpClient::FindInCache(const KwString& url, const KwString& path, KwString& out, KwFileEntry* info) {
  return KwHttpCacheFound(GetCachePath(url, path, m_cacheFolder, out, true), out, info);
}

uint32_t KwHttpClient::ScanCacheSize(uint32_t* total, int32_t* count) {
  return KwHttpCacheScanInto(m_cacheFolder, total, count);
}

void KwHttpClient::TrimCache() {
  KwHttpCacheTrim(m_cacheFolder, static_cast<uint32_t>(std::max(0, m_cacheLimit)), m_cacheSize);
}

uint64_t KwHttpClient::CacheEntryTime(const KwString& fileName) {
  KwHttpCacheExtra extra;
  if (std::unique_ptr<KwFile> file = KwOpenFileEx(fileName, KwFile::kPlain)) {
    ClientHeader h;
    if (ReadClientHeader(*file, h)) extra = h.extra;
  }
  return KwHttpCacheEntryTime(fileName, extra);
}
