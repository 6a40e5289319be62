#pragma once
// The geocoding run of the table window ("住所から緯度経度算出（ジオコーディング）",
// CGCoordDlg) without a window: the choices kept in the settings, the address of a record
// and the pass over all records that writes latitude, longitude, match level and icon.
#include <cstdint>
#include <functional>
#include <vector>

#include "online/geocode/VltGeocoder.h"
#include "platform/KwString.h"

class VltDb;

struct GeocodeRunServices {
  // The match level of an address and its point; a negative level: the service failed.
  // Empty: the program's geocoder of the source.
  std::function<int(const KwString& address, GcLonLat& out)> geocode;
  // Progress at records 1, 9, 17...: true when the user asked to stop.
  std::function<bool(int32_t done, int32_t total)> step;
  // Messages to the user (information icon).
  std::function<void(const KwString&)> report;
};

class GeocodeRunLogic {
 public:
  // Reads "KName", "Check", "Sym", "SymFactor" and "Mode" of "GCoordDlg".
  GeocodeRunLogic();
  // Writes "KName" and "Check".
  void Save() const;

  // The text of a match level for the source (1 database, 0 online); empty: not resolved.
  static KwString LevelText(int32_t source, int32_t level);
  // The prefix and the display texts of the address fields, in their order, unseparated.
  KwString AddressOf(int32_t record) const;
  // 1 ran to its end or was stopped; 0 did not start or the online service failed.
  int Run(const GeocodeRunServices& services);

  VltDb* db = nullptr;
  KwString prefix;
  int32_t keep = 0;
  int32_t icon = 80;
  int32_t iconScale = 1;
  int32_t source = 1;
  std::vector<int32_t> fields;
  int32_t processed = 0, failed = 0;
};
