#include "net/KwHttpRequest.h"

#include <cstring>
#include <vector>

#include "foundation/KwCryptEx.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwLog.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "net/HttpReader.h"
#include "net/KwHttpCache.h"
#include "net/KwHttpClient.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"
#include "xml/KwXmlParser.h"
#include "xml/KwXmlValue.h"

namespace {

constexpr uint32_t kExtraOffset = 96;

void PutU64(uint8_t* at, uint64_t v) {
  KwPutU32(at, static_cast<uint32_t>(v));
  KwPutU32(at + 4, static_cast<uint32_t>(v >> 32));
}
uint64_t GetU64(const uint8_t* at) { return KwGetU32(at) | (static_cast<uint64_t>(KwGetU32(at + 4)) << 32); }

std::vector<uint8_t> Utf16Le(const KwString& text, bool terminator) {
  std::vector<uint8_t> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  if (terminator) bytes.insert(bytes.end(), 2, 0);
  return bytes;
}

KwString FromUtf16Le(const uint8_t* bytes, size_t length) {
  KwString out;
  for (size_t i = 0; i + 1 < length; i += 2) out += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}

struct RequestHeader {
  uint32_t foreground = 0;
  uint64_t fields[5][2] = {};  // body, URL, path, user text, identity text: length, offset
  KwHttpCacheExtra extra;
};

bool ReadRequestHeader(CFile& file, RequestHeader& h) {
  uint8_t header[kKwRequestCacheHeaderSize];
  if (file.Read(header, sizeof(header)) != sizeof(header) || KwGetU32(header) != kKwRequestCacheHeaderSize ||
      KwGetU32(header + 4) != kKwRequestCacheMagic || KwGetU32(header + 8) != kKwRequestCacheMagic2)
    return false;
  h.foreground = KwGetU32(header + 12);
  for (int i = 0; i < 5; ++i) {
    h.fields[i][0] = GetU64(header + 16 + 16 * i);
    h.fields[i][1] = GetU64(header + 24 + 16 * i);
  }
  h.extra.Read(header + kExtraOffset);
  return true;
}

bool ReadSpan(CFile& file, uint64_t fileLength, uint64_t length, uint64_t offset, std::vector<uint8_t>& out) {
  out.clear();
  if (length == 0) return true;
  if (offset > fileLength || length > fileLength - offset || length > (1u << 20)) return false;
  out.resize(length);
  return file.Seek(static_cast<int64_t>(offset), CFile::begin) >= 0 &&
         file.Read(out.data(), static_cast<uint32_t>(length)) == length;
}

KwString EncodedUtf8(const KwString& text) {
  KwString out;
  return UrlEncodeUtf8(out, text);
}

}  // namespace

KwHttpRequestCacheState& KwRequestCacheState() {
  Runtime* runtime = Runtime::Current();
  if (!runtime) {
    static KwHttpRequestCacheState fallback;
    return fallback;
  }
  return runtime->Get<KwHttpRequestCacheState>();
}

KwHttpRequest::KwHttpRequest() : m_userAgent(kKwHttpRequestAgent) {
  KwHttpRequestCacheState& state = KwRequestCacheState();
  if (state.ready) return;
  state.ready = true;
  state.folder = GetCacheDir(nullptr);
  state.total = KwHttpCacheScan(state.folder, nullptr);
  state.limit = static_cast<uint32_t>(std::max(0, KwGetProfileInt(kKwHttpRequestSection, u"CacheSize", 262144)));
  state.mode = KwGetProfileInt(kKwHttpRequestSection, u"CacheMode", 1);
  const int32_t unit = KwGetProfileInt(kKwHttpRequestSection, u"CacheSpan", 0);
  const int64_t time = KwGetProfileInt(kKwHttpRequestSection, u"CacheTime", 7);
  switch (unit) {
    case 0: state.span = static_cast<uint64_t>(time) * 864000000000ull; break;
    case 1: state.span = static_cast<uint64_t>(time) * 36000000000ull; break;
    case 2: state.span = static_cast<uint64_t>(time) * 600000000ull; break;
    default: state.mode = 0; break;
  }
  if (time <= 0) state.mode = 0;
}

