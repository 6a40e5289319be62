#pragma once
// The settings store: typed values addressed by section, key and default in one UTF-16 ini
// file (the program settings path), in another ini file named by the call, in the per-user
// "@Reg" store, or nowhere ("@None"). Every read names a default, returned whenever the
// value is absent or unreadable; every write goes to the file at once; nothing is cached.
// Value texts: integers "%d"; doubles "0.5(AAAAAAAAAAAAOADP)" (decimal text and the eight
// bytes as letters); colours "RGB(r,g,b)" or "-1"; byte blocks and fonts as letter text;
// texts escaped and, when asked, scrambled and stored as a byte block.
//
// Section, key and path arguments may be null: a null or empty path means the program
// settings path; a null key in a write removes the whole section.
#include <cstdint>

#include "foundation/KwProfileLock.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

// The special storage names (compared without regard to letter case).
inline constexpr char16_t kKwProfileReg[] = u"@Reg";
inline constexpr char16_t kKwProfileNone[] = u"@None";
// Values are read into a buffer of this many characters (so at most 8191 are seen).
inline constexpr int kKwProfileBufferChars = 8192;
// The key scrambled texts are stored with. It is a format constant: files written with it
// must stay readable. A deployment may change it with "Profile"/"TextKey".
inline constexpr char kKwProfileTextKeyDefault[] = "@ZpTorvali@";
// The file name of the "@Reg" store in the per-user settings folder.
inline constexpr char16_t kKwRegistryStoreName[] = u"Registry.ini";

// Paths.
void KwSetProfilePath(const char16_t* path);
KwString KwGetProfilePath(int initialise);
KwString& KwGetProfileSiblingPath(KwString& out, const char16_t* fileName, const char16_t* extension);
// The file behind "@Reg": <config>/TrHound2/Registry.ini unless set otherwise.
KwString KwGetRegistryStorePath();
void KwSetRegistryStorePath(const char16_t* path);
// Removes a section of the "@Reg" store and every section below it ("<name>\..."); 1 on
// success, also when there was none.
int KwRegistryStoreDeleteTree(const char16_t* section);
// The scrambled-text key in force ("Profile"/"TextKey", default kKwProfileTextKeyDefault).
std::string KwProfileTextKey();

// Reads.
int32_t KwGetProfileInt(const char16_t* section, const char16_t* key, int32_t def, const char16_t* path = nullptr);
int64_t KwGetProfileInt64(const char16_t* section, const char16_t* key, int64_t def, const char16_t* path = nullptr);
uint32_t KwGetProfileHex(const char16_t* section, const char16_t* key, uint32_t def, const char16_t* path = nullptr);
double KwGetProfileDouble(const char16_t* section, const char16_t* key, double def, const char16_t* path = nullptr);
COLORREF KwGetProfileColor(const char16_t* section, const char16_t* key, COLORREF def, const char16_t* path = nullptr);
KwString& KwGetProfileString(KwString& out, const char16_t* section, const char16_t* key, const char16_t* def,
                             const char16_t* path = nullptr);
int KwGetProfileBinary(const char16_t* section, const char16_t* key, void* buffer, int bufferLength,
                       const char16_t* path = nullptr);
void KwGetProfileFont(LOGFONTW& out, const char16_t* section, const char16_t* key, const LOGFONTW& def,
                      const char16_t* path = nullptr);
KwString& KwGetProfileText(KwString& out, const char16_t* section, const char16_t* key, int scrambled,
                           const char16_t* def, const char16_t* path = nullptr);

// Writes: 1 for "@None" without writing, otherwise non-zero on success, 0 on failure
// (also when the cross-process lock could not be had) and 2 when a read-only scope refused.
int KwWriteProfileInt(const char16_t* section, const char16_t* key, int32_t value, const char16_t* path = nullptr);
int KwWriteProfileString(const char16_t* section, const char16_t* key, const char16_t* value,
                         const char16_t* path = nullptr);
int KwWriteProfileColor(const char16_t* section, const char16_t* key, COLORREF value, const char16_t* path = nullptr);
int KwWriteProfileDouble(const char16_t* section, const char16_t* key, double value, const char16_t* path = nullptr);
int KwWriteProfileBinary(const char16_t* section, const char16_t* key, const void* bytes, int count,
                         const char16_t* path = nullptr);
int KwWriteProfileText(const char16_t* section, const char16_t* key, const char16_t* text, int scrambled,
                       const char16_t* path = nullptr);

// Low level: the ini file itself under the store lock; the write applies the read-only
// level and the lock mode.
int KwGetPrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* def, KwString& out,
                              int bufferChars, const char16_t* path);
int KwWritePrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* value,
                                const char16_t* path);

// Colour of cyan, magenta, yellow and black percentages.
COLORREF KwCmykToRgb(int cyan, int magenta, int yellow, int black);

// A small accessor bound to one section of the program settings file.
class KwProfile {
 public:
  KwProfile(const char16_t* section, const char16_t* defaultKey);
  // The value of the key (null or empty = the default key); valid until the next call.
  const KwString& GetString(const char16_t* key, const char16_t* def);
  void WriteString(const char16_t* value, const char16_t* key);

 private:
  KwString m_section;
  KwString m_defaultKey;
  KwString m_value;
};
