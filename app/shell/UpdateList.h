#pragma once
// The update list, read as plain text: lines in UTF-16, UTF-8 or the local code page (as the
// line reader detects), at most 4096 characters each. "#", "/" or "'" start a comment; fields
// are split at commas (blanks and tabs before a field skipped, a double-quoted field may hold
// commas and doubles its quotes, at most 100 fields); a line with fewer than three fields is
// skipped; the first row whose module name is "TrHound2x64" (any case) gives the download
// page, the version and a free text.
#include <memory>
#include <vector>

#include "platform/KwString.h"

class CFile;

inline constexpr char16_t kUpdateModuleName[] = u"TrHound2x64";

struct UpdateRow {
  KwString page;      // download page
  KwString version;   // e.g. "2.32"
  KwString note;      // free text, e.g. a release date
};

// The fields of one list line (at most 100).
std::vector<KwString> SplitUpdateListLine(KwStringView line);
// Reads the list from the file's current position; true with the program's row. The file is
// lent to the reader and handed back.
bool FindUpdateRow(std::unique_ptr<CFile>& file, UpdateRow& row);
// Whether the list's version is newer than the running one: both read as decimal numbers,
// compared in hundredths.
bool IsNewerVersion(KwStringView listVersion, KwStringView runningVersion);

