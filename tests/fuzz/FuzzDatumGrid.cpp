// The Tokyo datum -> JGD2000 parameter grid file: reading it, then conversions in both
// directions at a position picked by the first input bytes (with the nearest-point search).
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "geometry/datum/TkyJgdGrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Environment& env = trh_fuzz::Env();
  trh_fuzz::Splitter in(data, size);
  const double lon = 120 + in.U16() * (30.0 / 65535), lat = 20 + in.U16() * (30.0 / 65535);
  const KwString path = env.WriteFile("TKY2JGD.par", in.data(), in.size());
  TkyJgdGrid grid;
  KwString version;
  if (ReadTky2JgdPar(path, grid, &version) <= 0) return 0;
  const _FPOINT p{lon, lat, 0};
  _FPOINT out;
  double dLon = 0, dLat = 0;
  GetGridShift(p, grid, dLon, dLat, 1);
  TokyoToJgdByGrid(p, out, grid, 0);
  JgdToTokyoByGrid(p, out, grid, 0);
  JgdToTokyoByGridIter(p, out, grid, 1);
  return 0;
}
