#pragma once
// The QR code of the map position: a link to the view's centre in an outside web map,
// drawn in a corner of the view when the project's "@QRMap" key asks for it.
#include <cstdint>

#include "platform/KwString.h"

class VltPaint;

// What "@QRMap" asks for: the site index (0: no code), the corner (0 bottom left, 1 top
// left, 2 top right, others bottom right) and the side in millimetres.
struct QRMapRequest {
  int32_t site = 0;
  int32_t corner = 3;
  double sizeMm = 15.0;
};
QRMapRequest ParseQRMapKey(KwStringView key);
// The web map zoom level that matches a scale denominator: 18 up to 1:1000, one less for
// every doubling, never below 5.
int32_t QRMapZoom(double scale);
// The link text for the painter's view centre, empty without a project or current layer.
KwString QRMapLink(VltPaint& paint, int32_t site);
void DrawQRMapCode(VltPaint& paint);
