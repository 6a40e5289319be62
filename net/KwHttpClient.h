#pragma once
// The program's client of the file service of network projects: one process-wide
// instance (registered in the Runtime at start-up) that fetches a project's files by form
// posts, inflates compressed answers and keeps what it fetched in a disk cache. Also the
// percent-encoding helpers and DeleteDownloadFile, with which every fetched file is
// disposed of.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

class CFile;
class KwFile;
class KwProgress;
class Runtime;
struct KwFileEntry;

inline constexpr char16_t kKwHttpClientSection[] = u"KwHttpClient";
inline constexpr char16_t kKwHttpClientDefaultAgent[] = u"VT-Veltras/VLT7";

// Fetch flags.
inline constexpr int32_t kKwFetchCompress = 0x1;
inline constexpr int32_t kKwFetchNoCacheRead = 0x2;
inline constexpr int32_t kKwFetchNoCacheWrite = 0x4;
inline constexpr int32_t kKwFetchAgeTest = 0x8;
inline constexpr int32_t kKwFetchReportCachePath = 0x10;
inline constexpr int32_t kKwFetchCompress16 = 0x20;
inline constexpr int32_t kKwFetchCryptEx = 0x40;
inline constexpr int32_t kKwFetchQueryDefaultFile = 0x100;
inline constexpr int32_t kKwFetchQueryFileInfo = 0x200;
inline constexpr int32_t kKwFetchVltType = 0x1000;
inline constexpr int32_t kKwFetchForeground = 0x10000;
inline constexpr int32_t kKwFetchLock = 0x20000;
inline constexpr int32_t kKwFetchUnlock = 0x40000;
// Added to the status word: the request failed, was cancelled or brought nothing; the
// answer could not be inflated.
inline constexpr int32_t kKwStatusRequestFailed = 0x2000;
inline constexpr int32_t kKwStatusInflateFailed = 0x1000;
// First values of a file-information answer that carry the service's file time.
inline constexpr int32_t kKwFileInfoShort = 84;
inline constexpr int32_t kKwFileInfoLong = 4096;

// Seeds of the parameter scrambler for user names and passwords (the service knows them).
inline constexpr uint16_t kKwHttpParamSeed0 = 0x0A73;
inline constexpr uint16_t kKwHttpParamSeed1 = 0x0E15;
inline constexpr uint16_t kKwHttpParamSeed2 = 0x03C9;

class KwHttpClient {
 public:
  KwHttpClient();
  ~KwHttpClient();

  // The instance in the current Runtime (added there when missing).
  static KwHttpClient& Global();

  void SetAgentName(const char16_t* name);
  void SetCachePolicy(int32_t mode, int32_t spanUnit, int32_t time);
  void Init();
  bool IsInitialised() const { return m_initialised != 0; }

  std::unique_ptr<KwFile> GetFile(const KwString& url, const KwString& user, const KwString& password, int32_t flags,
                                  const KwString& path, const KwString& refPath, const KwString& comment,
                                  KwProgress* progress, KwString* pathOut, int32_t* status);
  std::unique_ptr<KwFile> Download(const KwString& url, const KwString& user, const KwString& password, int32_t flags,
                                   const KwString& path, const KwString& refPath, const KwString& comment,
                                   int32_t reserved, KwProgress* progress, int32_t* status);
  bool LockFile(const KwString& url, const KwString& user, const KwString& password, const KwString& path,
                const KwString& refPath);
  static KwString ScrambleParam(const KwString& text);
  KwString BuildQuery(const KwString& specialAgent, const KwString& user, const KwString& password,
                      const KwString& path, const KwString& refPath, const KwString& comment, int32_t flags) const;

  // ---- The client cache ----
  int32_t GetCachePath(const KwString& url, const KwString& path, const KwString& cacheFolder, KwString& out,
                       bool lookupOnly);
  // The body length (0 on failure); with a target, the plain body, rewound.
  uint64_t ReadCacheFile(const KwString& file, KwString* url, KwString* path, KwString* user, KwString* check,
                         CFile* target);
  int32_t WriteCacheFile(const KwString& file, const KwString& url, const KwString& path, CFile& source,
                         const KwString& user, const KwString& password, uint64_t serviceTime = 0);
  int32_t StoreInCache(const KwString& url, const KwString& path, const KwString& cacheFolder, KwString& out,
                       CFile& source, const KwString& user, const KwString& password, uint64_t serviceTime = 0);
  std::unique_ptr<KwFile> LoadFromCache(const KwString& file, const KwString& user, const KwString& password);
  int32_t AddToCache(const KwString& url, const KwString& path, CFile& source, const uint64_t* serviceTime,
                     const KwString& user, const KwString& password, KwString* pathOut);
  int32_t RemoveFromCache(const KwString& url, const KwString& path);
  int32_t TouchCacheEntry(const KwString& url, const KwString& path, uint64_t serviceTime);
  int32_t FindInCache(const KwString& url, const KwString& path, KwString& out, KwFileEntry* info);
  uint32_t ScanCacheSize(uint32_t* total, int32_t* count);
  void TrimCache();
  // The time an entry confirms against (the stored service time, else its store time).
  uint64_t CacheEntryTime(const KwString& file);
  // The digest text kept in place of a password.
  static KwString PasswordCheck(const KwString& password);

  KwString m_lastError;
  int32_t m_initialised = 0;
  int32_t m_cacheMode = 0;
  int32_t m_cacheLimit = 0;
  uint32_t m_cacheSize = 0;
  double m_expiryDays = 0;
  bool m_expiryValid = false;
  KwString m_userAgent;
  KwString m_specialAgent;
  KwString m_cacheFolder;
};

// Registers the global client and the file layer's URL fetch service in the Runtime (the
// start-up sequence's HTTP-client slot).
void KwNetStartup(Runtime& runtime);

// Percent-encoding.
std::unique_ptr<std::string> UrlEncodeMbcs(const char* text);
void UrlEncode(const KwString& text, KwString& out);
// Into a caller's buffer of `capacity` characters (terminator included); false when the
// encoded text does not fit (the buffer is then empty).
bool UrlEncodeToBuffer(const KwString& text, char16_t* buffer, size_t capacity = 8192);
std::unique_ptr<std::string> UrlEncodeUtf8Mbcs(const char* bytes);
KwString& UrlEncodeUtf8(KwString& out, const KwString& text);

// Disposes of a fetched file (a temporary file removes itself when closed).
void DeleteDownloadFile(std::unique_ptr<KwFile> file);
void DeleteDownloadFile(KwFile* file);

// Reads "CacheMode" (1), "CacheSpan" (0) and "CacheTime" (7) of "KwHttpClient".
void GetHttpCachePolicy(int32_t& mode, int32_t& spanUnit, int32_t& time);
