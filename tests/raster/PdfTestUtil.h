#pragma once
// Shared pieces of the PDF tests: georeferenced descriptors, writing a one-page file,
// reading files and running the outside readers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "model/base/CoordInfo.h"
#include "platform/KwProcess.h"
#include "raster/pdf/VltGeoPdfWriter.h"
#include "RasterTestUtil.h"

namespace raster_test {

// A plane rectangular frame of system `zone` (JGD2011), 1000 m by 800 m at (x0, y0).
inline CoordInfoData PlaneCoord(int zone, double x0 = -10000, double y0 = 20000, uint8_t datum = 2) {
  CoordInfo c;
  CoordInfoData& d = c.Data();
  d.Type = CoordInfoData::kTypePlane;
  d.JGD = datum;
  d.RectKei = zone;
  const _FPOINT corners[4] = {{x0, y0, 0}, {x0, y0 + 800, 0}, {x0 + 1000, y0 + 800, 0}, {x0 + 1000, y0, 0}};
  c.SetCorners(corners);
  c.Recalc();
  return c.Data();
}

inline CoordInfoData UtmCoord(int zone) {
  CoordInfo c;
  CoordInfoData& d = c.Data();
  d.Type = CoordInfoData::kTypePlane;
  d.JGD = 1;
  d.RectKei = 0;
  d.UtmZone = zone;
  const double e = 400000, n = 3900000;
  const _FPOINT corners[4] = {{e, n, 0}, {e, n + 800, 0}, {e + 1000, n + 800, 0}, {e + 1000, n, 0}};
  c.SetCorners(corners);
  c.Recalc();
  return c.Data();
}

inline CoordInfoData DegreeCoord(uint8_t datum = 2) {
  CoordInfo c;
  CoordInfoData& d = c.Data();
  d.Type = CoordInfoData::kTypeDegrees;
  d.JGD = datum;
  const _FPOINT corners[4] = {{139.5, 35.5, 0}, {139.5, 35.6, 0}, {139.6, 35.6, 0}, {139.6, 35.5, 0}};
  c.SetCorners(corners);
  c.Recalc();
  return c.Data();
}

// The frame corners of a descriptor in degrees.
inline void DegreeCornersOf(const CoordInfoData& data, _FPOINT out[4]) {
  CoordInfo c;
  c.SetCoordParam(data);
  if (!c.IsDegree()) {
    ASSERT_TRUE(c.ConvertToDegree());
  }
  c.GetCorners(out);
}

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program; its standard output and error in `output`. True when it exited with 0.
inline bool RunTool(const std::vector<std::string>& args, const std::filesystem::path& log, std::string* output) {
  std::filesystem::remove(log);
  const auto run = KwProcessRun(args, {}, log.string(), 120000);
  if (output) *output = ReadAll(log);
  return run.Succeeded();
}

inline bool HaveTool(const char* name) { return !KwFindProgram(name).empty(); }

}  // namespace raster_test