KwHttpRequest::~KwHttpRequest() = default;

KwString KwHttpRequest::GetCacheDir(const char16_t* folder) {
  KwString value;
  if (folder && *folder) value = folder;
  else KwGetProfileString(value, kKwHttpRequestSection, u"CacheDir", u"");
  return KwHttpCacheFolderFrom(value);
}

bool KwHttpRequest::SetUpCipher(KwCryptEx& crypt, int32_t mode) const {
  KwString keyText;
  KwGetProfileString(keyText, kKwHttpRequestSection, kKwRequestCacheKeyKey, kKwRequestCacheKeyDefault);
  const std::vector<uint8_t> phrase = Utf16Le(m_userText + keyText + m_identity, false);
  if (mode == 1) return crypt.Init(phrase.data(), phrase.size()) != 0;
  return crypt.SetScrambleKey(phrase.data(), phrase.size()) != 0;
}

int32_t KwHttpRequest::GetCachePath(const KwString& url, const KwString& path, const KwString& cacheFolder,
                                    KwString& out, bool lookupOnly) {
  const bool nameFolder = KwGetProfileInt(kKwHttpRequestSection, u"CacheNameFolder", 0) != 0;
  return KwHttpCacheFindOrName(cacheFolder, url, path, nameFolder, lookupOnly, out,
                               [this](const KwString& file, KwString& u, KwString& p) {
                                 return ReadCache(file, &u, &p, nullptr, nullptr, nullptr, nullptr, 2) > 0;
                               });
}

uint64_t KwHttpRequest::ReadCache(const KwString& fileName, KwString* url, KwString* path, KwString* userText,
                                  KwString* identity, int32_t* foreground, CFile* target, int32_t mode) {
  std::unique_ptr<KwFile> file = KwOpenFileEx(fileName, KwFile::kPlain);
  if (!file) return 0;
  RequestHeader h;
  if (!ReadRequestHeader(*file, h)) return 0;
  if (foreground) *foreground = static_cast<int32_t>(h.foreground);
  const uint64_t fileLength = file->GetLength();
  const uint64_t bodyLength = h.fields[0][0];
  if (h.fields[0][1] > fileLength || bodyLength > fileLength - h.fields[0][1]) return 0;
  KwCryptEx crypt;
  const bool wantBody = target && bodyLength > 0;
  if ((wantBody || h.fields[4][0] > 0) && !SetUpCipher(crypt, mode)) return 0;
  if (wantBody) {
    // Only an entry written in this mode, whose plain body still has its digest, counts.
    if (!h.extra.present || h.extra.cipherMode != mode) return 0;
    file->Seek(static_cast<int64_t>(h.fields[0][1]), CFile::begin);
    if (crypt.DecryptFile(file.get(), target, bodyLength, nullptr) != bodyLength) return 0;
    if (crypt.GetDigest() != h.extra.digest) return 0;
    target->SeekToBegin();
  }
  KwString* outs[3] = {url, path, userText};
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 3; ++i) {
    if (!ReadSpan(*file, fileLength, h.fields[i + 1][0], h.fields[i + 1][1], bytes)) return 0;
    if (outs[i]) *outs[i] = FromUtf16Le(bytes.data(), bytes.size());
  }
  if (!ReadSpan(*file, fileLength, h.fields[4][0], h.fields[4][1], bytes)) return 0;
  if (identity) {
    std::vector<uint8_t> plain(bytes.size());
    if (!bytes.empty()) crypt.Decrypt(bytes.data(), bytes.size(), plain.data(), plain.size(), nullptr);
    *identity = FromUtf16Le(plain.data(), plain.size());
  }
  return bodyLength;
}

