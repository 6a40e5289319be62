// The project's background pictures drawn by the painter: which pictures a picture level
// draws and in what order, magnified images, and scale bars on a turned map.
#include <proj.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <memory>
#include <string>

#include "foundation/KwProfile.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/render/RenderParams.h"
#include "raster/image/VltImage.h"
#include "raster/image/VltRasterStartup.h"
#include "render/layout/PrintFrameInfo.h"
#include "render/layout/picture/PictureLegend.h"
#include "render/layout/picture/PicturePainting.h"
#include "render/layout/picture/ProjectPicture.h"
#include "render/layout/print/PrintLayoutPainting.h"
#include "render/layout/picture/VltPicture.h"
#include "render/paint/VltMgrPaintProject.h"
#include "resources/TrhResources.h"
#include "tests/render/EngineTestSupport.h"
#include "tests/render/ImageTestSupport.h"

namespace {

using image_test::MakeDib;
using image_test::RecordedSurface;
using image_test::SolidDib;

class PicturePaintingTest : public image_test::ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    VltRasterStartup(runtime);
    PrintLayoutStartup(runtime);
    // The built-in point patterns hold the compass.
    runtime.Find<KwResourceModules>()->SetProgramModule(&TrhBuiltInResources());
    mgr = std::make_unique<VltMgr>(0);
    mgr->GetDispMode()->Block()[DispModeBlockAt::BkPicture] = 1;
    view = std::make_unique<VltMgrPaintProject>(*mgr);
  }

  // An image picture of `dib` on the world rectangle, added to the project.
  VltPicture& AddImage(PackedDib dib, const _ROTRECT& frame, int32_t level = 0, int32_t order = 0) {
    auto* picture = new VltPicture();
    auto* image = new VltImage();
    image->SetDib(std::move(dib));
    picture->SetImage(image, 0);
    picture->SetFrame(frame);
    picture->SetLevel(level);
    picture->SetStatus(1);
    picture->SetDrawOrder(order);
    mgr->AddPicture(picture);
    return *picture;
  }

  // A w x h device showing the world (0, 0)-(w, h), one unit a pixel, at `scale`.
  void Show(VltPaint& paint, RecordedSurface& s, int w, int h, double rotation = 0, double scale = 2500) {
    paint.Setup(s.gdip.get(), s.dc.get(), view.get(), _ROTRECT{w / 2.0, h / 2.0, double(w), double(h), 0},
                _FRECT{0, 0, double(w), double(h)}, _FRECT{0, 0, double(w), double(h)}, rotation, 96, scale);
    paint.SetDisplayMode(mgr->GetDispMode());
    paint.UpdateViewTransform();
  }

  // Rendering parameters with three brushes (5, 5-9 and the default range) shown with
  // captions and ranges; counts 2, 0, 0.
  static RenderParams* LegendParams() {
    auto* params = new RenderParams();
    params->SetName(u"Land use");
    const struct {
      const char16_t* caption;
      int32_t r0, r1;
      COLORREF colour;
      int32_t count;
    } rows[] = {{u"Forest", 5, 5, 0x00AA00, 2}, {u"Paddy", 5, 9, 0x00AAAA, 0}, {u"Other", INT32_MIN, INT32_MAX, 0xAAAAAA, 0}};
    for (const auto& r : rows) {
      PolBrush b;
      SetCaptionText(b.Caption, r.caption);
      b.Range0 = r.r0, b.Range1 = r.r1, b.Color = r.colour;
      params->AddPolBrushes(&b, 1, 0);
      params->PolBrushes.back().UsageCount = r.count;
    }
    params->RebuildPaletteIds(1);
    PaletteWindowBlock& block = params->Palette;
    block.ModePolBrush = 1, block.ModeCaption = 1, block.ModeRange = 1;
    block.Font.lfHeight = -12;
    block.FrameFrame = 1;
    block.FrameWidth = 0.2;
    return params;
  }

  // The texts a legend picture writes on a 400 x 300 device.
  std::vector<std::string> LegendTexts(VltPicture& picture) {
    picture.SetFrame(_ROTRECT{200, 150, 300, 200, 0});
    picture.SetStatus(1);
    mgr->AddPicture(&picture);
    RecordedSurface s(400, 300);
    VltPaint paint;
    Show(paint, s, 400, 300);
    picture_paint::DrawPictures(paint, 0);
    std::vector<std::string> texts;
    for (const auto& call : s.dc->Calls("TextOut")) texts.push_back(call.args.substr(call.args.find('"')));
    return texts;
  }

  // A table picture of three records over the fields A, B (hidden in windows) and C with
  // field sizes 1, 1 and 3, drawn on a 400 x 300 device at `scale`.
  struct TableShot {
    std::vector<std::string> texts;
    std::vector<RECT> cells;
    size_t lines = 0, frames = 0;
    int32_t fontHeight = 0;
  };
  TableShot DrawTable(const std::function<void(VltPicture&)>& adjust, double scale = 2500) {
    mgr = std::make_unique<VltMgr>(0);
    view = std::make_unique<VltMgrPaintProject>(*mgr);
    mgr->GetDispMode()->Block()[DispModeBlockAt::BkPicture] = 1;
    auto* db = new VltDb();
    for (const char16_t* name : {u"A", u"B", u"C"}) db->AddFieldNamed(0, name, 0, 16);
    db->GetField(0)->FieldSize = 1;
    db->GetField(1)->FieldSize = 1;
    db->GetField(1)->Hide[0] = 1;
    db->GetField(2)->FieldSize = 3;
    db->AddRecords(3, -1);
    for (int32_t r = 1; r <= 3; ++r) {
      db->SetValueText(0, r, KwUtf8ToUtf16("a" + std::to_string(r)).c_str(), 0);
      db->SetValueText(1, r, u"hidden", 0);
      db->SetValueText(2, r, KwUtf8ToUtf16("c" + std::to_string(r)).c_str(), 0);
    }
    auto* picture = new VltPicture();
    picture->SetDb(db, 0);
    picture->SetFrame(_ROTRECT{200, 150, 200, 160, 0});
    picture->SetScaleDenominator(2500);
    picture->SetStatus(1);
    picture->Font.lfHeight = -12;
    picture->SizeFix = 1;
    picture->FieldName = 1;
    picture->Line = 1;
    picture->Frame = 1;
    adjust(*picture);
    mgr->AddPicture(picture);
    RecordedSurface s(400, 300, false);
    VltPaint paint;
    Show(paint, s, 400, 300, 0, scale);
    picture_paint::DrawPictures(paint, 0);
    TableShot shot;
    for (const auto& call : s.dc->Calls("DrawText")) {
      RECT r{};
      std::sscanf(call.args.c_str(), "[%d,%d,%d,%d]", &r.left, &r.top, &r.right, &r.bottom);
      const size_t q = call.args.find('"');
      shot.texts.push_back(call.args.substr(q + 1, call.args.rfind('"') - q - 1));
      shot.cells.push_back(r);
      shot.fontHeight = std::abs(call.snapshot.font.Log().lfHeight);
    }
    shot.lines = s.dc->Calls("LineTo").size();
    shot.frames = s.dc->Calls("Rectangle").size();
    return shot;
  }

  static bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), "\"" + text + "\"") != texts.end();
  }

  std::unique_ptr<VltMgr> mgr;
  std::unique_ptr<VltMgrPaintProject> view;
};

