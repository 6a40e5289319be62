#pragma once
// Scripts that users keep beside their data (the calculator's script file, scripts of
// attribute databases): the holder of a loaded script and the script file format. A script
// file is plain text, UTF-8 with its mark or the multibyte code page, optionally scrambled
// behind the kind header "VT-Veltras/Vbsript" so that it is not readable at a glance.
#include <cstdint>

#include "platform/KwString.h"

class CFile;

// The 18-byte kind header of scrambled script files.
inline constexpr char kKwScriptHeader[] = "VT-Veltras/Vbsript";
inline constexpr size_t kKwScriptHeaderSize = sizeof kKwScriptHeader - 1;
// The key script files are scrambled with. It is a format constant: existing files must
// stay readable. A deployment may change it with "ScriptControl"/"FileKey".
inline constexpr char kKwScriptKeyDefault[] = "QK-Sandlot/Wyz";
// Flags of KwWriteScriptFile and KwWriteScriptStream.
inline constexpr int32_t kKwScriptScramble = 1;
inline constexpr int32_t kKwScriptUtf8 = 2;

// "TimeOut" in section "ScriptControl" (default -1).
int32_t KwScriptGetTimeOut();
// The script key in force.
std::string KwScriptKey();

class KwScript {
 public:
  KwScript();
  virtual ~KwScript() = default;
  // Replaces the code; 0 (and the code emptied) for a null text.
  int32_t SetCode(const char16_t* text);
  virtual KwString GetResult() const { return m_result; }

  uint64_t m_owner = 0;  // the main window, when there is one
  int32_t m_timeOut = -1;
  int32_t m_flag = 0;
  KwString m_code;
  KwString m_second;
  KwString m_result;
};

// Reads a script from a local file (addresses of other machines are refused); 1 when a
// non-empty file was read. `scrambled` (may be null) tells whether it was scrambled.
int32_t KwReadScriptFile(const char16_t* path, KwString& text, int32_t* scrambled);
int32_t KwReadScriptStream(CFile* file, KwString& text, int32_t* scrambled);
// Writes through the sibling "<name>-<.ext>" and moves it over the target, so the target is
// never left half-written; nonzero on success.
int32_t KwWriteScriptFile(const char16_t* target, const char16_t* text, int32_t flags);
// 1, or 0 for a null file or text. File errors propagate.
int32_t KwWriteScriptStream(CFile* file, const char16_t* text, int32_t flags);
