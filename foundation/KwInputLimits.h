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

// Deflate cannot expand a byte into more than this many: a declared size beyond
// compressed size x ratio is a lie.
inline constexpr uint64_t kKwDeflateMaxRatio = 1032;

// The limit in bytes that a "Limits" key holds (MiB in the settings; a value below 1
// gives the default).
uint64_t KwGetSizeLimit(const char16_t* key, int32_t defaultMiB);
