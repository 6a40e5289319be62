#pragma once
// Georeference files beside images: the six-line world file (21 extension conventions,
// an optional EPSG code, Web Mercator values turned into degrees), the raster ".tab" file
// with its reference points and CoordSys line, the ".prj" file written with a world file,
// and the map-sheet code in a file name. The readers need the image's width and height, so
// they run after its pixels or header are known; each reads into a copy of the image's
// descriptor, so what a file does not state stays as it was, and leaves the image alone
// when no file is found or a file is incomplete.
//
// Settings (section "SystemEnvMgr"): "WorldFileEPSG" (0) the EPSG code of world files when
// the caller gives none; "CoordChangeFromXY" (1) lets an extent that looks like longitude
// and latitude be taken as degrees; "NoCoordFromName" (1) keeps file names from being
// searched for sheet codes; "PrjWithWorldFile" (0) writes a ".prj" file with a world file.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "model/base/CoordInfoData.h"
#include "platform/KwString.h"

class VltImage;

// Finds the world file of an image (or reads the world file the path names) and sets the
// image's frame; `epsg` 0 takes the setting. False when no complete file was found.
bool ReadWorldFile(const KwString& path, VltImage* image, int32_t epsg);
// Reads the ".tab" file beside the image path into the descriptor (type, datum, zone) and
// the reference points; the raster file name it names goes to `rasterName`.
bool ReadTabFile(const KwString& path, KwString& rasterName, CoordInfoData& descriptor,
                 std::vector<_FPOINT>& mapPoints, std::vector<_FPOINT>& pixelPoints);
// Reads the ".tab" file and sets the image's frame (four points at the image corners) or
// its control points.
bool ApplyTabFile(const KwString& path, KwString& rasterName, VltImage* image);
// Writes the world file of a frame for an image of width x height pixels (and the ".prj"
// file when the setting asks). False, leaving no file behind, for a bad size, a rotated
// frame that cannot be fitted, or a file that cannot be written.
bool WriteWorldFile(const KwString& path, const CoordInfoData& descriptor, int32_t width, int32_t height);
// The frame from a map-sheet code in the file name, when the setting allows it.
bool CoordFromFileName(const KwString& path, VltImage* image);
// True when the extent may be taken as longitude and latitude: both x within -180.1 ..
// 180.1, both y within -90 .. 90 (open), and the setting allowing it.
bool IsDegreeExtent(double left, double bottom, double right, double top);
// The value printed with `digits` decimals and read back; unchanged for digits < 0 and
// for magnitudes above 1e15 or between 1e-100 and 1e-10.
double RoundDecimals(double value, int digits);
