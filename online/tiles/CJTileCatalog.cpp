#include "online/tiles/CJTileCatalog.h"

#include <algorithm>
#include <memory>

#include "foundation/KwProfile.h"
#include "foundation/KwTextFile.h"
#include "foundation/KwTextUtil.h"
#include "model/db/VltDbRaw.h"
#include "online/tiles/CJTileNames.h"
#include "online/tiles/CJTileServices.h"
#include "online/tiles/CJZoomMapTable.h"
#include "online/tiles/VltCJBK.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"

namespace {

struct BuiltInMap {
  const char16_t* group;
  const char16_t* folder;
  const char16_t* extension;
  const char16_t* id;
  const char16_t* title;
  int lowest;
  int highest;
};

// The agency's maps, in catalogue order; folders are appended to the XYZ URL base.
constexpr BuiltInMap kBuiltInMaps[] = {
    {u"標準地図", u"std/", u"png", u"std-1", u"電子国土基本図", 18, 18},
    {u"標準地図", u"std/", u"png", u"std-2", u"電子国土基本図", 15, 17},
    {u"標準地図", u"std/", u"png", u"std-3", u"電子国土基本図（一部、小縮尺地図20万分１）", 12, 14},
    {u"標準地図", u"std/", u"png", u"std-4", u"小縮尺地図（100万分1）", 9, 11},
    {u"標準地図", u"std/", u"png", u"std-5", u"小縮尺地図（500万分1）", 5, 8},
    {u"標準地図", u"std/", u"png", u"std-6", u"地球地図（標高）", 2, 4},
    {u"淡色地図", u"pale/", u"png", u"pale-1", u"電子国土基本図", 18, 18},
    {u"淡色地図", u"pale/", u"png", u"pale-2", u"電子国土基本図", 15, 17},
    {u"淡色地図", u"pale/", u"png", u"pale-3", u"電子国土基本図（一部、小縮尺地図20万分１）", 12, 14},
    {u"淡色地図", u"pale/", u"png", u"pale-4", u"小縮尺地図（100万分1） ", 9, 11},
    {u"淡色地図", u"pale/", u"png", u"pale-5", u"小縮尺地図（500万分1）", 5, 8},
    {u"淡色地図", u"pale/", u"png", u"pale-6", u"Vector Map Level 0", 2, 4},
    {u"白地図", u"blank/", u"png", u"blank-1", u"白地図", 5, 14},
    {u"English", u"english/", u"png", u"english-1", u"English", 5, 8},
    {u"English", u"english/", u"png", u"english-2", u"English", 9, 11},
    {u"色別標高図", u"relief/", u"png", u"relief-1", u"色別標高図", 5, 15},
    {u"写真", u"ort/", u"jpg", u"ort-1", u"電子国土基本図（オルソ画像）", 14, 18},
    {u"写真", u"ort/", u"jpg", u"ort-2", u"全国ランドサットモザイク画像", 9, 13},
    {u"写真", u"seamlessphoto/", u"jpg", u"ort-3", u"世界衛星モザイク画像", 2, 8},
    {u"写真", u"seamlessphoto/", u"jpg", u"ort-4", u"全国最新写真（シームレス）", 14, 18},
    {u"国土画像情報（第一期：1974～1978年撮影）", u"gazo1/", u"jpg", u"gazo1-1", u"国土画像情報", 10, 17},
    {u"国土画像情報（第二期：1979～1983年撮影）", u"gazo2/", u"jpg", u"gazo2-1", u"国土画像情報", 10, 17},
    {u"国土画像情報（第三期：1984～1986年撮影）", u"gazo3/", u"jpg", u"gazo3-1", u"国土画像情報", 10, 17},
    {u"国土画像情報（第四期：1988～1990年撮影）", u"gazo4/", u"jpg", u"gazo4-1", u"国土画像情報", 10, 17},
    {u"空中写真（1961～1964年）", u"ort_old10/", u"png", u"ort_old10", u"空中写真（1961～1964年）", 10, 17},
    {u"空中写真（1945～1950年）", u"ort_USA10/", u"png", u"ort_USA10", u"空中写真（1945～1950年）", 10, 17},
    {u"簡易空中写真（2004年～）", u"airphoto/", u"png", u"airphoto", u"簡易空中写真（2004年～）", 15, 18},
    {u"東日本大震災後正射画像（2011年3月～2011年4月撮影）", u"toho1/", u"jpg", u"toho1-1",
     u"東日本大震災後正射画像（2011年3月～2011年4月撮影）", 15, 17},
    {u"東日本大震災後正射画像（2011年5月～2012年4月撮影）", u"toho2/", u"jpg", u"toho2-1",
     u"東日本大震災後正射画像（2011年5月～2012年4月撮影）", 15, 18},
    {u"東日本大震災後正射画像（2012年10月～2013年5月撮影）", u"toho3/", u"jpg", u"toho3-1",
     u"東日本大震災後正射画像（2012年10月～2013年5月撮影）", 15, 18},
    {u"東日本大震災後正射画像（2013年9月～2013年12月撮影）", u"toho4/", u"jpg", u"toho4-1",
     u"東日本大震災後正射画像（2013年9月～2013年12月撮影）", 15, 18},
    {u"災害復興計画基図", u"fukkokizu/", u"png", u"fukkokizu", u"災害復興計画基図", 18, 18},
    {u"アナグリフカラー", u"anaglyphmap_color/", u"png", u"anaglyphmap_color", u"アナグリフカラー", 2, 16},
    {u"アナグリフグレー", u"anaglyphmap_gray/", u"png", u"anaglyphmap_gray", u"アナグリフグレー", 2, 16},
    // Each map keeps an id of its own, so hillshade, slope and slope zones all stay listed.
    {u"陰影起伏図", u"hillshademap/", u"png", u"hillshademap", u"陰影起伏図", 3, 15},
    {u"傾斜量図", u"slopemap/", u"png", u"slopemap", u"傾斜量図", 3, 15},
    {u"全国傾斜量区分図（雪崩関連）", u"slopezone1map/", u"png", u"slopezone1map", u"全国傾斜量区分図（雪崩関連）", 3,
     15},
};

// A user line is split into at most this many fields.
constexpr int kUserFields = 20;
// User lines are read with a buffer of this many characters.
constexpr int32_t kUserLineChars = 4096;

std::vector<CJTileCatalogEntry>* Catalog() {
  CJTileServices* services = CJTileServicesGet();
  return services ? &services->catalog : nullptr;
}

// The fields of one user line: comma-separated, quoted fields allowed, empty ones kept.
std::vector<KwString> SplitUserLine(const KwString& line) {
  std::vector<KwString> fields;
  KwString scan = line;
  char16_t* context = nullptr;
  for (char16_t* field = KwNextArg(scan.data(), &context); field && int(fields.size()) < kUserFields;
       field = KwNextArg(nullptr, &context))
    fields.emplace_back(field);
  return fields;
}

void ReadUserCatalog() {
  KwString path;
  KwGetProfileSiblingPath(path, kCJUserCatalogName, kCJUserCatalogExtension);
  auto file = std::make_unique<CFile>();
  if (path.empty() || !file->Open(path, CFile::modeRead | CFile::shareDenyNone)) return;
  KwTextFile text(std::move(file));
  text.SetUtf8Auto(1);
  KwString line;
  // The first line is a heading, never an entry.
  if (!text.ReadLine(line, kUserLineChars)) return;
  while (text.ReadLine(line, kUserLineChars)) {
    const std::vector<KwString> f = SplitUserLine(line);
    if (f.size() < 7) continue;
    auto number = [&](size_t i) { return i < f.size() ? VltLeadingInt(f[i].c_str()) : 0; };
    CJCatalogAdd(f[0], f[1], number(2), number(3), f[4], f[5], f[6], number(8), number(9));
  }
}

KwString StandardId(const char16_t* prefix, int zoom) {
  if (zoom >= 2 && zoom <= 4) return KwString(prefix) + u"6";
  if (zoom >= 5 && zoom <= 8) return KwString(prefix) + u"5";
  if (zoom >= 9 && zoom <= 11) return KwString(prefix) + u"4";
  if (zoom >= 12 && zoom <= 14) return KwString(prefix) + u"3";
  if (zoom >= 15 && zoom <= 17) return KwString(prefix) + u"2";
  if (zoom == 18) return KwString(prefix) + u"1";
  return {};
}

// A table of one id per zoom: `pick` gives the id of zooms 2 to 18; the others are empty.
template <class Pick>
CJZoomMapTable OneIdTable(const char16_t* title, Pick pick) {
  CJZoomMapTable table;
  table.title = title;
  for (int z = 0; z < kCJZoomMapZooms; ++z) table.zooms[size_t(z)].push_back(z >= 2 && z <= 18 ? pick(z) : KwString());
  return table;
}

}  // namespace

