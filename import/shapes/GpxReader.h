#pragma once
// Reads the waypoints and track segments of a GPX 1.1 file with the streaming XML reader;
// routes, metadata and extensions are passed by. Open the file through the base, run
// Parse, then take the two lists.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "import/shapes/NamedPoint.h"
#include "xml/KwXmlReader.h"

// One track segment with the name and number its track had before it.
struct GpxTrack {
  KwString name;
  KwString number;
  std::vector<_FPOINT> points;  // x longitude, y latitude, z elevation
  std::vector<KwString> times;  // each point's time text as written
};

class GpxReader : public KwXmlReader {
 public:
  GpxReader();
  ~GpxReader() override;

  // 1 once both "lat" and "lon" of the current element were read.
  int32_t ReadLatLon(_FPOINT& point);
  int32_t ReadWaypoint();
  int32_t ReadTrack();
  int32_t ReadTrackSegment(GpxTrack& track);

  std::vector<NamedPoint> waypoints;
  std::vector<GpxTrack> tracks;

 protected:
  int32_t OnElement() override;
};
