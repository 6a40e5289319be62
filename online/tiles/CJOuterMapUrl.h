#pragma once
// Links to outside web maps: the URL that opens a place in the agency's web map or another
// web map site (used by the map's QR code). The site addresses are settings of "CJBK"
// with the sites' public addresses as defaults.
#include "platform/KwString.h"

// The URL of site `siteIndex` showing (longitude, latitude) at `zoom`; the longitude comes
// first here while every URL form writes the latitude first. Unknown indexes give the
// agency's web map without a map choice.
KwString CJOuterMapUrl(int siteIndex, double longitude, double latitude, int zoom);