TEST_F(PicturePaintingTest, LevelStatusScaleRangeAndTheDisplaySwitchDecideWhatIsDrawn) {
  struct Case {
    std::string what;
    int32_t level, status, scaleCtrl, bkPicture;
    bool drawn;
  };
  const Case cases[] = {
      {"its own level", 2, 1, 0, 1, true},
      {"another level", 1, 1, 0, 1, false},
      {"hidden", 2, 0, 0, 1, false},
      {"outside its scale range", 2, 1, 1, 1, false},
      {"pictures switched off", 2, 1, 0, 0, false},
  };
  for (const Case& c : cases) {
    mgr = std::make_unique<VltMgr>(0);
    view = std::make_unique<VltMgrPaintProject>(*mgr);
    mgr->GetDispMode()->Block()[DispModeBlockAt::BkPicture] = uint8_t(c.bkPicture);
    VltPicture& p = AddImage(SolidDib(4, 4, 0x0000FF), _ROTRECT{50, 50, 40, 40, 0}, c.level);
    p.SetStatus(c.status);
    ScaleDispControl range;
    range.Ctrl = c.scaleCtrl;
    range.MinDenomi = 1000;  // shown only at 1:1000 and larger
    p.SetScaleDispControl(range);
    RecordedSurface s(100, 100);
    VltPaint paint;
    Show(paint, s, 100, 100);
    picture_paint::DrawPictures(paint, 2);
    EXPECT_EQ(s.At(50, 50), c.drawn ? 0x0000FFu : 0xFFFFFFu) << c.what;
  }
}

