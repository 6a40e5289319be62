// Print templates: loading the template and its table, the margins its content needs, and
// filling it from the printed document.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/KwStartup.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/LayerDisp.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "platform/KwFormat.h"
#include "platform/gfx/Bitmap.h"
#include "platform/KwLastError.h"
#include "platform/Runtime.h"
#include "raster/image/VltRasterStartup.h"
#include "render/layout/PrintFrameInfo.h"
#include "render/layout/VltPrintInfo.h"
#include "render/layout/picture/VltPicture.h"
#include "render/layout/print/PrintTemplate.h"
#include "render/paint/VltPaintNeighbours.h"
#include "support/TestSupport.h"
#include "tests/render/PaintTestSupport.h"

namespace {

class PrintTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    VltRasterStartup(runtime);
    PrintLayoutStartup(runtime);
    templ = std::make_unique<VltMgr>(0);
    sheet = AddLayer(*templ, u"用紙", CoordInfoData::kTypePaper, _ROTRECT{100, 50, 200, 100, 0});
    templ->SetCurrentLayer(0, true);
    doc = std::make_unique<VltMgr>(0);
    doc->SetName(u"調査図");
    AddLayer(*doc, u"基図", CoordInfoData::kTypePlane, _ROTRECT{-5000, -30000, 2000, 1000, 0});
    doc->SetCurrentLayer(0, true);
  }
  static VltLayer* AddLayer(VltMgr& project, const char16_t* name, uint8_t type, const _ROTRECT& frame) {
    auto* layer = new VltLayer();
    layer->SetName(name);
    layer->SetCoordType(type);
    if (type == CoordInfoData::kTypePlane) layer->SetRectKei(9);
    layer->SetJGD(2);
    layer->SetScaleDenominator(1000);
    layer->SetFrame(frame);
    project.AddLayer(layer);
    return layer;
  }
  VltPicture* AddPicture(int32_t kind, const char16_t* name, const _ROTRECT& frame) {
    auto* picture = new VltPicture();
    picture->SetKindOnly(kind, 0);
    picture->SetName(name);
    picture->SetCoordType(CoordInfoData::kTypePaper);
    picture->SetScaleDenominator(1000);
    picture->SetFrame(frame);
    templ->AddPicture(picture);
    return picture;
  }
  static VltDb& TextTable(VltDb& db, std::initializer_list<const char16_t*> names, int32_t records) {
    for (const char16_t* name : names) {
      auto field = std::make_unique<VltDbField>(kVltTypeString);
      field->Name = name;
      db.AddField(std::move(field));
    }
    db.SetRecordCount(records);
    return db;
  }
  KwString Path(const char* name) const { return KwUtf8ToUtf16((dir / name).string()); }

  Runtime runtime;
  trh_test::TempDir dir;
  std::unique_ptr<VltMgr> templ, doc;
  VltLayer* sheet = nullptr;
  const _ROTRECT view{-5000, -30000, 2000, 1000, 0};
};

TEST_F(PrintTemplateTest, OnlyPaperTemplatesLoadAndTableRecordsAreChosenByIndex) {
  ASSERT_TRUE(templ->SaveFileAs(Path("sheet.vlt"), nullptr, 0, nullptr, nullptr));
  ASSERT_TRUE(doc->SaveFileAs(Path("plane.vlt"), nullptr, 0, nullptr, nullptr));
  const KwString docPath = Path("doc.vlt");
  std::unique_ptr<VltMgr> loaded = LoadPrintTemplateProject(u"sheet.vlt", docPath);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->GetCurrentLayer()->IsPaper());
  EXPECT_FALSE(LoadPrintTemplateProject(u"plane.vlt", docPath)) << "a plane template is no template";
  EXPECT_FALSE(LoadPrintTemplateProject(u"missing.vlt", docPath));
  EXPECT_FALSE(LoadPrintTemplateProject(u"https://example.jp/sheet.vlt", docPath));

  VltDb table;
  TextTable(table, {u"題"}, 3);
  const char16_t* titles[] = {u"一", u"二", u"三"};
  for (int32_t r = 1; r <= 3; ++r) table.SetValueText(0, r, titles[r - 1], 0);
  ASSERT_TRUE(table.SaveFileAs(Path("rows.raz"), nullptr, 0, nullptr, nullptr));
  std::unique_ptr<VltDb> third = LoadPrintTemplateDb(u"rows.raz", 3, Path("sheet.vlt"), docPath);
  ASSERT_TRUE(third);
  KwString value;
  third->GetValueText(0, 0, value, 100, true);
  EXPECT_EQ(value, u"三");
  EXPECT_FALSE(LoadPrintTemplateDb(u"rows.raz", 4, Path("sheet.vlt"), docPath));
  EXPECT_FALSE(LoadPrintTemplateDb(u"rows.raz", -1, Path("sheet.vlt"), docPath));
  EXPECT_TRUE(LoadPrintTemplateDb(u"rows.raz", 0, Path("elsewhere/t.vlt"), docPath)) << "found beside the document";
}