int32_t KwHttpRequest::__WriteCache(const KwString& fileName, const KwString& url, const KwString& path,
                                    int32_t foreground, CFile& source, int32_t mode, uint64_t serviceTime) {
  const uint64_t length = source.GetLength();
  if (length == 0) return 0;
  const int32_t written = KwHttpCacheWriteReplacing(fileName, [&](KwFile& file) {
    uint8_t header[kKwRequestCacheHeaderSize] = {};
    KwPutU32(header, kKwRequestCacheHeaderSize);
    KwPutU32(header + 4, kKwRequestCacheMagic);
    KwPutU32(header + 8, kKwRequestCacheMagic2);
    KwPutU32(header + 12, foreground ? 1 : 0);
    file.Write(header, sizeof(header));
    source.SeekToBegin();
    KwCryptEx crypt;
    if (!SetUpCipher(crypt, mode) || crypt.EncryptFile(&source, &file, 0, nullptr) != length) {
      KwLogPrint(u" KwHttpRequest::__WriteCache pc.Encrypt faile. nLen=%d", static_cast<int32_t>(length));
      return false;
    }
    PutU64(header + 16, length);
    PutU64(header + 24, kKwRequestCacheHeaderSize);
    KwHttpCacheExtra extra;
    extra.cipherMode = mode;
    extra.serviceTime = serviceTime;
    extra.digest = crypt.GetDigest();
    uint64_t offset = kKwRequestCacheHeaderSize + length;
    const KwString strings[3] = {url, path, m_userText};
    for (int i = 0; i < 4; ++i) {
      std::vector<uint8_t> bytes = Utf16Le(i < 3 ? strings[i] : m_identity, true);
      if (bytes.size() == 2) continue;
      if (i == 3) {
        std::vector<uint8_t> plain = bytes;
        crypt.Encrypt(plain.data(), plain.size(), bytes.data(), bytes.size(), nullptr);
      }
      PutU64(header + 32 + 16 * i, bytes.size());
      PutU64(header + 40 + 16 * i, offset);
      file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
      offset += bytes.size();
    }
    extra.Write(header + kExtraOffset);
    file.SeekToBegin();
    file.Write(header, sizeof(header));
    return true;
  });
  if (written < 0)
    KwLogPrint(u" KwHttpRequest::__WriteCache lpLocalPath=<%s> nLen=%d", fileName, static_cast<int32_t>(length));
  return written == 1 ? 1 : 0;
}

int32_t KwHttpRequest::_WriteCache(const KwString& url, const KwString& path, const KwString& cacheFolder,
                                   KwString& out, CFile& source, int32_t foreground, int32_t mode,
                                   uint64_t serviceTime) {
  const int32_t named = GetCachePath(url, path, cacheFolder, out, false);
  if (named == kKwCacheNone) {
    KwLogPrint(u" KwHttpRequest::_WriteCache _GetLocalPath=%d lpRoot=<%s> csLocalPath=<%s>", named, cacheFolder, out);
    return 0;
  }
  const int32_t written = __WriteCache(out, url, path, foreground, source, mode, serviceTime);
  KwLogPrint(u" KwHttpRequest::_WriteCache lpFilePath=<%s> nFlags=%04X", path, foreground);
  return written;
}

std::unique_ptr<KwFile> KwHttpRequest::ReadCacheEntry(const KwString& fileName, int32_t mode) {
  std::unique_ptr<KwFile> target =
      mode != 0 ? std::make_unique<KwFile>(KwFile::kMemory) : KwCreateTempFile(KwFile::kTempRemoveOnClose);
  KwString userText, identity;
  if (ReadCache(fileName, nullptr, nullptr, &userText, &identity, nullptr, target.get(), mode) == 0 ||
      (!userText.empty() && userText != m_userText) || (!identity.empty() && identity != m_identity)) {
    DeleteDownloadFile(std::move(target));
    return nullptr;
  }
  target->SeekToBegin();
  return target;
}

int32_t KwHttpRequest::AddCacheFile(const KwString& url, const KwString& path, CFile& source, int32_t foreground,
                                    int32_t mode, const uint64_t* serviceTime, KwString* pathOut) {
  KwHttpRequestCacheState& state = KwRequestCacheState();
  KwString cachePath;
  const int32_t stored =
      _WriteCache(url, path, state.folder, cachePath, source, foreground, mode, serviceTime ? *serviceTime : 0);
  return KwHttpCacheAfterStore(stored, state.folder, state.limit, state.total, source.GetLength(), cachePath, pathOut);
}

int32_t KwHttpRequest::RemoveCacheFile(const KwString& url, const KwString& path) {
  KwString entry;
  return KwHttpCacheDeleteEntry(FindCacheEntry(url, path, entry, nullptr), entry);
}