TEST_F(PicturePaintingTest, TreeOrderDecidesAndEqualOrdersDrawTheHigherIndexFirst) {
  // Index 0 red, index 1 blue, overlapping in the middle.
  VltPicture& red = AddImage(SolidDib(4, 4, 0x0000FF), _ROTRECT{40, 50, 40, 40, 0});
  VltPicture& blue = AddImage(SolidDib(4, 4, 0xFF0000), _ROTRECT{60, 50, 40, 40, 0});
  {
    RecordedSurface s(100, 100);
    VltPaint paint;
    Show(paint, s, 100, 100);
    picture_paint::DrawPictures(paint, 0);
    EXPECT_EQ(s.At(50, 50), 0x0000FFu) << "the lower index is drawn last";
  }
  red.SetDrawOrder(1);
  blue.SetDrawOrder(2);
  RecordedSurface s(100, 100);
  VltPaint paint;
  Show(paint, s, 100, 100);
  picture_paint::DrawPictures(paint, 0);
  EXPECT_EQ(s.At(50, 50), 0xFF0000u) << "the higher tree order is drawn last";
}

// On a turned map a legend, which stays upright, is drawn without a clip; an image is
// clipped to the box of its outline when the painter clips to the view.
TEST_F(PicturePaintingTest, OnATurnedMapLegendsAreUnclippedAndImagesClippedToTheirOutline) {
  AddImage(SolidDib(4, 4, 0x0000FF), _ROTRECT{100, 100, 40, 40, 0});
  auto* legend = new VltPicture();
  legend->SetRenderParams(LegendParams(), 0);
  legend->SetFrame(_ROTRECT{100, 100, 120, 80, 0});
  legend->SetStatus(1);
  legend->SetDrawOrder(1);
  mgr->AddPicture(legend);
  RecordedSurface s(200, 200, false);
  VltPaint paint;
  Show(paint, s, 200, 200, 30 * 3.14159265358979323846 / 180);
  paint.SetClipToViewFlag(1);
  picture_paint::DrawPictures(paint, 0);
  const auto texts = s.dc->Calls("TextOut");
  ASSERT_FALSE(texts.empty());
  for (const auto& t : texts) EXPECT_FALSE(t.snapshot.clip.has_value()) << t.args;
  // The image comes first (lower tree order); its drawing ran inside the clip of its box:
  // a 40-unit square turned 30 degrees spans about 55 pixels about the centre.
  bool clipped = false;
  for (const auto& call : s.dc->Calls()) {
    if (call.name == "TextOut") break;
    if (call.name == "StretchDIBits" || call.name == "PlgBlt" || call.name == "Polygon") {
      ASSERT_TRUE(call.snapshot.clip.has_value()) << call.name;
      const RECT box = call.snapshot.clip->Bounds();
      EXPECT_NEAR(box.right - box.left, 55, 4) << call.name;
      EXPECT_NEAR((box.left + box.right) / 2.0, 100, 2) << call.name;
      clipped = true;
    }
  }
  EXPECT_TRUE(clipped);
  EXPECT_EQ(s.At(100, 100), 0xFFFFFFu) << "the legend lies over the image";
}

TEST_F(PicturePaintingTest, AStronglyMagnifiedImageIsDrawnFromARepeatedCutOut) {
  // A 4 x 4 checkerboard at the world origin, shown `size` device pixels wide.
  const PackedDib board = MakeDib(4, 4, [](int x, int y) { return (x + y) % 2 ? 0x000000u : 0x00FF00u; });
  struct Case {
    double size, rotation;
    std::string stretched;  // the image the plain drawer stretches
  } cases[] = {{12, 0, "12x12x24"}, {8, 0, "4x4x24"}};
  for (const Case& c : cases) {
    mgr = std::make_unique<VltMgr>(0);
    view = std::make_unique<VltMgrPaintProject>(*mgr);
    mgr->GetDispMode()->Block()[DispModeBlockAt::BkPicture] = 1;
    AddImage(board, _ROTRECT{c.size / 2, c.size / 2, c.size, c.size, 0}).SetRotation(c.rotation);
    RecordedSurface s(40, 40, false);
    VltPaint paint;
    Show(paint, s, 40, 40);
    picture_paint::DrawPictures(paint, 0);
    std::vector<std::string> stretched;
    for (const auto& call : s.dc->Calls())
      if (call.name == "StretchDIBits") {
        const size_t at = call.args.find(" dib");
        stretched.push_back(call.args.substr(at + 4, call.args.find(' ', at + 1) - at - 4));
      }
    ASSERT_EQ(stretched.size(), 1u) << c.size;
    EXPECT_EQ(stretched[0], c.stretched) << c.size;
    if (c.size == 12) {
      // Every 3 x 3 block keeps its colour up to its edges (device y runs down from the
      // image's top row at device row 28).
      for (int bx = 0; bx < 4; ++bx)
        for (int by = 0; by < 4; ++by)
          for (int dx : {0, 2})
            for (int dy : {0, 2})
              EXPECT_EQ(s.At(bx * 3 + dx, 28 + by * 3 + dy), (bx + by) % 2 ? 0x000000u : 0x00FF00u) << bx << by;
    }
  }
}

