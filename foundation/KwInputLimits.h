#pragma once
// Caps on what sizes declared by outside data (archives, image headers) may make the
// program allocate or write. Each is a setting in the "Limits" section of the program
// settings, read at the moment it is needed, so a user with unusually large data can
// raise it without a rebuild.
#include <cstdint>

inline constexpr char16_t kKwLimitsSection[] = u"Limits";
// The largest archive entry extracted into memory, in MiB; a larger entry goes to a
// temporary file instead.
inline constexpr char16_t kKwLimitUnzipToMemoryKey[] = u"UnzipToMemoryMaxMB";
inline constexpr int32_t kKwLimitUnzipToMemoryDefault = 512;
// The most bytes one extraction (nested archives included) may write, in MiB.
inline constexpr char16_t kKwLimitUnzipTotalKey[] = u"UnzipTotalMaxMB";
inline constexpr int32_t kKwLimitUnzipTotalDefault = 65536;
// The largest decoded image a file header may ask for, in MiB.
inline constexpr char16_t kKwLimitImageKey[] = u"ImageMaxMB";
inline constexpr int32_t kKwLimitImageDefault = 1024;

// The most memory the columns of one attribute table may take, in MiB.
inline constexpr char16_t kKwLimitTableKey[] = u"TableMaxMB";
inline constexpr int32_t kKwLimitTableDefault = 4096;
// The most memory a layer read may add to its tables for items whose records the file does
// not hold (each item has a record), in MiB.
inline constexpr char16_t kKwLimitTableFillKey[] = u"TableFillMaxMB";
inline constexpr int32_t kKwLimitTableFillDefault = 256;
// The most records a table may declare whose records take no bytes in its file (a table
// without stored fields), so no file size can bear the count out.
inline constexpr char16_t kKwLimitRowsWithoutCellsKey[] = u"RowsWithoutCellsMax";
inline constexpr int32_t kKwLimitRowsWithoutCellsDefault = 1 << 24;

// Deflate cannot expand a byte into more than this many: a declared size beyond
// compressed size x ratio is a lie.
inline constexpr uint64_t kKwDeflateMaxRatio = 1032;

// The limit in bytes that a "Limits" key holds (MiB in the settings; a value below 1
// gives the default).
uint64_t KwGetSizeLimit(const char16_t* key, int32_t defaultMiB);
// The count a "Limits" key holds (a value below 1 gives the default).
int64_t KwGetCountLimit(const char16_t* key, int32_t defaultCount);
