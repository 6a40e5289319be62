#include <gtest/gtest.h>

#include <string>

#include "foundation/KwFile.h"
#include "geometry/projection/TmProjection.h"
#include "model/ModelTestUtil.h"
#include "model/base/CoordInfo.h"
#include "xml/COXParser.h"
#include "xml/KwXmlWrite.h"

using namespace model_test;

namespace {

// Restores the process-wide descriptor state a test changed.
struct ProcessStateGuard {
  CoordInfoData saved;
  int degLength = GetDegLengthMethod();
  int area = GetAreaCalcFlag();
  ProcessStateGuard() { GetDefaultDescriptor(saved); }
  ~ProcessStateGuard() {
    SetDefaultDescriptor(saved);
    SetDegLengthMethod(degLength);
    SetAreaCalcFlag(area);
  }
};

CoordInfo PlaneFrame(int kei, _FPOINT c0, _FPOINT c2) {
  CoordInfo c;
  CoordInfoData d = c.Data();
  d.Type = CoordInfoData::kTypePlane;
  d.JGD = CoordInfoData::kDatumJgd2000;
  d.RectKei = kei;
  d.RectCorners[0] = c0;
  d.RectCorners[2] = c2;
  c.SetCoordParam(d);
  return c;
}

std::string XmlOf(const CoordInfo& c) {
  KwMemFile file;
  KwXmlWrite writer;
  writer.SetFile(&file);
  c.WriteXml(writer, 1);
  const std::vector<uint8_t> b = Bytes(file);
  return std::string(b.begin(), b.end());
}

// Parses a document and reads its CoordInfo element into c.
int ReadXmlInto(CoordInfo& c, const std::string& xml) {
  COXParser parser;
  if (!parser.Parse(KwUtf8ToUtf16(xml))) return -1;
  const COXParserElement* element = parser.Root()->FindElement(u"CoordInfo");
  if (!element) element = parser.Root()->FindElement(u"Other");
  return c.ReadXml(element);
}

void ExpectCornersNear(const _FPOINT* a, const _FPOINT* b, double tol) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(a[i].x, b[i].x, tol) << "corner " << i;
    EXPECT_NEAR(a[i].y, b[i].y, tol) << "corner " << i;
  }
}

}  // namespace

TEST(CoordInfo, NewObjectWithoutProcessDefaultIsThePaperSheet) {
  ProcessStateGuard guard;
  CoordInfoData zero;
  zero.Type = 0;
  SetDefaultDescriptor(zero);
  CoordInfo c;
  EXPECT_TRUE(c.IsPaper());
  EXPECT_EQ(c.IsValid(), 1);
  EXPECT_DOUBLE_EQ(c.Data().Tolerance, 2e-7);
  EXPECT_DOUBLE_EQ(c.GetGridScale()[0], 250);
  EXPECT_DOUBLE_EQ(c.GetGridScale()[1], 250);
  EXPECT_DOUBLE_EQ(c.GetGridOffset()[0], 0);
  EXPECT_DOUBLE_EQ(c.Data().ZFactor, 0.001);
  _FPOINT corners[4];
  ASSERT_EQ(c.GetCorners(corners), 1);
  EXPECT_DOUBLE_EQ(corners[2].x, 2000);
  EXPECT_DOUBLE_EQ(corners[2].y, 1500);
}

TEST(CoordInfo, NewObjectsCopyAUsableProcessDefault) {
  ProcessStateGuard guard;
  CoordInfoData def;
  def.Type = CoordInfoData::kTypePlane;
  def.RectKei = 7;
  def.JGD = 2;
  SetDefaultDescriptor(def);
  CoordInfo c;
  EXPECT_EQ(c.Data().RectKei, 7);
  EXPECT_TRUE(c.IsJgd2011());
  CoordInfoData out;
  GetDefaultDescriptor(out);
  EXPECT_EQ(out.RectKei, 7);
}

TEST(CoordInfo, RecalcTurnsUtmTypeIntoZonedPlaneAndShiftsSouthernNorthings) {
  CoordInfo c;
  CoordInfoData d = c.Data();
  d.Type = CoordInfoData::kTypeUtm;
  d.UtmZone = 54;
  d.RectKei = 9;
  d.RectCorners[0] = _FPOINT(300000, 9600000);
  d.RectCorners[2] = _FPOINT(310000, 9610000);
  c.SetCoordParam(d);
  EXPECT_TRUE(c.IsCoordType(CoordInfoData::kTypePlane));
  EXPECT_EQ(c.Data().RectKei, 0);
  EXPECT_TRUE(c.IsUtm());
  EXPECT_EQ(c.GetSystemKind(), CoordInfo::kKindUtm);
  EXPECT_DOUBLE_EQ(c.Data().DegCenter.x, 141);
  EXPECT_DOUBLE_EQ(c.Data().RectCorners[0].y, -400000);
  EXPECT_DOUBLE_EQ(c.Data().RectCorners[1].y, -390000);
  c.Recalc();
  EXPECT_DOUBLE_EQ(c.Data().RectCorners[0].y, -400000);
}

