// Plane rectangular and UTM layers re-expressed in longitude and latitude, checked point by
// point against PROJ's transverse Mercator on the ellipsoid the target datum names.
#include <gtest/gtest.h>
#include <proj.h>

#include <string>

#include "TopologyTestUtil.h"

namespace {

using topology_test::Arc;

class ConvertDegreesTest : public topology_test::TopologyTest {};

// Plane metres to degrees through PROJ.
class Oracle {
 public:
  explicit Oracle(const std::string& definition)
      : m_ctx(proj_context_create()), m_pj(proj_create(m_ctx, definition.c_str())) {}
  ~Oracle() {
    if (m_pj) proj_destroy(m_pj);
    proj_context_destroy(m_ctx);
  }
  _FPOINT ToLonLat(const _FPOINT& p) const {
    PJ_COORD c = proj_trans(m_pj, PJ_INV, proj_coord(p.x, p.y, 0, 0));
    return _FPOINT(proj_todeg(c.lpz.lam), proj_todeg(c.lpz.phi), p.z);
  }
  bool ok() const { return m_pj != nullptr; }

 private:
  PJ_CONTEXT* m_ctx;
  PJ* m_pj;
};

void Describe(VltLayer& layer, uint8_t type, int rectKei, int utmZone, const _FPOINT& lo, const _FPOINT& hi) {
  CoordInfoData d = layer.Data();
  d.Type = type;
  d.JGD = CoordInfoData::kDatumJgd2000;
  d.RectKei = rectKei;
  d.UtmZone = utmZone;
  d.RectCorners[0] = lo;
  d.RectCorners[2] = hi;
  layer.CoordInfo::SetCoordParam(d);
}

// Every kind of coordinate the conversion touches, around (x0, y0).
struct Before {
  std::vector<_FPOINT> arc;
  _FPOINT node, pnt, arcLabel, polLabel, nrm;
};

Before Fill(VltLayer& layer, double x0, double y0) {
  Before b;
  b.arc = {{x0, y0, 3}, {x0 + 1500, y0 + 700, 4}, {x0 + 2500, y0 - 900, 5}};
  const int32_t a = Arc(layer, b.arc);
  layer.Arcs().Items[a].Label = b.arcLabel = {x0 + 100, y0 + 100, 1};
  b.node = layer.Nodes().Items[layer.Arcs().Items[a].N1].Pos;
  b.pnt = {x0 - 3000, y0 + 4000, 7};
  layer.AddPnt(kVltLive, &b.pnt, -1000);
  layer.ReservePols(1);
  VltPol& pol = layer.Pols().Items[++layer.Pols().Count];
  pol = VltPol();
  pol.State = kVltLive;
  pol.Label = b.polLabel = {x0 + 50, y0 - 50, 2};
  layer.ReserveNrmPnts(1);
  VltNrmPnt& nrm = layer.NrmPnts().Items[++layer.NrmPnts().Count];
  nrm = VltNrmPnt();
  nrm.State = kVltLive;
  nrm.P = b.nrm = {x0 + 10, y0 + 20, 0};
  return b;
}

void ExpectConverted(VltLayer& layer, const Before& b, const Oracle& oracle) {
  auto near = [&](const _FPOINT& got, const _FPOINT& from, const char* what) {
    const _FPOINT want = oracle.ToLonLat(from);
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_EQ(got.z, from.z) << what;
  };
  const VltArc& arc = layer.Arcs().Items[1];
  for (size_t i = 0; i < b.arc.size(); ++i) near(arc.Points[i], b.arc[i], "arc point");
  near(arc.Label, b.arcLabel, "arc label");
  near(layer.Nodes().Items[arc.N1].Pos, b.node, "node");
  near(layer.Pnts().Items[1].Pos, b.pnt, "point");
  near(layer.Pols().Items[1].Label, b.polLabel, "polygon label");
  near(layer.NrmPnts().Items[1].P, b.nrm, "normal point");
  EXPECT_TRUE(layer.IsDegree());
  EXPECT_TRUE(layer.IsModified());
}

const std::string kZone9 = "+proj=tmerc +lat_0=36 +lon_0=139.8333333333333333 +k=0.9999 +x_0=0 +y_0=0 +no_defs +ellps=";

TEST_F(ConvertDegreesTest, PlaneZoneNineOnTheTargetDatumsEllipsoid) {
  for (uint8_t datum : {CoordInfoData::kDatumJgd2000, CoordInfoData::kDatumTokyo}) {
    VltLayer layer;
    Describe(layer, CoordInfoData::kTypePlane, 9, 0, {-50000, -50000}, {50000, 50000});
    const Before b = Fill(layer, -12000, 8000);
    CoordInfo target(layer);
    ASSERT_TRUE(target.ConvertToDegree());
    CoordInfoData t;
    target.GetData(t);
    t.JGD = datum;
    ASSERT_EQ(layer.ConvertCoordSys(t), 1);
    const Oracle oracle(kZone9 + (datum == CoordInfoData::kDatumTokyo ? "bessel" : "GRS80"));
    ASSERT_TRUE(oracle.ok());
    ExpectConverted(layer, b, oracle);
  }
}

TEST_F(ConvertDegreesTest, UtmZone54) {
  VltLayer layer;
  Describe(layer, CoordInfoData::kTypePlane, 0, 54, {300000, 3900000}, {500000, 4100000});
  ASSERT_TRUE(layer.IsUtm());
  const Before b = Fill(layer, 400000, 3950000);
  ASSERT_EQ(layer.ConvertToDegrees(), 1);
  const Oracle oracle("+proj=utm +zone=54 +ellps=GRS80 +no_defs");
  ASSERT_TRUE(oracle.ok());
  ExpectConverted(layer, b, oracle);
}

TEST_F(ConvertDegreesTest, OtherLayersAndUnsetLabelsStayAsTheyAre) {
  // Degree and paper layers, and a plane layer without a valid zone.
  const struct {
    uint8_t type;
    int kei;
  } cases[] = {{CoordInfoData::kTypeDegrees, 9}, {CoordInfoData::kTypePaper, 9}, {CoordInfoData::kTypePlane, 20}};
  for (const auto& c : cases) {
    VltLayer layer;
    Describe(layer, c.type, c.kei, 0, {0, 0}, {100, 100});
    Arc(layer, {{1, 2, 0}, {3, 4, 0}});
    layer.SetModified(0);
    EXPECT_EQ(layer.ConvertToDegrees(), 0) << int(c.type);
    EXPECT_EQ(layer.Arcs().Items[1].Points[1].x, 3);
    EXPECT_EQ(layer.Data().Type, c.type);
    EXPECT_FALSE(layer.IsModified());
  }
  // An arc label point with z 0 marks "no label point" and is not converted.
  VltLayer layer;
  Describe(layer, CoordInfoData::kTypePlane, 9, 0, {-50000, -50000}, {50000, 50000});
  Arc(layer, {{1, 2, 0}, {3, 4, 0}});
  layer.Arcs().Items[1].Label = {123, 456, 0};
  ASSERT_EQ(layer.ConvertToDegrees(), 1);
  EXPECT_EQ(layer.Arcs().Items[1].Label.x, 123);
  EXPECT_EQ(layer.Arcs().Items[1].Label.y, 456);
}

}  // namespace