bool CJIsSafeMapId(KwStringView id) {
  for (char16_t c : id)
    if (c == u'/' || c == u'\\' || c == u':' || c == 0) return false;
  return id.find(u"..") == KwStringView::npos;
}

void CJZoomMapTable::SetStandard() {
  title = u"標準";
  for (int z = 0; z < kCJZoomMapZooms; ++z) zooms[size_t(z)].push_back(StandardId(u"std-", z));
}

bool CJCatalogAdd(KwStringView id, KwStringView title, int lowest, int highest, KwStringView groupTitle,
                  KwStringView urlBase, KwStringView extension, int firstOption, int secondOption) {
  std::vector<CJTileCatalogEntry>* catalog = Catalog();
  if (!catalog || !CJIsSafeMapId(id)) return false;
  auto same = std::find_if(catalog->rbegin(), catalog->rend(), [&](const CJTileCatalogEntry& e) { return e.id == id; });
  if (same != catalog->rend()) catalog->erase(std::next(same).base());
  CJTileCatalogEntry entry;
  entry.id = KwString(id);
  entry.title = KwString(title);
  entry.groupTitle = KwString(groupTitle);
  entry.urlBase = KwString(urlBase);
  entry.extension = KwString(extension);
  entry.firstOption = firstOption;
  entry.secondOption = secondOption;
  for (int z = 0; z < int(entry.zoomFlags.size()); ++z)
    entry.zoomFlags[size_t(z)] = lowest <= z && z <= highest ? 1 : 0;
  catalog->push_back(std::move(entry));
  return true;
}

