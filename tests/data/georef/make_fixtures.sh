#!/usr/bin/env bash
# Makes the tiny georeference fixtures once with GDAL (gdal-bin): a 2 x 2 pixel GeoTIFF and
# an ESRI-style ".prj" per coordinate system, plus one OGC WKT text whose datum carries
# its own EPSG authority. Run from this folder; the results are kept in the tree.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'P5\n2 2\n255\n\000\100\200\377' >"$tmp/pixels.pgm"

# name, CRS, upper-left x y, lower-right x y (10 m pixels)
make() {
  gdal_translate -q -of GTiff -co COMPRESS=NONE -a_srs "$2" -a_ullr "$3" "$4" "$5" "$6" "$tmp/pixels.pgm" "$1.tif"
  gdalsrsinfo -o wkt_esri --single-line "$2" >"$1.prj"
}
make epsg2451 EPSG:2451 -8000 -30000 -7980 -30020
make epsg6677 EPSG:6677 -8000 -30000 -7980 -30020
make epsg32654 EPSG:32654 400000 3950000 400020 3949980
make epsg32754 EPSG:32754 400000 6000000 400020 5999980
# A transverse Mercator of its own on the origin of plane system 9: GeoTIFF stores it as
# the user-defined projected system 32767 with its parameters.
make user32767 "+proj=tmerc +lat_0=36 +lon_0=139.833333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80 +units=m +no_defs" \
  -8000 -30000 -7980 -30020
gdalsrsinfo -o wkt1 --single-line EPSG:32654 >epsg32654_ogc.prj
rm -f ./*.aux.xml
