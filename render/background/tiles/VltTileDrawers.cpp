#include "render/background/tiles/VltTileDrawers.h"

#include <algorithm>

#include "model/base/CoordInfo.h"
#include "model/base/DispModeBlock.h"
#include "online/tiles/VltCJBK.h"
#include "model/render/VltDispMode.h"
#include "render/background/tiles/CJWebTileView.h"
#include "render/background/tiles/VltBackgroundScopes.h"
#include "render/background/webmaps/VltVectorTiles.h"
#include "render/paint/VltPaint.h"

void VltTileDrawers::DrawCJTiles(VltPaint& paint) {
  if (paint.CheckCancel()) return;
  VltDispMode* mode = paint.GetDispMode();
  const uint8_t tileMode = mode ? mode->Block()[DispModeBlockAt::AgencyTileMode] : 0;
  VltCJBK* layer = paint.GetCJBK();
  if (tileMode == 0 || !layer || !CJTileLayerInScale(paint, *layer)) return;
  VltOverPrintScope scope(paint, nullptr, kOverPrintAgencyTiles, 1);
  if (tileMode >= 30)
    paint.DrawCJCombinedMap();
  else if (tileMode >= 20)
    paint.DrawCJZoomBandTiles();
  else if (tileMode >= 10)
    paint.DrawCJMapSetTiles();
  else
    paint.DrawCJGeoGridTiles();
}

void VltTileDrawers::DrawCJTiles2(VltPaint& paint) {
  if (paint.CheckCancel() || paint.Settings().cjbkGp != 0) return;
  VltCJBK* layer = paint.GetCJBK();
  if (!layer || !layer->HasNetworkLinks() || !CJTileLayerInScale(paint, *layer) || !paint.FitsCJPrintLimit()) return;
  // The network links are fetched from the web on every drawing: not in local mode.
  if (layer->IsLocalMode() != 0) return;
  // The links are placed in longitude and latitude.
  CoordInfo degrees;
  degrees.SetCoordType(CoordInfoData::kTypeDegrees);
  VltCoordConversionScope scope(paint);
  if (scope.Begin(degrees, 1) < 0) return;
  const _FRECT extent = CJDeviceExtent(paint);
  layer->DrawKmlLinks(paint, extent, 0);
}

void VltTileDrawers::DrawPaintImages(VltPaint& paint) { paint.DrawAuxImages(); }

void VltTileDrawers::DrawWebMapLayers(VltPaint& paint) { paint.DrawWebMapLayers(); }

void VltTileDrawers::DrawWMTSLayers(VltPaint& paint) { paint.DrawWMTSLayers(); }

void VltTileDrawers::DrawKeyLinkedLayer(VltPaint& paint, const uint8_t* frameGroup, int32_t set, int32_t code) {
  paint.DrawLayerBkImageStep(frameGroup, set, code);
}

void VltTileDrawers::DrawVectorTiles(VltPaint& paint) { VltDrawVectorTiles(paint); }

void InstallTileDrawers(Runtime& runtime) {
  VltPaintNeighbours::Of(runtime).Install(std::make_shared<VltTileDrawers>());
}
