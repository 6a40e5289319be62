// The GPX reader: the input is read as a GPX file; every collected segment must hold as
// many time texts as points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "import/shapes/GpxReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const KwString path = trh_fuzz::Env().WriteFile("in.gpx", data, size);
  GpxReader reader;
  if (!reader.Create()) std::abort();
  if (!reader.Open(path)) std::abort();
  reader.Parse();
  for (const GpxTrack& track : reader.tracks)
    if (track.points.size() != track.times.size()) std::abort();
  return 0;
}