TEST(CoordInfo, RecalcNormalisesResolutionToleranceAndProjection) {
  CoordInfo plane = PlaneFrame(9, _FPOINT(0, 0), _FPOINT(1000, 500));
  CoordInfoData d = plane.Data();
  d.RectResolution[0] = 500;
  d.RectResolution[1] = 2000;
  d.Projection = 1;
  plane.SetCoordParam(d);
  EXPECT_DOUBLE_EQ(plane.Data().RectResolution[1], 500);
  EXPECT_EQ(plane.Data().Projection, 0);
  EXPECT_DOUBLE_EQ(plane.Data().Tolerance, 1e-7);

  d = plane.Data();
  for (_FPOINT& p : d.RectCorners) p = _FPOINT(5, 5);
  plane.SetCoordParam(d);
  EXPECT_DOUBLE_EQ(plane.Data().Tolerance, 1e-15);

  CoordInfo deg;
  d = deg.Data();
  d.Type = CoordInfoData::kTypeDegrees;
  d.Projection = 1;
  d.DegCorners[0] = _FPOINT(100, 0);
  d.DegCorners[2] = _FPOINT(140, 40);
  deg.SetCoordParam(d);
  EXPECT_EQ(deg.Data().Projection, 1);
  EXPECT_DOUBLE_EQ(deg.Data().Tolerance, 1e-9);
}

TEST(CoordInfo, DegreeFrameDerivesGridAndGroundScale) {
  CoordInfo c;
  CoordInfoData d = c.Data();
  d.Type = CoordInfoData::kTypeDegrees;
  d.JGD = 1;
  c.SetCoordParam(d);
  EXPECT_DOUBLE_EQ(c.GetGridScale()[0], 80000);
  EXPECT_DOUBLE_EQ(c.GetGridScale()[1], 120000);
  EXPECT_DOUBLE_EQ(c.Data().DegCenter.x, 139.0625);
  // About 90.8 km per degree of longitude and 110.9 km per degree of latitude at 35.4 N.
  EXPECT_NEAR(c.Data().DegMetresPerDegree[0], 90830, 200);
  EXPECT_NEAR(c.Data().DegMetresPerDegree[1], 110940, 200);
  double mx = 0, my = 0;
  EXPECT_EQ(c.GetMetresPerUnit(&mx, &my), 1);
  EXPECT_NEAR(mx, 90800, 300);
  EXPECT_NEAR(my, 110940, 200);

  // A frame 30 degrees wide keeps the arc-second value.
  d = c.Data();
  d.DegCorners[0] = _FPOINT(120, 20);
  d.DegCorners[2] = _FPOINT(150, 40);
  c.SetCoordParam(d);
  TmProjection tm;
  double de = 0, dn = 0;
  UtmSpanOfOffset(tm, 135, 30, 1.0 / 3600, &de, &dn, nullptr);
  EXPECT_DOUBLE_EQ(c.Data().DegMetresPerDegree[0], 3600 * de);
}

TEST(CoordInfo, SameSystemIgnoresResolutionAndComparesDatumOnlyWhenAsked) {
  CoordInfo a = PlaneFrame(9, _FPOINT(0, 0), _FPOINT(100, 100));
  CoordInfo b(a);
  CoordInfoData d = b.Data();
  d.RectResolution[0] = 100;
  b.SetCoordParam(d);
  EXPECT_TRUE(a.IsSameSystem(b, 0));
  d.JGD = 0;
  b.SetCoordParam(d);
  EXPECT_TRUE(a.IsSameSystem(b, 0));
  EXPECT_FALSE(a.IsSameSystem(b, CoordInfo::kSameDatum));
  d.RectKei = 8;
  b.SetCoordParam(d);
  EXPECT_FALSE(a.IsSameSystem(b, 0));
}

