#!/usr/bin/python3
# Oracle of the tile export test: the tile set gdal2tiles --xyz names for a GeoTIFF of a
# longitude/latitude rectangle, zoom by zoom, compared with the files the export wrote; and
# the bounds of every written tile, from pyproj (EPSG:4326 -> 3857), overlap the rectangle.
# Usage: xyz_oracle.py EXPORT_ROOT WEST SOUTH EAST NORTH ZMIN ZMAX WORKDIR
# Exit 0 when both agree; 77 when GDAL or pyproj is missing; 1 otherwise (with the reason).
import os
import subprocess
import sys

try:
    from osgeo import gdal
    from pyproj import Transformer
except ImportError:
    sys.exit(77)

root, west, south, east, north, zmin, zmax, work = sys.argv[1:9]
west, south, east, north = map(float, (west, south, east, north))
zmin, zmax = int(zmin), int(zmax)

tif = os.path.join(work, "bounds.tif")
ds = gdal.GetDriverByName("GTiff").Create(tif, 64, 64, 1, gdal.GDT_Byte)
ds.SetGeoTransform((west, (east - west) / 64, 0, north, 0, -(north - south) / 64))
ds.SetProjection('GEOGCS["WGS 84",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563]],'
                 'PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433],AUTHORITY["EPSG","4326"]]')
ds.GetRasterBand(1).Fill(200)
ds = None

out = os.path.join(work, "gdal")
subprocess.run(["/usr/bin/gdal2tiles.py", "--xyz", "-q", "-w", "none", "-z", "%d-%d" % (zmin, zmax), tif, out],
               check=True, stdout=subprocess.DEVNULL)


def tiles(base):
    found = set()
    for dirpath, _, files in os.walk(base):
        for f in files:
            if f.endswith(".png"):
                rel = os.path.relpath(os.path.join(dirpath, f), base)
                z, x, y = rel[:-4].split(os.sep)
                found.add((int(z), int(x), int(y)))
    return found


ours, theirs = tiles(root), tiles(out)
for z in range(zmin, zmax + 1):
    a = sorted(t for t in ours if t[0] == z)
    b = sorted(t for t in theirs if t[0] == z)
    if a != b:
        print("zoom %d: export %s, gdal2tiles %s" % (z, a, b))
        sys.exit(1)

to3857 = Transformer.from_crs("EPSG:4326", "EPSG:3857", always_xy=True)
minx, miny = to3857.transform(west, south)
maxx, maxy = to3857.transform(east, north)
half = 20037508.342789244
for z, x, y in ours:
    size = 2 * half / (1 << z)
    tx0, tx1 = -half + x * size, -half + (x + 1) * size
    ty1, ty0 = half - y * size, half - (y + 1) * size
    if tx1 <= minx or tx0 >= maxx or ty1 <= miny or ty0 >= maxy:
        print("tile %d/%d/%d lies outside the rectangle" % (z, x, y))
        sys.exit(1)
print("ok %d tiles" % len(ours))
