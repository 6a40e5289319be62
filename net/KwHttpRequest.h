#pragma once
// The client of the command service of network projects: form posts that ask for a
// file's information, its data (possibly enciphered and compressed) or a lock, with a
// process-wide disk cache whose entries are enciphered with KwCryptEx.
#include <cstdint>
#include <memory>

#include "platform/KwString.h"

class CFile;
class KwFile;
class KwProgress;
struct KwFileEntry;

inline constexpr char16_t kKwHttpRequestSection[] = u"KwHttpRequest";
inline constexpr char16_t kKwHttpRequestAgent[] = u"VltKwHttpRequest.7";
// Statuses: the service has no data for the file; the client could not lock it.
inline constexpr int32_t kKwRequestStatusNoData = 910;
inline constexpr int32_t kKwRequestStatusLockFailed = 912;
// The fixed middle part of the request cache's pass phrase: a setting ("KwHttpRequest"/
// "CacheKeyText") with this default, the same wherever one cache must be read.
inline constexpr char16_t kKwRequestCacheKeyKey[] = u"CacheKeyText";
inline constexpr char16_t kKwRequestCacheKeyDefault[] = u"Tr8QmZ4kWv2Lp9Xr6NsYb3HdJ5cE7";
// Header of a request cache file.
inline constexpr uint32_t kKwRequestCacheHeaderSize = 160;
inline constexpr uint32_t kKwRequestCacheMagic = 0x03B59CF7;
inline constexpr uint32_t kKwRequestCacheMagic2 = 10201987;

struct KwHttpFileInfo {
  bool valid = false;
  uint64_t time = 0;
  int64_t size = 0;
};

class KwHttpRequest {
 public:
  KwHttpRequest();
  ~KwHttpRequest();

  void SetCacheFlags(int32_t bypass, int32_t noWrite) {
    m_bypassCache = bypass;
    m_noCacheWrite = noWrite;
  }
  std::unique_ptr<KwFile> GetFile(const KwString& commandUrl, const KwString& path, const KwString& refPath,
                                  int32_t cipherMode, int32_t compress, int32_t foreground, KwProgress* progress,
                                  int32_t* status);
  bool LockFile(const KwString& commandUrl, const KwString& path, const KwString& refPath);
  static bool ParseFileInfo(KwHttpFileInfo& info, const uint8_t* bytes, size_t count);

  // ---- The request cache ----
  static KwString GetCacheDir(const char16_t* folder);
  int32_t GetCachePath(const KwString& url, const KwString& path, const KwString& cacheFolder, KwString& out,
                       bool lookupOnly);
  uint64_t ReadCache(const KwString& file, KwString* url, KwString* path, KwString* userText, KwString* identity,
                     int32_t* foreground, CFile* target, int32_t mode);
  int32_t __WriteCache(const KwString& file, const KwString& url, const KwString& path, int32_t foreground,
                       CFile& source, int32_t mode, uint64_t serviceTime = 0);
  int32_t _WriteCache(const KwString& url, const KwString& path, const KwString& cacheFolder, KwString& out,
                      CFile& source, int32_t foreground, int32_t mode, uint64_t serviceTime = 0);
  std::unique_ptr<KwFile> ReadCacheEntry(const KwString& file, int32_t mode);
  int32_t AddCacheFile(const KwString& url, const KwString& path, CFile& source, int32_t foreground, int32_t mode,
                       const uint64_t* serviceTime, KwString* pathOut);
  int32_t RemoveCacheFile(const KwString& url, const KwString& path);
  int32_t TouchCacheFile(const KwString& url, const KwString& path, uint64_t serviceTime);
  int32_t FindCacheEntry(const KwString& url, const KwString& path, KwString& out, KwFileEntry* info);
  static uint32_t ScanCacheSize(uint32_t* total, int32_t* count);
  static void TrimCache();
  // The time an entry confirms against (the stored service time, else its store time).
  static uint64_t CacheEntryTime(const KwString& file);

  int32_t m_refCount = 1;
  KwString m_userAgent;
  KwString m_userText;
  KwString m_identity;
  KwString m_sessionId;
  KwString m_answerKey;
  KwString m_httpUser;
  KwString m_httpPassword;
  int32_t m_bypassCache = 0;
  int32_t m_noCacheWrite = 0;

 private:
  bool SetUpCipher(class KwCryptEx& crypt, int32_t mode) const;
};

// The process-wide state of the request cache, set up by the first KwHttpRequest.
struct KwHttpRequestCacheState {
  bool ready = false;
  KwString folder;
  uint32_t limit = 0;
  uint32_t total = 0;
  int32_t mode = 0;
  uint64_t span = 0;  // 100-nanosecond units
};
KwHttpRequestCacheState& KwRequestCacheState();
