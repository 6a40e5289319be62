#pragma once
// What the display text of a BLOB (type 30) or embedded-table (type 31) cell needs to know
// about the cell's bytes beyond their head: the packed file names, the recording time and
// size of a sound or camera picture, and the name and counts of an embedded table. The
// media blob and table code answers through these hooks, installed at start-up; without
// them the display falls back to what the blob head alone tells.
#include <cstdint>
#include <vector>

#include "platform/KwString.h"

// The blob head: magic, type, size word (12 bytes, little-endian).
inline constexpr uint32_t kVltBlobMagic = 0x017E2FA7;
inline constexpr uint32_t kVltBlobHeadSize = 12;

struct VltBlobSummary {
  bool namesKnown = false;          // packed files: the names could be listed
  std::vector<KwString> fileNames;  // as packed (paths)
  bool recordingKnown = false;      // sound and camera: the time and sizes could be had
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
  int32_t lengthMs = 0;           // sound
  int32_t width = 0, height = 0;  // camera picture
};

struct VltDbSummary {
  bool readable = false;
  KwString name;
  int32_t fieldCount = 0;
  int32_t count = 0;  // the count of selector 4 (the word shown for an embedded table)
};

struct VltCellSummaryHooks {
  // Fill the summary of a blob of the given type; false when nothing could be had.
  bool (*blob)(const uint8_t* bytes, uint32_t length, int32_t type, VltBlobSummary& out) = nullptr;
  bool (*db)(const uint8_t* bytes, uint32_t length, VltDbSummary& out) = nullptr;
};

void VltSetCellSummaryHooks(const VltCellSummaryHooks& hooks);
const VltCellSummaryHooks& VltGetCellSummaryHooks();

// The blob type from the head, 0 when the bytes are no valid blob.
int32_t VltBlobTypeOf(const uint8_t* bytes, uint32_t length);

// The display texts of the two cell kinds (no cell data included).
KwString VltBlobDisplayText(const uint8_t* bytes, uint32_t length);
KwString VltDbCellDisplayText(const uint8_t* bytes, uint32_t length);
