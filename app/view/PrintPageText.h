#pragma once
// The texts and small numbers of a printed page that do not need a view: the footer line,
// the QR code's zoom level and link, and where the footer goes on the page.
#include <cstdint>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class WinPrintInfo;

// The footer text of the settings at a local time: date, time, "SCALE: 1/n" and the comment,
// each when its flag is on, joined by two spaces.
KwString PrintFooterText(const WinPrintInfo& info, DATE now);
// The current local time.
DATE PrintNow();
// The web-map zoom of the QR link: 18 up to 1:1,500, one less for each doubling, never below 5.
int32_t PrintQrZoom(double scaleDenominator);
// The QR link text (kind 2 Google Maps, else the agency's web map) of a position in degrees.
KwString PrintQrText(int32_t kind, double lat, double lon, int32_t zoom);
// The footer rectangle in page coordinates, for a page of width x height at dpi and the map
// rectangle `map` (page coordinates) of height `mapHeight`.
_FRECT PrintFooterRect(int32_t width, int32_t height, int32_t dpi, const _FRECT& map, double mapHeight);