TEST_F(PrintTemplateTest, MarginsFollowTheContentAndTheMarginKeys) {
  _FRECT m;
  const _FPOINT arc[2] = {{-12, 10, 0}, {150, 90, 0}};
  sheet->AddArc(arc, 2, 0);
  AddPicture(kPictureScaleBar, u"縮尺", _ROTRECT{250, 50, 20, 20, 0});
  AddPicture(kPictureImage, u"ロゴ", _ROTRECT{100, 120, 20, 20, 0});
  AddPicture(kPictureCompass, u"@方位", _ROTRECT{100, -40, 20, 20, 0});  // reserved: never counts
  ASSERT_EQ(GetPrintMargins(templ.get(), m), 1);
  EXPECT_NEAR(m.minx, 12, 1e-6);
  EXPECT_NEAR(m.maxx, 60, 1e-6) << "the scale bar reaches 60 mm right of the sheet";
  EXPECT_NEAR(m.maxy, 30, 1e-6) << "the image 30 mm above it";
  EXPECT_EQ(m.miny, 0) << "content inside the sheet needs no margin";

  templ->SetKeyInt(u"@BkPictureFlag", 9);
  ASSERT_EQ(GetPrintMargins(templ.get(), m), 1);
  EXPECT_EQ(m.maxx, 0) << "scale bars and images left out";
  EXPECT_EQ(m.maxy, 0);

  templ->SetKeyDouble(u"LeftMargin", 20);
  GetPrintMargins(templ.get(), m);
  EXPECT_NEAR(m.minx, 20, 1e-9);
  templ->SetKeyDouble(u"LeftMarginFIX", 5);
  templ->SetKeyInt(u"MarginFIX", 1);
  EXPECT_EQ(GetPrintMargins(templ.get(), m), 2);
  EXPECT_NEAR(m.minx, 5, 1e-9);

  auto empty = std::make_unique<VltMgr>(0);
  EXPECT_EQ(GetPrintMargins(empty.get(), m), 0);
  EXPECT_EQ(m.minx, 0);
}

TEST_F(PrintTemplateTest, ApplyingFillsTextsKeysAndViewPictures) {
  VltLayer* notes = AddLayer(*templ, u"注記", CoordInfoData::kTypePaper, _ROTRECT{100, 50, 200, 100, 0});
  for (int i = 0; i < 2; ++i) {
    const _FPOINT p{10.0 * i, 5, 0};
    notes->AddPnt(1, &p, 0);
  }
  VltDb& texts = TextTable(*notes->GetDb(4), {u"文"}, 2);
  texts.SetValueText(0, 1, u"%TITLE% 1:%CURRENT_SCALEDENOMI% %<担当>%", 0);
  texts.SetValueText(0, 2, u"placeholder-free 100%", 0);
  VltDb table;
  TextTable(table, {u"担当", u"@KeyList@発行"}, 1);
  table.SetValueText(0, 0, u"測量課", 0);
  table.SetValueText(1, 0, u"令和8年", 0);
  VltPicture* half = AddPicture(kPictureView, u"図@VIEWAREA@0.5", _ROTRECT{});
  VltPicture* twice = AddPicture(kPictureView, u"図@VIEWAREA@2", _ROTRECT{});
  VltPicture* other = AddPicture(kPictureView, u"索引@VIEWAREAEX@広域@3@", _ROTRECT{});
  VltPicture* odd = AddPicture(kPictureView, u"索引@VIEWAREAEX@広域@3", _ROTRECT{});
  VltPrintInfo info;
  info.SetName(u"A3横");

  EXPECT_EQ(ApplyPrintTemplate(nullptr, doc.get(), 25000, view, &table, &info), 0);
  ASSERT_EQ(ApplyPrintTemplate(templ.get(), doc.get(), 25000, view, &table, &info), 1);
  KwString value;
  texts.GetValueText(0, 1, value, 200, true);
  EXPECT_EQ(value, u"調査図 1:25,000 測量課");
  texts.GetValueText(0, 2, value, 200, true);
  EXPECT_EQ(value, u"placeholder-free 100%");
  EXPECT_EQ(doc->GetKey(u"発行"), u"令和8年");
  EXPECT_EQ(half->ViewProjectName, u"調査図");
  EXPECT_EQ(half->ViewMode, 1);
  EXPECT_DOUBLE_EQ(half->ViewScale, 25000) << "a factor below 1 is raised to 1";
  EXPECT_DOUBLE_EQ(twice->ViewScale, 50000);
  EXPECT_EQ(other->ViewProjectName, u"広域");
  EXPECT_EQ(other->ViewMode, 3);
  EXPECT_DOUBLE_EQ(other->ViewFrame.width, 6000);
  EXPECT_EQ(odd->ViewMode, 0) << "a rest of another form changes nothing";
}