TEST_F(PicturePaintingTest, AScaleBarOnATurnedMapStaysLevelAndKeepsItsSize) {
  auto inkBox = [](const RecordedSurface& s, int w, int h) {
    RECT box{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (s.At(x, y) != 0xFFFFFFu) {
          box.left = std::min<int32_t>(box.left, x), box.top = std::min<int32_t>(box.top, y);
          box.right = std::max<int32_t>(box.right, x), box.bottom = std::max<int32_t>(box.bottom, y);
        }
    return box;
  };
  auto* bar = new VltPicture();
  bar->SetKindOnly(kPictureScaleBar, 0);
  bar->SetFrame(_ROTRECT{200, 200, 240, 60, 0});
  bar->SetStatus(1);
  mgr->AddPicture(bar);
  RECT boxes[2];
  for (int turned = 0; turned < 2; ++turned) {
    RecordedSurface s(400, 400);
    VltPaint paint;
    Show(paint, s, 400, 400, turned ? 30 * 3.14159265358979323846 / 180 : 0);
    picture_paint::DrawPictures(paint, 0);
    boxes[turned] = inkBox(s, 400, 400);
    ASSERT_GT(boxes[turned].right, boxes[turned].left) << "drawn";
  }
  EXPECT_NEAR(boxes[1].right - boxes[1].left, boxes[0].right - boxes[0].left, 2);
  EXPECT_NEAR(boxes[1].bottom - boxes[1].top, boxes[0].bottom - boxes[0].top, 2);
}

TEST_F(PicturePaintingTest, RangeTextsOfTheLegend) {
  const struct {
    int32_t from, to;
    bool japanese;
    std::u16string text;
  } cases[] = {{INT32_MIN, INT32_MAX, false, u"Default"},
               {INT32_MIN, INT32_MAX, true, u"デフォルト"},
               {5, 5, false, u"       5"},
               {5, 9, true, u"       5 -       9"},
               {INT32_MIN, 0, false, u" -2147483648 -       0"}};
  for (const auto& c : cases)
    EXPECT_EQ(picture_paint::PaletteRangeText(c.from, c.to, c.japanese), c.text) << c.from << " " << c.to;
}

TEST_F(PicturePaintingTest, AnOverlongTextShrinksAndATinyOneIsNotDrawn) {
  RecordedSurface s(400, 100);
  LOGFONTW font{};
  font.lfHeight = -16;
  s.dc->SelectObject(gfx::Font(font));
  const std::u16string text = u"A caption far too long for the narrow cell it is given";
  picture_paint::DrawFittedText(*s.dc, text, 10, 10, 110, 40, true, font, false);
  ASSERT_EQ(s.dc->Calls("TextOut").size(), 1u);
  const int32_t used = std::abs(s.dc->Calls("TextOut")[0].snapshot.font.Log().lfHeight);
  EXPECT_LT(used, 16) << "drawn smaller";
  EXPECT_GE(used, 2);
  EXPECT_EQ(s.dc->GetFont().Log().lfHeight, -16) << "the caller's font is back";
  picture_paint::DrawFittedText(*s.dc, text, 10, 50, 14, 80, true, font, false);
  EXPECT_EQ(s.dc->Calls("TextOut").size(), 1u) << "below 2 pixels nothing is drawn";
  picture_paint::DrawFittedText(*s.dc, text, 10, 50, 14, 80, false, font, false);
  EXPECT_EQ(s.dc->Calls("TextOut").size(), 2u) << "without stretching it is written as it is";

  // A recording context has no real text measure: the text goes at the cell's corner, as it is.
  gfx::RecordingDC page;
  page.SelectObject(gfx::Font(font));
  picture_paint::DrawFittedText(page, text, 10, 50, 14, 80, true, font, true);
  ASSERT_EQ(page.Calls("TextOut").size(), 1u);
  EXPECT_EQ(page.Calls("TextOut")[0].snapshot.font.Log().lfHeight, -16);
  EXPECT_EQ(page.Calls("TextOut")[0].args.substr(0, 6), "12,52 ");
}

TEST_F(PicturePaintingTest, ALegendWritesCaptionsAndRangesInItsCells) {
  auto* picture = new VltPicture();
  picture->SetRenderParams(LegendParams(), 0);
  const auto texts = LegendTexts(*picture);
  for (const char* want : {"Land use", "Forest", "Paddy", "Other", "       5", "       5 -       9"})
    EXPECT_TRUE(Has(texts, want)) << want;
}

// A vector point symbol's sample fills its cell (90 % of the cell's smaller side) and stands
// upright whatever the symbol's own turn: a 1 mm square turned 30 degrees comes out as an
// upright square many times larger.
TEST_F(PicturePaintingTest, AVectorPointSampleFillsItsCellUpright) {
  PntPat square;
  square.Factor = 0.1f;  // 10 units = 1 mm
  std::vector<uint8_t> bytes = style_test::MakeVSymbol(
      {{2, engine_test::BrushPayload(0x0000C8), {-5, -5, 5, -5, 5, 5, -5, 5}}}, std::array<double, 4>{-5, -5, 5, 5}.data());
  const float turn = 30;
  std::memcpy(bytes.data() + 40, &turn, sizeof turn);
  square.Image = style_test::Blob(std::move(bytes));
  square.ImageSize = uint32_t(square.Image->size());
  auto* params = new RenderParams();
  params->AddPntPats(&square, 1, 0);
  params->RebuildPaletteIds(1);
  params->Palette.ModePntPat = 1;
  params->Palette.Font.lfHeight = -12;
  auto* picture = new VltPicture();
  picture->SetRenderParams(params, 0);
  picture->SetFrame(_ROTRECT{200, 150, 300, 200, 0});
  picture->SetStatus(1);
  mgr->AddPicture(picture);
  RecordedSurface s(400, 300);
  VltPaint paint;
  Show(paint, s, 400, 300);
  picture_paint::DrawPictures(paint, 0);
  int minX = 400, maxX = -1, minY = 300, maxY = -1, filled = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x)
      if (s.At(x, y) == 0x0000C8u) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        ++filled;
      }
  ASSERT_GT(filled, 0);
  const int w = maxX - minX + 1, h = maxY - minY + 1;
  EXPECT_GT(w, 30) << "sized to the cell, not drawn at 1 mm (4 px)";
  EXPECT_NEAR(w, h, 1);
  EXPECT_GT(filled, w * h * 9 / 10) << "upright, not turned";
}

