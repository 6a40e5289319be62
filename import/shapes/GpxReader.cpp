#include "import/shapes/GpxReader.h"

#include <cstring>

#include "foundation/KwNumFormat.h"

namespace {

bool Is(const char* name, const char* wanted) { return name && std::strcmp(name, wanted) == 0; }

// The element's text, or nothing when it has none (the value it would set stays).
bool Text(KwXmlReader& r, KwString& out) {
  KwString text;
  r.ReadElementText(text);
  if (text.empty()) return false;
  out = std::move(text);
  return true;
}

}  // namespace

// Elements written "<trkseg/>" end there, so they do not run into what follows.
GpxReader::GpxReader() { SetEmptyElementEnds(true); }
GpxReader::~GpxReader() = default;

int32_t GpxReader::OnElement() {
  const char* name = GetQualifiedNameUtf8();
  if (!name) return -1;
  if (Is(name, "wpt")) return ReadWaypoint();
  if (Is(name, "trk")) return ReadTrack();
  return 0;
}

int32_t GpxReader::ReadLatLon(_FPOINT& point) {
  KwString lat, lon;
  if (!GetAttribute(u"lat", lat) || !GetAttribute(u"lon", lon)) return 0;
  point.y = KwWtof(lat);
  point.x = KwWtof(lon);
  return 1;
}

int32_t GpxReader::ReadWaypoint() {
  NamedPoint point;
  _FPOINT at;
  if (!ReadLatLon(at)) return 0;
  point.x = at.x;
  point.y = at.y;
  // Reached from the parse loop, which reports no end for "<wpt .../>".
  if (IsEmptyElement()) {
    waypoints.push_back(std::move(point));
    return 1;
  }
  for (;;) {
    const int32_t kind = ReadToNextElement();
    if (kind < 0) return 0;
    const char* name = GetQualifiedNameUtf8();
    if (kind == 2) {
      if (Is(name, "wpt")) break;
      continue;
    }
    KwString text;
    if (Is(name, "ele")) {
      if (Text(*this, text)) point.z = KwWtof(text);
    } else if (Is(name, "name")) {
      Text(*this, point.name);
    }
  }
  waypoints.push_back(std::move(point));
  return 1;
}

int32_t GpxReader::ReadTrack() {
  if (IsEmptyElement()) return 1;
  GpxTrack track;
  for (;;) {
    const int32_t kind = ReadToNextElement();
    if (kind < 0) return 0;
    const char* name = GetQualifiedNameUtf8();
    if (kind == 2) {
      if (Is(name, "trk")) return 1;
      continue;
    }
    if (Is(name, "name")) {
      Text(*this, track.name);
    } else if (Is(name, "number")) {
      Text(*this, track.number);
    } else if (Is(name, "trkseg")) {
      if (ReadTrackSegment(track) == 1) tracks.push_back(track);
    }
  }
}

int32_t GpxReader::ReadTrackSegment(GpxTrack& track) {
  track.points.clear();
  track.times.clear();
  _FPOINT point;
  KwString time;
  for (;;) {
    const int32_t kind = ReadToNextElement();
    if (kind < 0) return 0;
    const char* name = GetQualifiedNameUtf8();
    if (kind == 2) {
      if (Is(name, "trkpt")) {
        track.points.push_back(point);
        track.times.push_back(time);
      } else if (Is(name, "trkseg")) {
        return 1;
      }
      continue;
    }
    KwString text;
    if (Is(name, "trkpt")) {
      if (!ReadLatLon(point)) return 0;
    } else if (Is(name, "ele")) {
      if (Text(*this, text)) point.z = KwWtof(text);
    } else if (Is(name, "time")) {
      Text(*this, time);
    }
  }
}
