#pragma once
// The national Tokyo datum -> JGD2000 parameter grid ("TKY2JGD.par"): the shift in
// latitude and longitude at every corner of the third-level grid squares (30" x 45")
// over Japan. It is read, indexed by grid square code, interpolated from the four grid
// points round a position (with rules for missing corners and a search for the nearest
// grid point) and used in both directions, falling back to the three-parameter
// geocentric shift where it does not reach. Positions are (x = longitude, y = latitude)
// in degrees; z is carried through.
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

// One grid point: its third-level code (the south-west corner of that square) and the
// shift in degrees.
struct __DPARAM {
  int64_t code = 0;
  double dLat = 0;
  double dLon = 0;
};

// The third-level square that contains a position, and stepping between squares.
struct Mesh3Index {
  int32_t primaryRow = 0, primaryCol = 0, secondaryRow = 0, secondaryCol = 0, thirdRow = 0, thirdCol = 0;

  int64_t FromLonLat(double lon, double lat, double* fracLon = nullptr, double* fracLat = nullptr);
  int64_t Code() const;
  int64_t StepNorth();
  int64_t StepEast();
  int64_t StepSouth();
  int64_t StepWest();
  bool operator==(const Mesh3Index&) const = default;
};

// Result codes of the grid lookups.
enum : int {
  kGridNone = 0,         // the grid gave nothing; the three-parameter shift applies
  kGridFourCorners = 1,
  kGridThreeCorners = 2,
  kGridOneCorner = 3,    // one or two corners: the shift of one corner
  kGridNearestPoint = 4  // no corner: the nearest grid point found by the ring search
};
// Corner flags: south-west 1, north-west 2, north-east 4, south-east 8; 32768 marks a
// nearest-point result held in the south-west slot.
enum : int { kCornerSW = 1, kCornerNW = 2, kCornerNE = 4, kCornerSE = 8, kNearestMark = 32768 };

// A loaded grid with its own position index and lookup cache, so that grids loaded one
// after another (or side by side) never answer from each other's state.
class TkyJgdGrid {
 public:
  static constexpr int kFirstPrimary = 3000;
  static constexpr int kLastPrimary = 6999;
  static constexpr size_t kCacheSlots = 2000;

  const std::vector<__DPARAM>& Records() const { return m_records; }
  bool Empty() const { return m_records.empty(); }
  // Replaces the records (sorted here) and rebuilds the index; the cache is cleared.
  void Assign(std::vector<__DPARAM> records);
  // Position of the record with that code, or -1.
  int64_t Find(int64_t code) const;

  struct CacheEntry {
    Mesh3Index sw;
    int flags = 0;
    std::array<__DPARAM, 4> corners;  // south-west, north-west, north-east, south-east
  };
  const CacheEntry* CacheFind(const Mesh3Index& sw) const;
  void CacheStore(const CacheEntry& entry);

 private:
  std::vector<__DPARAM> m_records;
  // Start of each primary code's records in the sorted grid; one entry past the last.
  std::array<int64_t, kLastPrimary - kFirstPrimary + 2> m_index{};
  std::vector<CacheEntry> m_cache;
  size_t m_cacheNext = 0;
};

// Reads the parameter file; the number of records, or 0 when it cannot be opened or its
// first line does not begin "JGD2000-TokyoDatum" (the grid is then left as it was).
int64_t ReadTky2JgdPar(const KwString& path, TkyJgdGrid& grid, KwString* versionText = nullptr);
int64_t FindGridRecord(const TkyJgdGrid& grid, int64_t code);
int GetGridRecord(int64_t code, __DPARAM& out, const TkyJgdGrid& grid);

// lerp(fy, lerp(fx, sw, se), lerp(fx, nw, ne)).
double GridBilinear(double fx, double fy, double sw, double nw, double ne, double se);
int InterpolateGridShift(double fx, double fy, const std::array<__DPARAM, 4>& corners, int flags, double& dLon,
                         double& dLat);
int GetGridShift(const _FPOINT& position, TkyJgdGrid& grid, double& dLon, double& dLat, int allowSearch);
// 120 <= longitude <= 150 and 20 <= latitude <= 50.
bool IsInJapanArea(const _FPOINT& position);
int TokyoToJgdByGrid(const _FPOINT& in, _FPOINT& out, TkyJgdGrid& grid, int noSearch);
int JgdToTokyoByGrid(const _FPOINT& in, _FPOINT& out, TkyJgdGrid& grid, int noSearch);
int JgdToTokyoByGridIter(const _FPOINT& in, _FPOINT& out, TkyJgdGrid& grid, int noSearch);
