#pragma once
// How a project kept on a server is reached: the service URL, the project file's path
// there, the user, password and comment, the kind of service and a few flags. The block
// is stored with the project (Read/Write at the file's position) and fetches each file of
// the project through the file service (KwHttpClient) or the command service
// (KwHttpRequest). It is a block record: stored as an object section of the project and
// loadable from and savable to a file of its own through the block base.
#include <cstdint>
#include <memory>

#include "foundation/VltBlockData.h"
#include "platform/KwString.h"

class CFile;
class KwFile;
class KwHttpRequest;
class KwProgress;

inline constexpr uint32_t kNetConnectHeaderSize = 304;
inline constexpr int32_t kNetConnectForeground = 0x10000;
// Last error after a command-service fetch that brought no data.
inline constexpr int32_t kNetConnectNoData = 4098;
// Fetch flags of GetFile.
inline constexpr int32_t kNetFetchNoCacheRead = 0x2;
inline constexpr int32_t kNetFetchNoCacheWrite = 0x4;
inline constexpr int32_t kNetFetchUncompressed = 0x10;
inline constexpr int32_t kNetFetchPlain = 0x20;

class NetConnectParams : public VltBlockData {
 public:
  NetConnectParams();
  virtual ~NetConnectParams();

  // Reads the block at the file's position; false (block unchanged) on a short or wrong header.
  virtual bool Read(CFile& file, uint64_t length);
  // Writes the block at the file's position and leaves the position after it.
  virtual void Write(CFile& file);
  // The block-record form of the two above.
  int ReadBlock(CFile& file, int64_t length) override {
    return Read(file, length < 0 ? 0 : static_cast<uint64_t>(length)) ? 1 : 0;
  }
  int WriteBlock(CFile& file) override {
    Write(file);
    return 1;
  }

  void Copy(const NetConnectParams& other);
  static std::unique_ptr<NetConnectParams> Clone(const NetConnectParams& other);

  std::unique_ptr<KwFile> GetFile(const char16_t* path, int32_t flags, KwProgress* progress);
  void CreateHttpRequest();
  std::unique_ptr<KwFile> GetDataByHttpRequest(const KwString& path, int32_t flags, KwProgress* progress);
  std::unique_ptr<KwFile> GetDataByFileService(const KwString& path, int32_t flags, KwProgress* progress);

  bool IsHttpRequest() const { return !m_serverUrl.empty() && m_mode != 0; }
  bool IsHttpRequestEx() const { return IsHttpRequest() && m_mode > 1; }
  bool IsFileService() const { return !m_serverUrl.empty() && m_mode == 0; }
  bool IsForeground() const { return IsFileService() && (m_flags & kNetConnectForeground); }
  bool IsConnected() const { return IsHttpRequest() || IsFileService(); }
  bool IsRemoteWritable() const { return IsHttpRequestEx() || IsForeground(); }

  KwHttpRequest* GetRequest() const { return m_request.get(); }
  long RequestOwners() const { return m_request.use_count(); }

  KwString m_refPath;
  KwString m_serverName;
  KwString m_serverText;
  int32_t m_serverNumber = 0;
  KwString m_serverUrl;
  KwString m_user;
  KwString m_password;
  KwString m_comment;
  int32_t m_flags = 0;
  int32_t m_mode = 0;
  int32_t m_lastError = 0;

 private:
  // Shared between copies of the block; the last owner deletes it.
  std::shared_ptr<KwHttpRequest> m_request;
};

// The command URL: the URL up to and including its last "/" (at a position above 0),
// followed by "command.ashx"; a URL without such a "/" unchanged.
KwString MakeCommandUrl(const KwString& url);