// The print path draws level 3 on a PDF page through the same code: the cells' texts are
// real text, each entry's caption and range on one line.
TEST_F(PicturePaintingTest, ALegendOnAPdfPageKeepsItsTextsInTheirCells) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  auto* picture = new VltPicture();
  picture->SetRenderParams(LegendParams(), 0);
  picture->SetLevel(3);
  picture->SetFrame(_ROTRECT{100, 100, 160, 100, 0});
  picture->SetStatus(1);
  mgr->AddPicture(picture);
  const std::string pdf = (dir / "legend.pdf").string();
  {
    gfx::PdfDocument doc(pdf, 80, 60, 72);
    ASSERT_TRUE(doc.Ok());
    VltPaint paint;
    paint.Setup(nullptr, &doc.Page(), view.get(), _ROTRECT{100, 100, 227, 170, 0}, _FRECT{0, 0, 227, 170},
                _FRECT{0, 0, 227, 170}, 0, 72, 2500);
    paint.SetDisplayMode(mgr->GetDispMode());
    paint.UpdateViewTransform();
    picture_paint::DrawPictures(paint, 3);
    ASSERT_TRUE(doc.Finish());
  }
  std::string text;
  if (FILE* in = popen(("pdftotext -layout " + pdf + " -").c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    pclose(in);
  }
  EXPECT_NE(text.find("Land use"), std::string::npos) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("Forest +5\\s*\\n"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("Paddy +5 ?- +9"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("Other +(Default|デフォルト)"))) << text;
  EXPECT_LT(text.find("Land use"), text.find("Other")) << "the title row first";
  EXPECT_LT(text.find("Forest"), text.find("Paddy")) << text;
}

TEST_F(PicturePaintingTest, SlaveLegendOptionsDecideEntriesCountsAndTheTotalRow) {
  const struct {
    int32_t options;
    std::vector<std::string> shown, hidden;
  } cases[] = {
      {1, {"Forest (2)"}, {"Paddy (0)", "Paddy", "計"}},
      {3, {"Forest (2)", "Paddy (0)", "Other (0)"}, {"計"}},
      {3 | 8, {"計", " (2)"}, {}},
  };
  for (const auto& c : cases) {
    mgr = std::make_unique<VltMgr>(0);
    view = std::make_unique<VltMgrPaintProject>(*mgr);
    mgr->GetDispMode()->Block()[DispModeBlockAt::BkPicture] = 1;
    RenderParams* params = LegendParams();
    mgr->AddRenderParams(params);
    auto* picture = new VltPicture();
    picture->SetRenderParams(params, VltPicture::kMakeSlave);
    picture->PaletteSlaveOptions = c.options;
    const auto texts = LegendTexts(*picture);
    for (const auto& t : c.shown) EXPECT_TRUE(Has(texts, t)) << c.options << " " << t;
    for (const auto& t : c.hidden) EXPECT_FALSE(Has(texts, t)) << c.options << " " << t;
  }
}

