#include "app/tiles/ElevationTileFetch.h"

#include <algorithm>
#include <cmath>

#include "app/shell/AppMessages.h"
#include "app/tiles/TileDownloadCore.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "foundation/KwTempFile.h"
#include "online/tiles/CJTileMath.h"
#include "online/tiles/CJXyzTile.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"

namespace {

constexpr uint32_t kInfoIcon = 0x40, kYesNo = 4;
constexpr int32_t kYes = 6;

ElevationMeshBuilderFactory& Factory() {
  static ElevationMeshBuilderFactory factory;
  return factory;
}

// Empties the file and puts its position at the start for a second fetch.
void Rewind(CFile& file) {
  file.SetLength(0);
  file.Seek(0, CFile::begin);
}

}  // namespace

void SetElevationMeshBuilderFactory(ElevationMeshBuilderFactory factory) { Factory() = std::move(factory); }
bool HasElevationMeshBuilder() { return bool(Factory()); }

int32_t ElevationTileZoom(const ElevationView& view, int32_t fixed) {
  int32_t z = fixed != 0 ? fixed : ZoomFromSpan(view.rect.width, int(view.clientWidth), 0);
  z = std::min(z, 15);
  return z < 2 ? 2 : z;
}

void ElevationTileKinds(bool png, int32_t z, KwString& kind, KwString& fallback) {
  const KwString suffix = png ? u"_png" : u"";
  if (z == 15) {
    kind = u"dem5a" + suffix;
    fallback = u"dem5b" + suffix;
  } else {
    kind = u"dem" + suffix;
    fallback.clear();
  }
}

int32_t FetchElevationTiles(VltMgr& project, const ElevationView& view, bool png, int32_t fixed,
                            ElevationMeshBuilder& builder, KwProgress* progress) {
  const int32_t z = ElevationTileZoom(view, fixed);
  _FPOINT c[4];
  view.rect.GetCorners(c);
  _FRECT area{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const _FPOINT& p : c) {
    area.minx = std::min(area.minx, p.x), area.maxx = std::max(area.maxx, p.x);
    area.miny = std::min(area.miny, p.y), area.maxy = std::max(area.maxy, p.y);
  }
  TileRange r;
  if (!TileRangeOf(area, z, r)) return 1;
  const uint64_t count = r.Count();
  const int32_t limit = KwGetProfileInt(u"GSIHTILE", u"MAXTILE", 10000);
  if (count > uint64_t(std::max(limit, 0))) {
    AppMessageBox(KwFormat(u"現在の表示領域に該当する 国土地理院の提供するズームレベル%dの標高タイルデータ は\r\n 計　%I64d  "
                           u"タイルになります\r\n一度に %d　タイル以上の取り込みは抑制しています\r\n"
                           u"表示範囲を狭くして（拡大して）から再度実行して下さい",
                           z, int64_t(count), limit),
                  kInfoIcon, 0);
    return 1;
  }
  if (AppMessageBox(KwFormat(u"現在の表示領域に該当する 国土地理院の提供するズームレベル%dの標高タイルデータ を取得します\r\n "
                             u"計　%I64d  タイルをダウンロードします\r\n　よろしいですか？",
                             z, int64_t(count)),
                    kYesNo, 0) != kYes)
    return 9;

  builder.Begin(project);
  KwString kind, fallback;
  ElevationTileKinds(png, z, kind, fallback);
  const char16_t* ext = png ? u".png" : u".txt";
  if (progress) progress->Begin(17, 1, -1, -1, -1);
  uint64_t done = 0;
  for (int64_t y = r.y0; y < r.y1; ++y) {
    for (int64_t x = r.x0; x < r.x1; ++x) {
      if (progress && progress->SetPos(int64_t(done), int64_t(count)) != 0) {
        progress->SetCancelFlag(1);
        break;
      }
      ++done;
      ElevationTile tile;
      tile.z = z, tile.x = int32_t(x), tile.y = int32_t(y), tile.png = png;
      tile.name = KwFormat(u"%s-%d-%d-%d", kind, z, tile.x, tile.y);
      KwString path;
      std::unique_ptr<CFile> file = KwCreateNamedTempFile(tile.name.c_str(), ext, path, 0);
      if (!file) continue;
      tile.kind = kind;
      bool arrived = CJFetchXyzTile(kind, z, tile.x, tile.y, file.get()) != 0;
      if (!arrived && !fallback.empty()) {
        Rewind(*file);
        tile.kind = fallback;
        arrived = CJFetchXyzTile(fallback, z, tile.x, tile.y, file.get()) != 0;
      }
      if (arrived) {
        TileToLonLatRect(tile.x, tile.y, z, &tile.bounds);
        file->Flush();
        file->Seek(0, CFile::begin);
        builder.AddTile(tile, *file, path);
      }
      KwDeleteFileAndClose(std::move(file), path.empty() ? nullptr : path.c_str());
    }
    if (progress && progress->GetCancelFlag() != 0) break;
  }
  if (progress) progress->End();
  builder.Finish(project);
  return 1;
}

int32_t OnGetElevationTiles(VltMgr* project, const ElevationView* view, bool png, int32_t fixed, KwProgress* progress) {
  if (!project || !view) return -2;
  if (!HasElevationMeshBuilder()) {
    AppMessageBox(kHeightMeshUnavailable, kInfoIcon, 0);
    return -3;
  }
  std::unique_ptr<ElevationMeshBuilder> builder = Factory()();
  if (!builder) return -3;
  return FetchElevationTiles(*project, *view, png, fixed, *builder, progress);
}