TEST_F(PrintTemplateTest, QRCodeLayersTakeTheEncodedLinkOrStayAsTheyWere) {
  VltLayer* qr = AddLayer(*templ, u"@QRCode", CoordInfoData::kTypePaper, _ROTRECT{180, 20, 30, 30, 0});
  KwSetLastError(0, u"");
  ApplyPrintTemplate(templ.get(), doc.get(), 25000, view, nullptr, nullptr);
  EXPECT_FALSE(qr->HasImage()) << "no encoder: the layer is left as it was";
  EXPECT_NE(KwGetLastError().message.find(u"QR"), KwString::npos);

  auto encoder = std::make_shared<paint_test::FakeQrEncoder>();
  KwString text;
  int32_t level = -1, margin = -1;
  encoder->make = [&](KwStringView t, int32_t l, int32_t m) {
    text = KwString(t), level = l, margin = m;
    std::vector<uint8_t> dib(40 + 8 * 2, 0);
    dib[0] = 40, dib[4] = 2, dib[8] = 2, dib[12] = 1, dib[14] = 24;
    return std::make_shared<std::vector<uint8_t>>(dib);
  };
  VltPaintNeighbours::Of(runtime).Install(encoder);
  qr->SetKeyInt(u"QRLevel", 7);
  ApplyPrintTemplate(templ.get(), doc.get(), 25000, view, nullptr, nullptr);
  EXPECT_EQ(level, 3) << "the level is clamped";
  EXPECT_EQ(margin, 1);
  EXPECT_NE(text.find(u"13"), KwString::npos) << KwUtf16ToUtf8(text);
  EXPECT_TRUE(qr->HasImage());
  EXPECT_EQ(qr->GetLayerBkImage().Disp, 1);
  EXPECT_EQ(qr->GetLayerBkImage().ImageMode, 1);

  struct Case {
    double scale;
    int zoom;
  } cases[] = {{25000, 13}, {500, 18}, {1000, 18}, {1001, 17}, {10000000, 5}};
  for (const Case& c : cases) EXPECT_EQ(QRCodeZoom(c.scale), c.zoom) << c.scale;
}

}  // namespace

namespace {

std::vector<double> Cs2cs(const std::string& from, const std::string& to, const std::vector<std::pair<double, double>>& in) {
  std::string input;
  for (const auto& [a, b] : in) input += KwFormatA("%.10f %.10f\\n", a, b);
  std::string reply;
  const std::string command = "printf '" + input + "' | cs2cs -f %.10f " + from + " " + to + " 2>/dev/null";
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) reply += buf;
    pclose(p);
  }
  std::vector<double> out;
  std::istringstream s(reply);
  double a = 0, b = 0, c = 0;
  while (s >> a >> b >> c) out.insert(out.end(), {a, b});
  return out;
}