TEST_F(PicturePaintingTest, ATablePictureShowsAHeaderAndOneEqualRowPerRecord) {
  const TableShot t = DrawTable([](VltPicture&) {});
  const std::vector<std::string> order = {"A", "C", "a1", "c1", "a2", "c2", "a3", "c3"};
  EXPECT_EQ(t.texts, order) << "the hidden field has no column";
  ASSERT_EQ(t.cells.size(), 8u);
  // Frame 200 x 160 units about (200, 150): the table spans x 100-300, y 70-230; rows 40
  // high, columns 50 and 150 wide.
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(t.cells[i].top, 70 + 40 * int(i / 2) + 1) << i;
    EXPECT_EQ(t.cells[i].left, i % 2 ? 151 : 101) << i;
  }
  EXPECT_EQ(t.lines, 3u + 1u) << "three row lines and one column line";
  EXPECT_EQ(t.frames, 1u);
}

TEST_F(PicturePaintingTest, TableTextFollowsTheScaleUnlessFixedAndTinyTextIsLeftOut) {
  EXPECT_EQ(DrawTable([](VltPicture&) {}, 1250).fontHeight, 12) << "fixed size";
  EXPECT_EQ(DrawTable([](VltPicture& p) { p.SizeFix = 0; }, 1250).fontHeight, 24) << "twice the picture's scale";
  const TableShot tiny = DrawTable([](VltPicture& p) { p.Font.lfHeight = -3; });
  EXPECT_TRUE(tiny.texts.empty());
  EXPECT_EQ(tiny.lines, 4u) << "lines and frame stay";
  EXPECT_EQ(tiny.frames, 1u);
  const TableShot narrow =
      DrawTable([](VltPicture& p) { p.GetDb()->SetValueText(0, 1, u"a text far wider than its column", 0); });
  ASSERT_FALSE(narrow.texts.empty());
  bool ellipsis = false;
  for (const auto& text : narrow.texts) ellipsis |= text.find("…") != std::string::npos;
  EXPECT_TRUE(ellipsis) << "a text wider than its cell ends with an ellipsis";
}

// A project holding the blue image under a project picture (level 1) of another project
// with a red square and a green image of odd size (whole-pixel edges: the image drawer rounds
// half pixels away from zero, which a band above a half-pixel edge turns the other way);
// the picture shows that project's (0, 0)-(100, 100) in the frame (50, 50)-(150, 150).
void AddNestedProject(VltMgr& mgr, int clear) {
  mgr.GetDispMode()->Block()[DispModeBlockAt::BkPicture] = 1;
  mgr.AddLayer(new VltLayer());
  auto* inner = new VltMgr(0);
  inner->GetDispMode()->Block()[DispModeBlockAt::BkPicture] = 1;
  inner->AddLayer(new VltLayer());
  const struct {
    PackedDib dib;
    _ROTRECT frame;
  } images[] = {{SolidDib(4, 4, 0x0000FF), {50, 50, 20, 20, 0}},
                {SolidDib(7, 13, 0x00C000), {30, 60, 34, 72, 0}}};
  for (const auto& i : images) {
    auto* picture = new VltPicture();
    auto* image = new VltImage();
    image->SetDib(PackedDib(i.dib));
    picture->SetImage(image, 0);
    picture->SetFrame(i.frame);
    picture->SetStatus(1);
    inner->AddPicture(picture);
  }
  auto* nested = new VltPicture();
  nested->SetProject(inner, 0);
  nested->SetFrame(_ROTRECT{100, 100, 100, 100, 0});
  nested->ProjectFrame = _ROTRECT{50, 50, 100, 100, 0};
  nested->SetClearBackground(clear);
  nested->SetLevel(1);
  nested->SetStatus(1);
  mgr.AddPicture(nested);
}