void CJLoadTileCatalog() {
  std::vector<CJTileCatalogEntry>* catalog = Catalog();
  if (!catalog || !catalog->empty()) return;
  KwString base;
  CJBKGetUrlBase(kCJUrlBaseXyz, &base);
  for (const BuiltInMap& map : kBuiltInMaps)
    CJCatalogAdd(map.id, map.title, map.lowest, map.highest, map.group, base + map.folder, map.extension, 0, 0);
  ReadUserCatalog();
}

int CJGetCatalogForZoom(int z, std::vector<CJTileCatalogEntry>* out) {
  if (!out) return 0;
  out->clear();
  const std::vector<CJTileCatalogEntry>* catalog = Catalog();
  if (!catalog || z < 0 || z >= 20) return 0;
  for (const CJTileCatalogEntry& entry : *catalog)
    if (entry.zoomFlags[size_t(z)]) out->push_back(entry);
  return int(out->size());
}

const std::vector<CJTileCatalogEntry>& CJTileCatalog() {
  static const std::vector<CJTileCatalogEntry> none;
  const std::vector<CJTileCatalogEntry>* catalog = Catalog();
  return catalog ? *catalog : none;
}

namespace {

struct MapTitles {
  int code;
  const char16_t* title;  // a format for codes 1 and 2
  const char16_t* group;
};

// The maps of the older services by code: the title of the credit line and the group title.
constexpr MapTitles kMapTitles[] = {
    {0, u"災害復興計画基図", u""},
    {1, u"代理発信地図:%05d", u""},
    {2, u"砂防基盤図:%02d", u"地球地図"},
    {3, u"2500レベル基盤地図情報", u"基盤地図情報"},
    {4, u"電子国土基本図（地図情報）", u"電子国土基本図（地図情報）"},
    {5, u"小縮尺地図（200000）", u"小縮尺地図（200000）"},
    {6, u"小縮尺地図（1000000）", u"小縮尺地図（1000000）"},
    {7, u"小縮尺地図（日本全図）", u"小縮尺地図（500万分1日本とその周辺）"},
    {8, u"電子国土基本図（オルソ画像）", u"電子国土基本図（オルソ画像）"},
    {9, u"東日本大震災被災地オルソ画像（2011年3～4月撮影）", u"東日本大震災被災地オルソ画像（2011年3～4月撮影）"},
    {10, u"東日本大震災被災地復興オルソ画像（2011年5～9月撮影）",
     u"東日本大震災被災地復興オルソ画像（2011年5～2012年4月撮影）"},
    {11, u"国土画像情報（第1期：1974～1978年）", u"国土画像情報（第1期：1974～1978年）"},
    {12, u"国土画像情報（第2期：1979～1983年）", u"国土画像情報（第2期：1979～1983年）"},
    {13, u"国土画像情報（第3期：1984～1986年）", u"国土画像情報（第3期：1984～1986年）"},
    {14, u"国土画像情報（第4期：1988～1990年）", u"国土画像情報（第4期：1988～1990年）"},
    {17, u"", u"段彩陰影図"},
};

const MapTitles* FindMapTitles(int code) {
  for (const MapTitles& row : kMapTitles)
    if (row.code == code) return &row;
  return nullptr;
}

}  // namespace

KwString CJMapTitle(int code, int substituteNumber, int saboNumber) {
  const MapTitles* row = FindMapTitles(code);
  if (!row) return {};
  if (code == 1) return KwFormat(row->title, substituteNumber);
  if (code == 2) return KwFormat(row->title, saboNumber);
  return row->title;
}

KwString CJMapGroupTitle(int code) {
  const MapTitles* row = FindMapTitles(code);
  return row ? KwString(row->group) : KwString();
}

KwString CJMapKindTitle(int kind) {
  switch (kind) {
    case 1:
      return u"白地図";
    case 2:
      return u"彩色地図";
    case 3:
      return u"モノトーン地図";
    case 4:
      return u"彩色地図（緑）";
    case 5:
      return u"彩色地図（茶）";
    default:
      return {};
  }
}

void CJSetSystemProjectTiles(VltCJBK& layer) {
  layer.tileMode = VltCJBK::kModeCustomTable;
  CJZoomMapTable standard;
  standard.SetStandard();
  auto& tables = layer.zoomMapTables;
  tables.clear();
  tables.push_back(standard);
  tables.push_back(standard);
  tables.push_back(OneIdTable(u"淡色", [](int z) { return StandardId(u"pale-", z); }));
  tables.push_back(OneIdTable(u"白地図", [](int z) -> KwString {
    if (z <= 4) return u"pale-6";
    if (z <= 14) return u"blank-1";
    return kCJMapIdLower;
  }));
  tables.push_back(OneIdTable(u"写真", [](int z) -> KwString {
    if (z <= 8) return u"ort-3";
    if (z <= 13) return u"ort-2";
    return u"ort-4";
  }));
}
