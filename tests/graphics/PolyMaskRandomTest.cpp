// Random polygons through every search: each point found lies inside its polygon; and the
// mask code on eight threads at once gives what it gives on one.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "PolyMaskTestSupport.h"
#include "graphics/mask/PolyMaskBuf.h"
#include "graphics/mask/PolyMaskOp.h"

using namespace polymask_test;

namespace {

constexpr int kSize = 200;

struct Found {
  std::string what;
  _FPOINT point;
};

// Every point search on one polygon; the points of the searches that report success.
std::vector<Found> SearchAll(const TestPolygon& p, PolyMaskOp& op, PolyMaskToPnt& finder, PolyMaskBuf& buf) {
  std::vector<Found> out;
  const auto dev = p.DevicePoints();
  const auto flagVec = p.Flags();
  const uint8_t* flags = p.FlagsOrNull(flagVec);
  const int32_t n = int32_t(dev.size());
  auto add = [&](const std::string& what, int found, const _FPOINT& q) {
    if (found > 0) out.push_back({what, q});
  };
  _FPOINT q;
  std::vector<uint8_t> mask(size_t(RowBytes(kSize) * kSize), 0);
  add("FillMask", op.FillMask(dev.data(), flags, n, kSize, kSize, mask.data(), &q, nullptr), q);
  std::fill(mask.begin(), mask.end(), 0);
  add("Rasterize",
      buf.Rasterize(dev.data(), flags, n, kSize, kSize, int32_t(RowBytes(kSize)), mask.data(), &q, nullptr), q);
  for (int mode = 0; mode <= 10; ++mode) {
    const std::string m = " mode " + std::to_string(mode);
    add("FindLabelPoint" + m, finder.FindLabelPoint(dev.data(), flags, n, mode, q, nullptr), q);
    op.SetMode(mode, mode % 3 == 0 ? 0 : 20);
    add("FindInteriorPointDevice" + m, op.FindInteriorPointDevice(dev.data(), flags, n, q, nullptr), q);
    add("FindInteriorPointBands" + m, op.FindInteriorPointBands(dev.data(), flags, n, q, nullptr), q);
  }
  // The same polygon in plane coordinates far from the origin, at a scale of its own.
  std::vector<_FPOINT> map = p.MapPoints();
  for (_FPOINT& m : map) m = _FPOINT(-35000 + m.x * 0.37, 12000 + m.y * 0.37);
  const int32_t mn = int32_t(map.size());
  std::vector<Found> mapped;
  auto addMap = [&](const std::string& what, int found, const _FPOINT& r) {
    if (found > 0) out.push_back({what, _FPOINT((r.x + 35000) / 0.37, (r.y - 12000) / 0.37)});
  };
  for (int mode : {0, 2, 5, 7, 10}) {
    const std::string m = " mode " + std::to_string(mode);
    addMap("FindPolygonLabelPoint" + m, FindPolygonLabelPoint(finder, map.data(), flags, mn, mode, q, nullptr, 0, 0),
           q);
    op.SetMode(mode, 0);
    addMap("FindInteriorPoint" + m, op.FindInteriorPoint(map.data(), flags, mn, q, nullptr, 0), q);
    addMap("FindInteriorPointFast" + m, op.FindInteriorPointFast(map.data(), flags, mn, q, nullptr, 0), q);
  }
  return out;
}

}  // namespace

TEST(PolyMaskRandom, EveryLabelAndInteriorPointLiesInsideItsPolygon) {
  std::mt19937 rng(20240601);
  PolyMaskOp op;
  PolyMaskToPnt finder;
  PolyMaskBuf buf;
  int checked = 0;
  for (int i = 0; i < 240; ++i) {
    const TestPolygon p = RandomPolygon(rng, i, 0, kSize - 1);
    for (const Found& f : SearchAll(p, op, finder, buf)) {
      ++checked;
      EXPECT_TRUE(p.Inside(f.point.x, f.point.y))
          << "polygon " << i << " " << f.what << " gave " << f.point.x << "," << f.point.y;
    }
  }
  EXPECT_GT(checked, 240 * 30);
}

TEST(PolyMaskRandom, EightThreadsAtOnceGiveWhatOneThreadGives) {
  std::mt19937 rng(99);
  std::vector<TestPolygon> polygons;
  for (int i = 0; i < 60; ++i) polygons.push_back(RandomPolygon(rng, i, -10, kSize + 10));
  // Everything a run computes, as one sequence of numbers.
  auto run = [&](std::vector<double>& out) {
    PolyMaskOp op;
    PolyMaskToPnt finder;
    PolyMaskBuf buf;
    for (int round = 0; round < 3; ++round) {
      for (const TestPolygon& p : polygons) {
        const auto dev = p.DevicePoints();
        const auto flagVec = p.Flags();
        const uint8_t* flags = p.FlagsOrNull(flagVec);
        std::vector<uint8_t> mask(size_t(RowBytes(kSize) * kSize), 0);
        op.FillMask(dev.data(), flags, int32_t(dev.size()), kSize, kSize, mask.data(), nullptr, nullptr);
        buf.Rasterize(dev.data(), flags, int32_t(dev.size()), kSize, kSize, int32_t(RowBytes(kSize)), mask.data(),
                      nullptr, nullptr);
        for (uint8_t b : mask) out.push_back(b);
        PolyPolygonBuf spans;
        op.ComputeSpans(dev.data(), flags, int32_t(dev.size()), nullptr, nullptr, spans);
        for (int i = 0; i < spans.pointCount; ++i) {
          out.push_back(spans.points[size_t(i)].x);
          out.push_back(spans.points[size_t(i)].y);
        }
        for (const Found& f : SearchAll(p, op, finder, buf)) {
          out.push_back(f.point.x);
          out.push_back(f.point.y);
        }
      }
    }
  };
  std::vector<double> expected;
  run(expected);
  std::vector<std::vector<double>> results(8);
  std::vector<std::thread> threads;
  for (auto& r : results) threads.emplace_back([&run, &r] { run(r); });
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_TRUE(r == expected);
}