// A project picture shows another project in its frame: what that project draws lands
// there, and where it draws nothing the map below shows through unless the picture
// clears its background.
TEST_F(PicturePaintingTest, ANestedProjectShowsThroughOrOnWhite) {
  for (int clear : {0, 1}) {
    mgr = std::make_unique<VltMgr>(0);
    view = std::make_unique<VltMgrPaintProject>(*mgr);
    AddImage(SolidDib(4, 4, 0xFF0000), _ROTRECT{100, 100, 200, 200, 0});  // blue below everything
    AddNestedProject(*mgr, clear);
    RecordedSurface s(200, 200);
    VltPaint paint;
    Show(paint, s, 200, 200);
    picture_paint::DrawPictures(paint, 0);
    picture_paint::DrawPictures(paint, 1);
    EXPECT_EQ(s.At(100, 100), 0x0000FFu) << clear << ": the nested project's picture";
    EXPECT_EQ(s.At(130, 70), clear ? 0xFFFFFFu : 0xFF0000u) << clear;
    EXPECT_EQ(s.At(20, 20), 0xFF0000u) << clear << ": outside the frame";
    EXPECT_EQ(picture_paint::NestedProjectPaintCount(), 0);
  }
}

// A nested project too large for one off-screen bitmap is drawn in horizontal bands that
// meet without gaps or overlaps: the result equals the picture drawn whole, whatever the
// band height (one row, rows not dividing the height, many rows), to a level of an
// anti-aliased edge pixel.
TEST_F(PicturePaintingTest, ANestedProjectDrawnInBandsEqualsItDrawnWhole) {
  for (int clear : {0, 1}) {
    mgr = std::make_unique<VltMgr>(0);
    view = std::make_unique<VltMgrPaintProject>(*mgr);
    AddImage(SolidDib(4, 4, 0xFF0000), _ROTRECT{100, 100, 200, 200, 0});
    AddNestedProject(*mgr, clear);
    auto draw = [&](int64_t bandBytes) {
      picture_paint::SetNestedBandByteLimit(bandBytes);
      auto s = std::make_unique<RecordedSurface>(200, 200);
      VltPaint paint;
      Show(paint, *s, 200, 200);
      picture_paint::DrawPictures(paint, 0);
      picture_paint::DrawPictures(paint, 1);
      picture_paint::SetNestedBandByteLimit(0);
      return s;
    };
    const auto whole = draw(0);
    ASSERT_EQ(whole->At(100, 100), 0x0000FFu);
    // 100 px wide bands of 401 bytes a row: 1, 7 and 64 rows.
    for (int64_t bytes : {int64_t{401}, int64_t{401 * 7}, int64_t{401 * 33}, int64_t{401 * 64}}) {
      const auto banded = draw(bytes);
      int differing = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
          // An anti-aliased edge pixel may come out a level apart (its coverage worked out
          // from another origin); anything more is a misplaced or missing row.
          const COLORREF a = banded->At(x, y), b = whole->At(x, y);
          bool near = true;
          for (int shift : {0, 8, 16}) near &= std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) <= 1;
          differing += !near;
        }
      EXPECT_EQ(differing, 0) << clear << " with bands of " << bytes / 401 << " rows";

    }
  }
}

// With an overprint margin for background pictures a picture is clipped to the map grown by
// the margin, or, when its own "BkPicOverPrintMode" is 0, to the map itself (the painter
// itself clipping nothing).
TEST_F(PicturePaintingTest, APictureOwnKeyTurnsTheOverprintMarginOff) {
  for (int key : {1, 0}) {
    mgr = std::make_unique<VltMgr>(0);
    view = std::make_unique<VltMgrPaintProject>(*mgr);
    mgr->GetDispMode()->Block()[DispModeBlockAt::BkPicture] = 1;
    VltPicture& picture = AddImage(SolidDib(4, 4, 0xFF0000), _ROTRECT{50, 50, 200, 200, 0});
    if (key == 0) picture.SetKeyInt(u"BkPicOverPrintMode", 0);
    RecordedSurface s(200, 200);
    VltPaint paint;
    const _FRECT map{50, 50, 150, 150};
    paint.Setup(s.gdip.get(), s.dc.get(), view.get(), _ROTRECT{50, 50, 100, 100, 0}, map, map, 0, 96, 2500);
    paint.SetDisplayMode(mgr->GetDispMode());
    paint.UpdateViewTransform();
    paint.SetOverPrintKind(5, 1, 10.0);  // 10 mm: about 38 px at 96 dpi
    picture_paint::DrawPictures(paint, 0);
    EXPECT_EQ(s.At(100, 100), 0xFF0000u) << key;
    EXPECT_EQ(s.At(30, 100), key ? 0xFF0000u : 0xFFFFFFu) << key << ": in the margin";
    EXPECT_EQ(s.At(5, 100), 0xFFFFFFu) << key << ": beyond the margin";
    EXPECT_EQ(paint.IsOverPrintActive(), 0);
  }
}

