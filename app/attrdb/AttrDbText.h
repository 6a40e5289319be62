#pragma once
// The geocoding table's delimited text files: a CSV or text file read into a table of text
// fields, and a table written back as CSV. The reader takes outside data: it streams the
// file line by line, holds at most kAttrTextMaxFields columns and never fails by crashing;
// the writer replaces its target only once every byte is written.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/KwString.h"

class CFile;
class KwProgress;
class VltDb;

inline constexpr int32_t kAttrTextMaxFields = 1024;
inline constexpr int32_t kAttrTextLineLimit = 1048576;

// Splits one line at the delimiter; a field in double quotes may hold the delimiter and ""
// for a quote.
void SplitDelimitedLine(KwStringView line, char16_t delimiter, std::vector<KwString>& fields);

// Reads delimited text into `db` (which should have no fields): lines before `headerLine`
// (counted from 1) are passed over; with headerLine >= 1 that line names the fields (empty
// names become "Field%02d"), with 0 every line is data and the fields are "Field01"...
// A tab in the first line and no comma makes the tab the delimiter. Blank lines are not
// records. 1 on success (also with no records); 0 when the file cannot be read or has no
// line at all, with the last error set.
int ImportDelimitedText(VltDb& db, std::unique_ptr<CFile> file, int32_t headerLine, KwProgress* progress);
int ImportDelimitedFile(VltDb& db, const KwString& path, int32_t headerLine, KwProgress* progress);

// Writes the table as UTF-8 CSV (with a byte-order mark): a line of field names, then one
// line per record of display texts. The target is replaced only when all was written.
bool ExportTableCsv(VltDb& db, const KwString& path);