TEST_F(PrintTemplateTest, TurnedDegreeFramesAreTurnedInTheirUtmPlaneAsProjDoes) {
  if (std::system("command -v cs2cs >/dev/null 2>&1") != 0) GTEST_SKIP() << "cs2cs is not installed";
  auto degrees = std::make_unique<VltMgr>(0);
  AddLayer(*degrees, u"経緯度", CoordInfoData::kTypeDegrees, _ROTRECT{139.51, 35.65, 0.02, 0.01, 0});
  degrees->SetCurrentLayer(0, true);
  const _ROTRECT frame{139.51, 35.65, 0.02, 0.01, 30};
  _FPOINT corners[4];
  ComputePrintCorners(*degrees, frame, corners);

  _ROTRECT upright = frame;
  upright.angle = 0;
  _FPOINT flat[4];
  upright.GetCorners(flat);
  std::vector<std::pair<double, double>> latLon{{frame.cy, frame.cx}};
  for (const _FPOINT& p : flat) latLon.push_back({p.y, p.x});
  const std::vector<double> utm = Cs2cs("EPSG:6668", "EPSG:6691", latLon);  // easting, northing
  ASSERT_EQ(utm.size(), 10u);
  const double a = -30 * M_PI / 180;
  std::vector<std::pair<double, double>> turned;
  for (int i = 1; i <= 4; ++i) {
    const double x = utm[2 * i] - utm[0], y = utm[2 * i + 1] - utm[1];
    turned.push_back({x * std::cos(a) - y * std::sin(a) + utm[0], x * std::sin(a) + y * std::cos(a) + utm[1]});
  }
  const std::vector<double> back = Cs2cs("EPSG:6691", "EPSG:6668", turned);  // latitude, longitude
  ASSERT_EQ(back.size(), 8u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(corners[i].x, back[2 * i + 1], 1e-8) << i;
    EXPECT_NEAR(corners[i].y, back[2 * i], 1e-8) << i;
  }
  _FPOINT plain[4], given[4];
  ComputePrintCorners(*doc, view, plain);
  view.GetCorners(given);
  EXPECT_EQ(plain[2].x, given[2].x) << "a plane document takes the corners as they are";
}

}  // namespace

namespace {

void WritePng(const std::filesystem::path& file, COLORREF colour) {
  gfx::Bitmap bitmap(4, 4, gfx::BitmapFormat::Rgb24);
  bitmap.Fill(colour);
  cairo_surface_flush(bitmap.Surface());
  ASSERT_EQ(cairo_surface_write_to_png(bitmap.Surface(), file.string().c_str()), CAIRO_STATUS_SUCCESS);
}

TEST_F(PrintTemplateTest, PicturesReloadFromTheTableAndTheDocumentKeepingTheirPlace) {
  std::filesystem::create_directories(dir / "tables");
  std::filesystem::create_directories(dir / "docs");
  WritePng(dir / "tables" / "logo.png", 0x0000FF);
  WritePng(dir / "docs" / "stamp.png", 0x00FF00);
  VltPicture* logo = AddPicture(kPictureMetafile, u"ロゴ", _ROTRECT{100, 120, 20, 20, 0});
  VltPicture* stamp = AddPicture(kPictureMetafile, u"印", _ROTRECT{10, 10, 8, 8, 0});
  VltPicture* kept = AddPicture(kPictureMetafile, u"欠", _ROTRECT{30, 10, 8, 8, 0});
  VltDb table;
  TextTable(table, {u"ロゴ", u"欠"}, 1);
  table.SetValueText(0, 0, u"logo.png", 0);
  table.SetValueText(1, 0, u"missing.png", 0);
  table.SetPathName(Path("tables/t.raz"));
  doc->SetPathName(Path("docs/doc.vlt"));
  doc->SetKey(u"@PicPath@印", u"stamp.png");
  doc->SetKey(u"@PicPath@欠", u"https://example.jp/x.png");

  ASSERT_EQ(ApplyPrintTemplate(templ.get(), doc.get(), 2500, view, &table, nullptr), 1);
  for (VltPicture* p : {logo, stamp}) {
    EXPECT_EQ(p->GetKind(), kPictureImage) << KwUtf16ToUtf8(p->GetName());
    _ROTRECT frame;
    p->GetFrame(frame);
    EXPECT_NEAR(frame.cx, p == logo ? 100 : 10, 1e-9) << "the new content keeps the old place";
    EXPECT_NEAR(frame.width, p == logo ? 20 : 8, 1e-9);
  }
  EXPECT_EQ(kept->GetKind(), kPictureMetafile) << "missing files and addresses change nothing";
}

}  // namespace
