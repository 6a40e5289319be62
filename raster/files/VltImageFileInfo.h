#pragma once
// Pieces of the header-only reading of image files (VltImage::ReadFileInfoEx) that stand on
// their own: the BMP header and the georeference records of the outside decoders.
#include <cstdint>

#include "model/base/CoordInfoData.h"
#include "platform/CFile.h"
#include "platform/KwRecords.h"

struct ExtRasterInfo;

// The header of an uncompressed ".bmp" at the file's position, with the image size and
// the colour count filled in; 1, or 0 (nothing written) for anything else.
int32_t ReadBmpInfoHeader(CFile& file, BITMAPINFOHEADER& out);
// The first decoder's information record into the descriptor: 1 placed, 3 with a zone
// from the projection text, OR 6 when the datum names an EPSG system, OR 4 for a datum.
int32_t ExtRasterInfoToCoordData(const ExtRasterInfo& info, CoordInfoData& descriptor);
// The second decoder's extent (x0, y0, x1, y1): degrees when it lies within longitude and
// latitude, else plane coordinates. 1.
int32_t ExtRaster2RectToCoordData(const double rect[4], CoordInfoData& descriptor);