// The picture layer of the print layout, noting how deep the nested project paints go.
class NestingProbe : public PrintLayoutPainting {
 public:
  void DrawPictures(VltPaint& paint, int32_t level) override {
    deepest = std::max(deepest, picture_paint::NestedProjectPaintCount());
    PrintLayoutPainting::DrawPictures(paint, level);
  }
  int32_t deepest = 0;
};

TEST_F(PicturePaintingTest, AProjectShowingItselfNestsSixLevelsAndStops) {
  NestingProbe& probe = Install(std::make_shared<NestingProbe>());
  mgr->AddLayer(new VltLayer());
  auto* self = new VltPicture();
  self->SetProject(mgr.get(), 0);
  self->SetFrame(_ROTRECT{100, 100, 180, 180, 0});
  self->ProjectFrame = _ROTRECT{100, 100, 200, 200, 0};
  self->SetStatus(1);
  mgr->AddPicture(self);
  RecordedSurface s(200, 200);
  VltPaint paint;
  Show(paint, s, 200, 200);
  picture_paint::DrawPictures(paint, 0);
  EXPECT_EQ(probe.deepest, 6);
  EXPECT_EQ(picture_paint::NestedProjectPaintCount(), 0);
  // The picture does not own its own project.
  self->SetProject(nullptr, VltPicture::kPointerOnly).release();
}

// The meridian convergence (degrees) at a point of plane zone IX, from PROJ.
double Zone9Convergence(double east, double north) {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* tm = proj_create(ctx, "+proj=tmerc +lat_0=36 +lon_0=139.833333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80");
  const PJ_COORD lp = proj_trans(tm, PJ_INV, proj_coord(east, north, 0, 0));
  const PJ_FACTORS f = proj_factors(tm, lp);
  proj_destroy(tm);
  proj_context_destroy(ctx);
  return proj_todeg(f.meridian_convergence);
}

TEST_F(PicturePaintingTest, ACompassTurnsWithTheViewAndOnRequestByTheMeridianConvergence) {
  // 200 km east of zone IX's origin the meridian leans about 1.3 degrees off grid north.
  const double east = 200000, convergence = Zone9Convergence(east, 0);
  ASSERT_GT(std::fabs(convergence), 1.0);
  const double kDeg = 3.14159265358979323846 / 180;
  const struct {
    int32_t gamma;
    double viewDegrees, expected;
  } cases[] = {{0, 0, 0}, {1, 0, convergence}, {0, 20, 20}};
  for (const auto& c : cases) {
    KwWriteProfileInt(u"SystemEnvMgr", u"CompassGamma", c.gamma);
    mgr = std::make_unique<VltMgr>(0);
    view = std::make_unique<VltMgrPaintProject>(*mgr);
    mgr->GetDispMode()->Block()[DispModeBlockAt::BkPicture] = 1;
    CoordInfoData plane;
    plane.Type = CoordInfoData::kTypePlane;
    plane.RectKei = 9;
    plane.JGD = 2;
    auto* layer = new VltLayer();
    layer->SetCoordParam(plane);
    layer->SetFrame(_ROTRECT{east, 0, 1000, 1000, 0});
    mgr->AddLayer(layer);
    mgr->SetCurrentLayer(0, true);
    auto* compass = new VltPicture();
    compass->SetKindOnly(kPictureCompass, 0);
    compass->SetCoordData(plane);
    compass->SetFrame(_ROTRECT{east, 0, 100, 200, 0});
    compass->SetStatus(1);
    mgr->AddPicture(compass);

    RecordedSurface s(400, 400, false);
    VltPaint paint;
    paint.Setup(nullptr, s.dc.get(), view.get(), _ROTRECT{east, 0, 400, 400, 0}, _FRECT{0, 0, 400, 400},
                _FRECT{0, 0, 400, 400}, c.viewDegrees * kDeg, 96, 2500);
    paint.SetDisplayMode(mgr->GetDispMode());
    paint.UpdateViewTransform();
    picture_paint::DrawPictures(paint, 0);
    // The outline runs from the tip; the figure is centred on the device centre.
    const auto outline = s.dc->Calls("Polyline");
    ASSERT_FALSE(outline.empty()) << c.gamma << " " << c.viewDegrees;
    int tx = 0, ty = 0;
    ASSERT_EQ(std::sscanf(outline.back().args.c_str(), "(%d,%d)", &tx, &ty), 2);
    const double ccw = std::atan2(-(tx - 200.0), 200.0 - ty) / kDeg;
    EXPECT_NEAR(ccw, c.expected, 0.3) << c.gamma << " " << c.viewDegrees;
    EXPECT_NEAR(std::hypot(tx - 200.0, ty - 200.0), 10 * 4 * 96 / 25.4, 3) << "40 mm from the centre to the tip";
  }
}

}  // namespace