int32_t KwHttpRequest::TouchCacheFile(const KwString& url, const KwString& path, uint64_t serviceTime) {
  KwString entry;
  return KwHttpCacheTouchEntry(FindCacheEntry(url, path, entry, nullptr), entry, serviceTime);
}

int32_t KwHttpRequest::FindCacheEntry(const KwString& url, const KwString& path, KwString& out, KwFileEntry* info) {
  return KwHttpCacheFound(GetCachePath(url, path, KwRequestCacheState().folder, out, true), out, info);
}

uint32_t KwHttpRequest::ScanCacheSize(uint32_t* total, int32_t* count) {
  return KwHttpCacheScanInto(KwRequestCacheState().folder, total, count);
}

void KwHttpRequest::TrimCache() {
  KwHttpRequestCacheState& state = KwRequestCacheState();
  KwHttpCacheTrim(state.folder, state.limit, state.total);
}

uint64_t KwHttpRequest::CacheEntryTime(const KwString& fileName) {
  KwHttpCacheExtra extra;
  if (std::unique_ptr<KwFile> file = KwOpenFileEx(fileName, KwFile::kPlain)) {
    RequestHeader h;
    if (ReadRequestHeader(*file, h)) extra = h.extra;
  }
  return KwHttpCacheEntryTime(fileName, extra);
}

bool KwHttpRequest::ParseFileInfo(KwHttpFileInfo& info, const uint8_t* bytes, size_t count) {
  info = KwHttpFileInfo();
  KwXmlParser parser;
  std::vector<uint8_t> copy(bytes, bytes + count);
  if (!parser.ParseBuffer(copy.data(), copy.size())) return false;
  const COXParserElement* root = parser.Root();
  if (!root) return false;
  info.valid = true;
  for (size_t i = 0; i < root->NumObjects(); ++i) {
    const COXParserObject* object = root->GetObject(i);
    if (object->GetType() != kOxElement) continue;
    const auto* element = static_cast<const COXParserElement*>(object);
    KwString name = element->GetName();
    for (auto& c : name)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (name != u"FILE") continue;
    if (const COXAttribute* time = element->FindAttribute(u"FileTime"))
      info.time = static_cast<uint64_t>(KwXmlGetAttrInt64(time));
    if (const COXAttribute* size = element->FindAttribute(u"FileSize")) info.size = KwXmlGetAttrInt64(size);
  }
  return true;
}

bool KwHttpRequest::LockFile(const KwString& commandUrl, const KwString& path, const KwString& refPath) {
  HttpReader reader(m_userAgent.c_str(), m_httpUser.c_str(), m_httpPassword.c_str());
  reader.m_url = commandUrl;
  reader.m_params = KwFormat(u"lockFile=1&sid=%s&file=%s&ref=%s", EncodedUtf8(m_sessionId), EncodedUtf8(path),
                             EncodedUtf8(refPath));
  return reader.Request(nullptr, nullptr) != 0 && reader.m_status == 200;
}

