#pragma once
// One request of the command-service client: a form POST of a parameter text (or a GET
// when there is none) whose answer is written to a caller's file with progress, undoing on
// the way what the service did to it: deciphered with KwCryptEx and inflated.
#include <cstdint>

#include "platform/KwString.h"

class CFile;
class KwProgress;

// The status a reader reports when the answer's cipher could not be set up.
inline constexpr int32_t kHttpReaderCipherUnavailable = 939;

class HttpReader {
 public:
  enum Stage : int32_t { kStarted = 0, kSent = 1, kStatusRead = 2, kReading = 3, kTransferred = 4, kDeciphered = 5,
                         kFinished = 6 };
  enum CipherMode : int32_t { kPlain = 0, kProvider = 1, kScrambler = 2 };

  HttpReader(const char16_t* userAgent, const char16_t* userName, const char16_t* password);
  virtual ~HttpReader();

  bool IsHttpUrl() const;
  // 0 when the URL is not http or https; else the request's result.
  int32_t Request(CFile* output, KwProgress* progress);
  int32_t Run();
  int32_t Post();

  KwString m_url;
  KwString m_params;
  KwString m_userAgent;
  KwString m_keyText;
  int32_t m_cipherMode = 0;
  int32_t m_compressed = 0;
  KwString m_userName;
  KwString m_password;
  KwString m_lastError;
  int32_t m_status = 0;
  int64_t m_bytesRead = 0;
  int32_t m_result = 0;
  CFile* m_output = nullptr;
  KwProgress* m_progress = nullptr;
  int32_t m_selfDelete = 0;
  int32_t m_stage = 0;
};