TEST(CoordInfo, BinaryFormRoundTripsAndRejectsBadOrShortInput) {
  CoordInfo c = PlaneFrame(9, _FPOINT(-1000, 2000), _FPOINT(500, 3000));
  KwMemFile file;
  ASSERT_TRUE(c.WriteBinary(file));
  std::vector<uint8_t> bytes = Bytes(file);
  ASSERT_EQ(bytes.size(), 96u + 692u);
  EXPECT_EQ(U32At(bytes, 0), 96u);
  EXPECT_EQ(U32At(bytes, 16), 692u);
  EXPECT_EQ(U32At(bytes, 4), 0u);

  {
    CoordInfo back;
    ByteFile in(bytes);
    ASSERT_TRUE(back.ReadBinary(in));
    EXPECT_EQ(back.Data().ToBytes(), c.Data().ToBytes());
  }
  const auto before = CoordInfo().Data().ToBytes();
  {
    std::vector<uint8_t> bad = bytes;
    PutU32(bad, 0, 95);
    CoordInfo back;
    ByteFile in(bad);
    EXPECT_FALSE(back.ReadBinary(in));
    EXPECT_EQ(back.Data().ToBytes(), before);
  }
  {
    std::vector<uint8_t> shortRecord(bytes.begin(), bytes.begin() + 96 + 300);
    CoordInfo back;
    ByteFile in(shortRecord);
    EXPECT_FALSE(back.ReadBinary(in));
    EXPECT_EQ(back.Data().ToBytes(), before);
  }
}

TEST(CoordInfo, LegacyRecordGetsHeightDefaults) {
  CoordInfo source = PlaneFrame(5, _FPOINT(1, 2), _FPOINT(3, 4));
  const auto bytes = source.Data().ToBytes();
  CoordInfoData out;
  CoordInfoData::FromLegacy(out, std::span<const uint8_t, CoordInfoData::kLegacySize>(bytes.data(), 420), nullptr);
  EXPECT_EQ(out.RectKei, 5);
  EXPECT_EQ(out.ZOffset, 0);
  EXPECT_EQ(out.ZFactor, 1);
  EXPECT_EQ(out.Tolerance, 1e-15);
  EXPECT_EQ(out.iEP, 0);
  EXPECT_EQ(out.MO, 0);
  const double z[2] = {10, 0.5};
  CoordInfoData::FromLegacy(out, std::span<const uint8_t, CoordInfoData::kLegacySize>(bytes.data(), 420), z);
  EXPECT_EQ(out.ZOffset, 10);
  EXPECT_EQ(out.ZFactor, 0.5);
}

TEST(CoordInfo, XmlRoundTripKeepsARotatedPlaneFrame) {
  CoordInfo c = PlaneFrame(9, _FPOINT(0, 0), _FPOINT(100, 50));
  c.SetFrame(_ROTRECT{-12000.25, 34000.5, 300, 120, 0.4});
  CoordInfoData d = c.Data();
  d.RectFrameMode = 1;
  d.ZOffset = 12.5;
  c.SetCoordParam(d);
  const std::string xml = XmlOf(c);
  EXPECT_NE(xml.find("<RectKei>9</RectKei>"), std::string::npos);
  EXPECT_NE(xml.find("<RectFrame Mode=\"1\" FreeCorners=\"1\">"), std::string::npos);
  EXPECT_NE(xml.find("MO=\"0.999900\""), std::string::npos);

  CoordInfo back;
  ASSERT_EQ(ReadXmlInto(back, xml), 1);
  EXPECT_EQ(back.Data().RectFrameMode, 1);
  EXPECT_EQ(back.Data().FreeCorners, 1);
  ExpectCornersNear(back.Data().RectCorners, c.Data().RectCorners, 0);
  EXPECT_TRUE(back.IsSameSystem(c, CoordInfo::kSameDatum | CoordInfo::kSameHeight));
  _ROTRECT frame;
  back.GetFrame(frame);
  EXPECT_NEAR(frame.angle, 0.4, 1e-12);
}

TEST(CoordInfo, XmlWithoutFullFrameReadsTwoCornersAndSquaresThem) {
  const std::string xml =
      "<CoordInfo><CoordType Type=\"1\" JGD=\"1\"/><RectQP>100,-50,300,250</RectQP>"
      "<RectResolution>100</RectResolution><RectKei>9</RectKei><Unknown>1</Unknown></CoordInfo>";
  CoordInfo c;
  ASSERT_EQ(ReadXmlInto(c, xml), 1);
  EXPECT_EQ(c.Data().RectCorners[0].x, -50);
  EXPECT_EQ(c.Data().RectCorners[0].y, 100);
  EXPECT_EQ(c.Data().RectCorners[1].x, -50);
  EXPECT_EQ(c.Data().RectCorners[1].y, 300);
  EXPECT_EQ(c.Data().RectCorners[3].x, 250);
  EXPECT_EQ(c.Data().RectResolution[1], 100);

  // Another element name changes nothing.
  CoordInfo other;
  const auto before = other.Data().ToBytes();
  EXPECT_EQ(ReadXmlInto(other, "<Other><CoordType Type=\"2\"/></Other>"), 0);
  EXPECT_EQ(other.Data().ToBytes(), before);
}