std::unique_ptr<KwFile> KwHttpRequest::GetFile(const KwString& commandUrl, const KwString& path,
                                               const KwString& refPath, int32_t cipherMode, int32_t compress,
                                               int32_t foreground, KwProgress* progress, int32_t* status) {
  const int32_t noCrypt = KwGetProfileInt(kKwHttpRequestSection, u"NoCrypt", 0);
  if (noCrypt == 1) cipherMode = 0;
  else if (noCrypt == 2) cipherMode = 2;
  KwLogPrint(u"KwHttpRequest::GetFile url=<%s> path=<%s> ref=<%s>", commandUrl, path, refPath);
  const KwString fullPath = refPath.empty() ? path : KwCombinePath(path, refPath);
  const KwHttpRequestCacheState& state = KwRequestCacheState();
  uint64_t serviceTime = 0;
  bool haveServiceTime = false;
  KwString entry;
  if (!m_bypassCache && FindCacheEntry(commandUrl, fullPath, entry, nullptr)) {
    bool young = false;
    if (state.mode == 1 && !foreground) {
      FILETIME write;
      KwGetFileTime(entry, nullptr, nullptr, &write);
      const uint64_t now = KwFileTimeNow().Ticks();
      young = now - std::min(now, write.Ticks()) < state.span;
    }
    if (young) {
      if (std::unique_ptr<KwFile> cached = ReadCacheEntry(entry, cipherMode)) {
        cached->SeekToBegin();
        return cached;
      }
    } else {
      HttpReader info(m_userAgent.c_str(), m_httpUser.c_str(), m_httpPassword.c_str());
      info.m_url = commandUrl;
      info.m_params = KwFormat(u"getFileInfo=1&sid=%s&file=%s&ref=%s", EncodedUtf8(m_sessionId), EncodedUtf8(path),
                               EncodedUtf8(refPath));
      std::unique_ptr<KwFile> answer = KwCreateTempFile(KwFile::kTempRemoveOnClose);
      const int32_t got = info.Request(answer.get(), nullptr);
      if (got && info.m_status == 200) {
        size_t size = 0;
        answer->SeekToBegin();
        uint8_t* bytes = answer->ReadAll(&size);
        KwHttpFileInfo fileInfo;
        const bool valid = bytes && ParseFileInfo(fileInfo, bytes, size);
        std::free(bytes);
        bool keep = false;
        if (valid) {
          serviceTime = fileInfo.time;
          haveServiceTime = true;
          if (serviceTime <= CacheEntryTime(entry)) {
            TouchCacheFile(commandUrl, fullPath, serviceTime);
            if (std::unique_ptr<KwFile> cached = ReadCacheEntry(entry, cipherMode)) {
              if (!foreground || LockFile(commandUrl, path, refPath)) {
                cached->SeekToBegin();
                KwLogPrint(u" KwHttpRequest::GetFile return ByCache");
                return cached;
              }
              keep = true;  // the lock failed: the entry stays, the file is fetched again
            }
          }
        }
        if (!keep) RemoveCacheFile(commandUrl, fullPath);
      } else if (info.m_status == kKwRequestStatusNoData) {
        if (status) *status = kKwRequestStatusNoData;
        RemoveCacheFile(commandUrl, fullPath);
        return nullptr;
      }
    }
  }
  HttpReader reader(m_userAgent.c_str(), m_httpUser.c_str(), m_httpPassword.c_str());
  reader.m_url = commandUrl;
  reader.m_keyText = m_answerKey;
  reader.m_cipherMode = cipherMode;
  reader.m_compressed = compress;
  const KwString tail = KwFormat(u"&file=%s&ref=%s&crypt=%d&compress=%d&foreground=%d", EncodedUtf8(path),
                                 EncodedUtf8(refPath), cipherMode, compress, foreground);
  reader.m_params = u"getFileData=1&sid=" + EncodedUtf8(m_sessionId) + tail;
  KwLogPrint(u" KwHttpRequest::HttpReader params=<%s>", u"getFileData=1&sid=" + tail);
  std::unique_ptr<KwFile> target = (cipherMode == 0 || foreground) ? KwCreateTempFile(KwFile::kTempRemoveOnClose)
                                                                    : std::make_unique<KwFile>(KwFile::kMemory);
  const int32_t result = reader.Request(target.get(), progress);
  KwLogPrint(u" KwHttpRequest::HttpReader Request Res=%d ReadBytes=%I64d %d", result, reader.m_bytesRead,
             static_cast<int32_t>(target->GetLength()));
  if (result && reader.m_bytesRead > 0 && reader.m_status != kKwRequestStatusNoData) {
    if (foreground && !LockFile(commandUrl, path, refPath)) {
      DeleteDownloadFile(std::move(target));
      if (status) *status = kKwRequestStatusLockFailed;
      return nullptr;
    }
    if (!m_noCacheWrite) {
      KwString cachePath;
      const int32_t stored =
          AddCacheFile(commandUrl, fullPath, *target, foreground, cipherMode, haveServiceTime ? &serviceTime : nullptr,
                       &cachePath);
      KwLogPrint(u" KwHttpRequest::HttpReader AddCacheFile csCachePath=<%s> res=%d", cachePath, stored);
    }
    target->SeekToBegin();
    return target;
  }
  DeleteDownloadFile(std::move(target));
  if (status) *status = reader.m_status;
  return nullptr;
}
