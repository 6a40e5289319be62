#pragma once
// The coordinate conversion ("座標変換ツール", CCoordConvDlg) without a window: its choices
// kept in the settings, the check of a combination and the record-by-record conversion of a
// geocoding table between latitude/longitude, plane rectangular X/Y, UTM and grid
// references, or from a position to an address or an elevation.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/KwString.h"

class KwProgress;
class VltDb;

// What the conversion asks of the world: a reverse geocoder, an elevation, the plane zone
// of a position and the progress. Empty members use the program's own.
struct CoordConvServices {
  // > 0 found (text set), 0 not found, -1 the local database is missing.
  std::function<int(double lon, double lat, KwString& text, int32_t service)> reverseGeocode;
  std::function<bool(double lon, double lat, double& value)> elevation;
  std::function<int32_t(double lon, double lat)> planeZone;
  KwProgress* progress = nullptr;
};

// The cell as degrees: a text with ":" read as degrees:minutes:seconds, any other as a
// decimal number (its leading number, 0 when none).
double ReadCoordinateCell(VltDb& db, int32_t field, int32_t record);

// The program's reverse geocoding (0 online, 1 local database) and elevation (height meshes
// of the active project first, then the online service, throttled to one query per 50 ms).
int ReverseGeocodePoint(double lon, double lat, KwString& text, int32_t service);
bool GetElevationAt(double lon, double lat, double& value);
// Runs an online query at least 50 ms after the previous one ended (process-wide). The
// clock and the sleep are seams for tests.
bool ThrottledQuery(const std::function<bool()>& query);
std::function<std::chrono::steady_clock::time_point()>& CoordConvClock();
std::function<void(std::chrono::milliseconds)>& CoordConvSleep();

class CoordConvLogic {
 public:
  // Choices from "CoordConvDlg".
  CoordConvLogic();
  void Save() const;

  // The lines of every failed check (empty: the combination is valid).
  KwString Validate() const;
  // Converts the table; the counts' message (empty when there is nothing to say) through
  // `report`. Always 1.
  int Convert(const CoordConvServices& services, const std::function<void(const KwString&)>& report);

  VltDb* db = nullptr;
  int32_t src = 0, dest = 4;
  std::array<int32_t, 4> srcField{0, 1, 2, 8};  // Src1..Src4
  std::array<int32_t, 3> destField{0, 0, 1};    // Dest1..Dest3
  int32_t selectedOnly = 0;
  int32_t mode = 0;
};

