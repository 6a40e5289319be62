#pragma once
// The local address geocoder. It reads the geocoding data file "DavER.pgc": a tree of the
// prefectures, their municipalities, the towns (大字 or 町) of each, the 丁目 of each town
// and points keyed by 番地 and 号. Geocode splits a typed address into the eight address
// fields by matching it against the names of the tree; Locate walks the tree with those
// fields and answers a point and a match level; ReverseLookup finds the recorded address
// nearest to a point. Prefecture bodies are read when a search first needs them, so the
// geocoder changes itself while it searches: it is used on the main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "online/geocode/GcAddressText.h"
#include "platform/KwString.h"

class CFile;
class VltGeocoder;

// A position in degrees: x longitude, y latitude.
struct GcLonLat {
  double x = 0;
  double y = 0;
};

struct GcPoint {
  uint16_t banchi = 0;  // 0: none
  uint16_t go = 0;      // 0: none
  double x = 0, y = 0;
};

struct GcChome {
  uint16_t number = 0;  // 0: the town has no 丁目
  std::vector<GcPoint> points;
};

struct GcOaza {
  KwString name;
  std::vector<GcChome> chome;
};

struct GcCity {
  int32_t code = 0;
  KwString name1;  // city or county; may be empty
  KwString name2;  // ward, town or village; may be empty
  std::vector<GcOaza> towns;
};

struct GcPrefecture {
  int32_t code = 0;
  KwString name;
  std::vector<GcCity> cities;
  VltGeocoder* owner = nullptr;
  bool damaged = false;  // the body failed to read; its searches find nothing
};

struct GcReverseResult {
  KwString prefecture, name1, name2, town;
  int32_t chome = 0, banchi = 0, go = 0;
  double x = 0, y = 0;
};

// Sizes of the data file's records, in bytes.
inline constexpr uint32_t kGcHeaderSize = 488;
inline constexpr uint32_t kGcVersion = 256;
inline constexpr uint32_t kGcSectionHeadSize = 44;
inline constexpr uint32_t kGcCityHeadSize = 76;
inline constexpr uint32_t kGcTownHeadSize = 36;
inline constexpr uint32_t kGcChomeHeadSize = 6;
inline constexpr uint32_t kGcPointSize = 24;
inline constexpr int kGcMaxSection = 49;

class VltGeocoder {
 public:
  VltGeocoder();
  ~VltGeocoder();
  VltGeocoder(const VltGeocoder&) = delete;
  VltGeocoder& operator=(const VltGeocoder&) = delete;

  // Opens the data file and reads the headers of prefectures 1 to 47: 0 when the file
  // cannot be opened, else 1 (also when no prefecture could be read).
  int Open(const KwString& path);
  // Reads the body of prefecture `code`: 1, or 0 without an open file or when the section
  // cannot be read (a damaged body leaves the prefecture without municipalities).
  int LoadPrefecture(int code);

  // Splits the address into the fields: 4 to 8 when a town matched, 1 when no town matched
  // but a number follows the municipality, 0 otherwise.
  int Geocode(KwStringView address, GcAddressFields& fields);
  // The match level (7 to 1, with `out` set), or 0 to -4 when nothing was found.
  int Locate(GcAddressFields& fields, GcLonLat& out);
  // The point record nearest to `centre` inside centre ± halfSize. prefecture > 0 searches
  // the prefecture at list position prefecture - 1 only (1 found, 0 not); otherwise 2 when
  // the nearest lies closer than maxDistance, 1 when points lie in the box but none that
  // close, 0 when there is none.
  int ReverseLookup(GcReverseResult& out, GcLonLat centre, GcLonLat halfSize, double maxDistance, int prefecture);

  const std::vector<GcPrefecture>& Prefectures() const { return m_prefectures; }

 private:
  bool ReadSection(int code, bool headersOnly);
  int MatchCity(GcPrefecture& p, KwStringView text, GcAddressFields& fields, bool noFallback);
  int MatchOaza(const GcCity& city, KwStringView text, GcAddressFields& fields);
  int LocateInPrefecture(const GcPrefecture& p, GcAddressFields& fields, GcLonLat& out);
  int LocateInCity(const GcCity& city, GcAddressFields& fields, GcLonLat& out);
  int LocateInOaza(const GcOaza& town, GcAddressFields& fields, GcLonLat& out);
  int LocateInChome(const GcChome& chome, GcAddressFields& fields, GcLonLat& out);
  bool NearestInPrefecture(size_t index, GcLonLat c, GcLonLat h, double& best, GcReverseResult& out);

  std::vector<GcPrefecture> m_prefectures;
  int m_lastReverse = -1;
  std::unique_ptr<CFile> m_file;
  uint64_t m_fileSize = 0;
};

// Settings of the geocoding data: section "Geocoder", key "DataPath". The default is
// "DavER.pgc" in the program's data folder ($XDG_DATA_HOME/TrHound2).
inline constexpr char16_t kGcSettingsSection[] = u"Geocoder";
inline constexpr char16_t kGcDataPathKey[] = u"DataPath";
inline constexpr char16_t kGcDataFileName[] = u"DavER.pgc";
KwString GcDataFilePath();

// The application's one geocoder, made and opened on first use; null while no geocoding
// data is installed (then GcNoDataMessage is what the callers show).
VltGeocoder* VltGeocoderGet();
KwString GcNoDataMessage();
