#pragma once
// Regional grid square codes of longitude/latitude (primary, secondary, third-level and
// half squares) and the sheet numbers of the national base maps in plane rectangular
// coordinates, both ways.
#include <cstdint>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

// 0 outside 100..180 E, 0..70 N (and for secondary codes without six digits).
int32_t LonLatToMesh2(double lon, double lat);
int32_t LonLatToMesh3(double lon, double lat);
int32_t LonLatToMeshHalf(double lon, double lat);
// South-west corner of the square of a 4-, 5-, 6-, 8- or 9-digit code; 0 for others.
int MeshCodeToLonLat(int32_t code, double& lon, double& lat);
// The square of a 4-, 6-, 8- or 9-digit code (x0 west, y0 south, x1 east, y1 north).
int MeshCodeToRect(int32_t code, _FRECT& out);

// Sheet names, lower case. scale 250, 500, 1000 or 5000; anything else means 2500. The
// result is false when the position lies outside the lettered blocks (the name could
// not be read back); the name is written in any case.
bool MapSheetCode(int zone, int32_t x, int32_t y, int scale, KwString& out);
bool MapSheetCode2500(int zone, int32_t x, int32_t y, KwString& out);
bool MapSheetCode5000(int zone, int32_t x, int32_t y, KwString& out);
bool MapSheetCode1000(int zone, int32_t x, int32_t y, KwString& out);
bool MapSheetCode500(int zone, int32_t x, int32_t y, KwString& out);
bool MapSheetCode250(int zone, int32_t x, int32_t y, KwString& out);
// The sheet's rectangle in metres (left = west, top = south, right = east, bottom =
// north), its zone and scale; 0 with the outputs untouched for a malformed name.
int ParseMapSheetCode(const char16_t* name, _LRECT& out, int* zone = nullptr, int* scale = nullptr);
// The same in doubles; the rectangle is all zeros after a failed parse.
int ParseMapSheetCodeRect(const char16_t* name, _FRECT* out, int* zone = nullptr, int* scale = nullptr);

// x - n * trunc(x / n), with the sign of x.
double FmodInt(double x, int n);