TEST(CoordInfo, XmlFormsOfEveryType) {
  // A plane without zone and UTM zone writes neither element.
  CoordInfo bare = PlaneFrame(0, _FPOINT(0, 0), _FPOINT(10, 10));
  const std::string bareXml = XmlOf(bare);
  EXPECT_EQ(bareXml.find("<RectKei>"), std::string::npos);
  EXPECT_EQ(bareXml.find("<UtmZone>"), std::string::npos);

  CoordInfo deg;
  CoordInfoData d = deg.Data();
  d.Type = CoordInfoData::kTypeDegrees;
  d.JGD = 1;
  d.DegCorners[0] = _FPOINT(-70.25, -33.5);
  d.DegCorners[2] = _FPOINT(-70.125, -33.375);
  deg.SetCoordParam(d);
  const std::string degXml = XmlOf(deg);
  EXPECT_NE(degXml.find("<DegQP>W70:15:00.00000 S33:30:00.00000,W70:07:30.00000 S33:22:30.00000</DegQP>"),
            std::string::npos);
  EXPECT_NE(degXml.find("HorizontalUnit=\"0:07:30.00000\""), std::string::npos);
  CoordInfo degBack;
  ASSERT_EQ(ReadXmlInto(degBack, degXml), 1);
  EXPECT_TRUE(degBack.IsSameSystem(deg, CoordInfo::kSameDatum));
  EXPECT_DOUBLE_EQ(degBack.Data().HorizontalUnit, 0.125);

  CoordInfo paper;
  d = paper.Data();
  d.PaperOrigin = _FPOINT(15, -25);
  d.PaperSize[0] = 420;
  paper.SetCoordParam(d);
  const std::string paperXml = XmlOf(paper);
  EXPECT_NE(paperXml.find("<PaperOrigin>-25,15</PaperOrigin>"), std::string::npos);
  CoordInfo paperBack;
  d = paperBack.Data();
  d.Type = CoordInfoData::kTypePlane;
  paperBack.SetCoordParam(d);
  ASSERT_EQ(ReadXmlInto(paperBack, paperXml), 1);
  EXPECT_TRUE(paperBack.IsSameSystem(paper, CoordInfo::kSameDatum | CoordInfo::kSameHeight));

  // The origin projection and its older attribute name.
  CoordInfo origin;
  ASSERT_EQ(ReadXmlInto(origin,
                        "<CoordInfo><CoordType Type=\"1\" JGD=\"1\"/><RectKei>0</RectKei>"
                        "<Projection iProjection=\"2\" OrgPos=\"36,139.5\" iEP=\"1\" MO=\"1\"/></CoordInfo>"),
            1);
  EXPECT_EQ(origin.Data().Projection, 2);
  EXPECT_EQ(origin.Data().OrgPos.x, 139.5);
  EXPECT_EQ(origin.Data().OrgPos.y, 36);
  EXPECT_EQ(origin.IsRectKind(1), 2);
  EXPECT_EQ(origin.GetSystemKind(), CoordInfo::kKindPlane);
}

TEST(CoordInfo, ProcessFlagsKeepWhatTheyAreGiven) {
  ProcessStateGuard guard;
  SetAreaCalcFlag(1);
  EXPECT_EQ(GetAreaCalcFlag(), 1);
  SetDegLengthMethod(0);
  EXPECT_EQ(GetDegLengthMethod(), 0);
}

TEST(CoordInfo, SmallTestsAndScaleDenominatorFollowTheType) {
  CoordInfo c = PlaneFrame(9, _FPOINT(0, 0), _FPOINT(10, 10));
  EXPECT_EQ(c.IsRectKind(0), 1);
  EXPECT_EQ(c.IsRectKind(1), 1);
  EXPECT_EQ(c.IsRectKind(2), 0);
  EXPECT_EQ(c.IsRectKind(7), 0);
  c.SetScaleDenominator(5000);
  EXPECT_EQ(c.Data().RectScaleDenomi, 5000);
  EXPECT_EQ(c.GetScaleDenominator(), 5000);
  c.SetCoordType(CoordInfoData::kTypeDegrees);
  EXPECT_EQ(c.GetScaleDenominator(), 25000);
  c.SetCoordType(0);
  EXPECT_EQ(c.GetScaleDenominator(), 1);
  EXPECT_EQ(c.GetSystemKind(), CoordInfo::kKindNone);
}

TEST(CoordInfo, CopyGivesItsOwnProjectionEngines) {
  CoordInfo a = PlaneFrame(9, _FPOINT(0, 0), _FPOINT(10, 10));
  a.GetTmParams()->SetZoneFromLon(141);
  CoordInfo b(a);
  ASSERT_NE(b.GetTmParams(), a.GetTmParams());
  EXPECT_EQ(b.GetTmParams()->utmZone, 54);
  CoordInfoData::InitData(b.Data());
  EXPECT_EQ(b.Data().RectCorners[2].x, 0);
  EXPECT_EQ(b.Data().RectKei, 9);
}
