#pragma once
// The coordinate field setup (CCoordSetupDlg "座標データ") without a window: what each kind
// offers in its three lists and the writing of every record's "緯度" and "経度" from the
// chosen fields: copied, from plane rectangular X and Y with their system, or from one
// field holding both numbers.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/KwString.h"

class VltDb;

// "[%2d]  %s" per field, and "  %2d 系" for systems 1 to 19.
std::vector<KwString> FieldChoiceItems(VltDb& db);
std::vector<KwString> ZoneChoiceItems();

struct CoordSetupList {
  bool enabled = false;
  KwString label;  // empty: keeps its last text
  bool zones = false;  // the list holds the 19 systems, else the fields
};

class CoordSetupLogic {
 public:
  // Reads "Mode" of "CoordSetupDlg" (default 1).
  CoordSetupLogic();
  void Save() const;

  // The three lists of a kind (0..4).
  static std::array<CoordSetupList, 3> ListsOfKind(int32_t kind);
  // After a list was refilled with `count` entries: max(0, min(old, count - 1)).
  static int32_t ClampChoice(int32_t old, int32_t count);

  // Writes the coordinates of every record, last first, inside one undo step "座標セット";
  // true when at least one record was written. Records whose system lies outside 1..19 or
  // whose text lacks a second number are skipped and not counted.
  bool ApplyCoordinates();

  VltDb* db = nullptr;
  int32_t kind = 1;
  std::array<int32_t, 3> choice{};
};

// Plane rectangular X (northing) and Y (easting) in metres of system 1..19 to degrees on
// GRS80; false for a system outside 1..19.
bool PlaneXYToLatLon(double x, double y, int32_t system, double& lat, double& lon);
