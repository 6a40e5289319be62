#pragma once
// The tile catalogue: the process-wide list of the agency's XYZ maps that the custom and
// preset tile modes can draw, with each map's id, titles, URL base, extension, the zooms
// at which it exists and two drawing options. Built once, by the first web tile layer,
// from the built-in table and the user's "CJBKDef.txt" beside the settings file. Beside it
// are the title tables of the older tile services and the check that a map id is safe as
// a folder name.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/KwString.h"

class VltCJBK;

inline constexpr char16_t kCJUserCatalogName[] = u"CJBKDef";
inline constexpr char16_t kCJUserCatalogExtension[] = u".txt";

struct CJTileCatalogEntry {
  KwString id;
  KwString title;
  KwString groupTitle;
  KwString urlBase;    // up to and including the map's folder, ending with "/"
  KwString extension;  // without the dot: "png" or "jpg"
  int32_t firstOption = 0;
  int32_t secondOption = 0;
  std::array<uint8_t, 20> zoomFlags{};  // 1 where the map exists

  bool operator==(const CJTileCatalogEntry&) const = default;
};

// A map id names a cache folder: ids with a path separator, "..", a drive or another
// absolute form are refused.
bool CJIsSafeMapId(KwStringView id);

// Builds the catalogue when it is empty (does nothing later).
void CJLoadTileCatalog();
// Adds an entry with zoom flags lowest..highest; an entry with the same id is removed
// first, so the new one replaces it and moves to the end. Unsafe ids are refused (false).
bool CJCatalogAdd(KwStringView id, KwStringView title, int lowest, int highest, KwStringView groupTitle,
                  KwStringView urlBase, KwStringView extension, int firstOption, int secondOption);
// Empties `out` and appends copies of the entries that exist at zoom z (0 to 19), in
// catalogue order; returns their number.
int CJGetCatalogForZoom(int z, std::vector<CJTileCatalogEntry>* out);
// The whole catalogue (empty without a Runtime).
const std::vector<CJTileCatalogEntry>& CJTileCatalog();

// Titles of the older services' maps for the credit line; empty for unknown codes.
KwString CJMapTitle(int code, int substituteNumber, int saboNumber);
KwString CJMapGroupTitle(int code);
KwString CJMapKindTitle(int kind);

// What the built-in system project's web tile layer holds: tile mode 30 and five zoom-map
// tables (working table and 標準, 淡色, 白地図, 写真). The system project's generator calls it.
void CJSetSystemProjectTiles(VltCJBK& layer);
