#pragma once
// Our own reader and writer of private-profile ini files, in place of the system's
// private-profile functions. The file form is the system's: UTF-16LE with the mark FF FE,
// CR LF line ends, "[section]" header lines and "key=value" lines. Section and key names
// compare without regard to ASCII letter case and the first match wins. Files with the mark
// EF BB BF are read as UTF-8, files with no mark through the legacy code page (see
// KwIniSetLegacyCodec). A file keeps its encoding when it is rewritten.
//
// Every change is written to a sibling file in the same folder and renamed over the old
// one, so a reader never sees a half-written file; the caller provides any cross-process
// lock that must cover the read-modify-write.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/KwString.h"

// Names compare as the ini rule has them: equal apart from ASCII letter case.
bool KwIniSameName(KwStringView a, KwStringView b);

// Conversion of files that carry no byte-order mark. Until a converter is installed such
// files are read and written as UTF-8.
using KwIniDecodeFn = KwString (*)(std::string_view bytes);
using KwIniEncodeFn = std::string (*)(KwStringView text);
void KwIniSetLegacyCodec(KwIniDecodeFn decode, KwIniEncodeFn encode);

// An ini file in memory, line by line, so that comments and unknown lines survive a rewrite.
class KwIniDocument {
 public:
  enum class Encoding { Utf16Le, Utf8Bom, Legacy };

  // Parses file bytes (any of the three encodings).
  void Parse(std::string_view bytes);
  // The file bytes in the document's encoding.
  std::string Serialize() const;

  // The value of the first matching key in the first matching section: blanks around it
  // removed and one pair of enclosing double quotes dropped, as the system reads it.
  std::optional<KwString> Get(KwStringView section, KwStringView key) const;
  // Sets a key: replaces the value of the first matching key, else adds the key after the
  // last entry of the first matching section, else adds the section at the end.
  void Set(KwStringView section, KwStringView key, KwStringView value);
  // Removes the first matching key of the first matching section; false when absent.
  bool RemoveKey(KwStringView section, KwStringView key);
  // Removes every section of that name with its lines; false when there was none.
  bool RemoveSection(KwStringView section);
  // Section names in file order.
  std::vector<KwString> Sections() const;

  Encoding encoding = Encoding::Utf16Le;
  std::vector<KwString> lines;

 private:
  // Index of the header line of the first matching section, or -1.
  ptrdiff_t FindSection(KwStringView section) const;
  // End (exclusive) of the section's lines that start at header + 1.
  size_t SectionEnd(size_t header) const;
  ptrdiff_t FindKey(size_t header, KwStringView key) const;
};

// Reads a whole regular file: 1 read, 0 absent, -1 unreadable or not a regular file.
int KwReadWholeFile(const std::string& utf8Path, std::string& bytes);
// Loads a file: 1 loaded, 0 absent (the document is left empty), -1 unreadable.
int KwIniLoad(const std::string& utf8Path, KwIniDocument& doc);

// GetPrivateProfileString for one key: copies at most bufferChars - 1 characters of the
// value, or of `def` (null = empty) when the key is absent, into `out`; returns the count.
uint32_t KwIniGetString(const KwString& path, KwStringView section, KwStringView key, const char16_t* def,
                        KwString& out, uint32_t bufferChars);
// WritePrivateProfileString: a null value removes the key, a null key removes the section.
// Returns 1 on success, 0 when the file cannot be read or written. Names and values that
// would break the line structure (line breaks, a "]" in a section name, an empty key or one
// holding "=" or starting with "[" or ";") are refused with 0.
int KwIniWriteString(const KwString& path, const char16_t* section, const char16_t* key, const char16_t* value,
                     unsigned newMode = 0666);
