#pragma once
// Who saved a project, and when: the user and computer names and the save time, stored as
// a section of the project file (current form: a 416-byte head with one 24-byte entry
// locating the data; older form: a 288-byte head with 16-byte entries).
//
// The names are personal data. They are taken from the system only when the setting
// "RecordUserNames" in section "SystemEnvMgr" is nonzero (default 0); otherwise Refresh
// leaves them empty, so a saved file does not carry who made it unless the user chose so.
#include <cstdint>

#include "platform/KwString.h"

class CFile;

class GLLinkBase {
 public:
  static constexpr int32_t kHeadSize = 416;
  static constexpr int32_t kHeadSizeOld = 288;
  static constexpr int32_t kFormat = 1536;

  GLLinkBase();
  virtual ~GLLinkBase() = default;
  // Current form at the file's position; false (nothing changes) for a short head or a
  // wrong size field. The data are read only when the entry's count is 1.
  virtual bool Read(CFile& file, int64_t length);
  virtual void Write(CFile& file) const;
  // Names (when the setting allows), the current time, valid := 1. Returns true.
  virtual bool Refresh();
  virtual bool ReadOld(CFile& file, int64_t length);

  int32_t Valid = 0;
  KwString UserName;
  KwString ComputerName;
  int32_t SaveTime = 0;  // low 32 bits of the seconds since 1970 UTC
  int32_t Spare = 0;
};
