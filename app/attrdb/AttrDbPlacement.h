#pragma once
// The geocoding table on the map: the point layer built from the records that carry a
// position (point id = record number), handed to the document as a new project; and the
// map jump to a record.
#include <cstdint>
#include <memory>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"

class VltDb;
class VltMgr;
class RenderParams;

struct AttrDbLabelSettings {
  int32_t fixedSize = 1;
  LOGFONTW font{};
  bool fontSet = false;  // false: the display block's default font
  uint32_t color = 0;
};

// Builds the project holding the point layer of the table, or null when nothing can be
// placed (no records, no coordinate fields, no qualifying record, no point in the box
// 120 < longitude < 150, 20 < latitude < 50). Placed records get "@Check" = 1.
// `systemParams`: the system project's "TrHound2" rendering parameters, or null.
std::unique_ptr<VltMgr> BuildPlacedProject(VltDb& table, const AttrDbLabelSettings& labels,
                                           const RenderParams* systemParams);

// The position of a record, when the table has "緯度" and "経度" and both are above 0.
bool RecordPosition(VltDb& table, int32_t record, double& lon, double& lat);
// The scale denominator after a jump: zoomed out beyond 1:40,000 comes in to 40,000.
inline double JumpScale(double denominator) { return denominator > 40000 ? 40000 : denominator; }
