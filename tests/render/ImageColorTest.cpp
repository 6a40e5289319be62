// Colour preparation of the image drawer: palette edits, gray mode, the fade of mode 3 and
// the 1-bit ink, always on a work copy so that the caller's DIB stays as it was.
#include <cstring>
#include <vector>

#include "render/background/images/ImageColorPrep.h"
#include "tests/render/ImageTestSupport.h"

namespace {

using image_test::Corners;
using image_test::MakeDib;
using image_test::RecordedSurface;

class ImageColorTest : public image_test::ImageTest {
 protected:
  // Draws `dib` magnified ten times at the top left of a 100 x 100 device without the
  // anti-aliased path (exact pixels) and hands back the colour of each image pixel of row 0.
  std::vector<COLORREF> Drawn(const PackedDib& dib, COLORREF colour, const PaletteEdit* edit = nullptr,
                              int32_t mode = 0, uint8_t alpha = 255, int32_t transparency = 0, COLORREF key = 0) {
    RecordedSurface s(100, 100, false);
    s.bitmap->Fill(0x808080);
    VltPaint paint;
    View(paint, *s.dc, nullptr, 100, 100);
    const auto v = ViewDib(&dib);
    const auto corners = Corners(0, 100 - 10.0 * v->Height(), 10.0 * v->Width(), 100);
    paint.DrawDib(&dib, corners.data(), colour, edit, transparency, key, mode, alpha, 0);
    std::vector<COLORREF> out;
    for (int x = 0; x < v->Width(); ++x) out.push_back(s.At(10 * x + 5, 5));
    return out;
  }
};

// An 8-bit image of one row showing the indices `pixels`, with `count` table entries where
// entry i is (i, 255 - i, 7) as red, green, blue.
PackedDib PaletteDib(uint32_t count, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> table(4 * count);
  for (uint32_t i = 0; i < count; ++i)
    table[4 * i] = 7, table[4 * i + 1] = uint8_t(255 - i), table[4 * i + 2] = uint8_t(i);
  PackedDib dib = NewDib(nullptr, int(pixels.size()), 1, 8, table.data(), count, 0);
  std::memcpy(DibRow(dib, 0), pixels.data(), pixels.size());
  return dib;
}

COLORREF Entry(uint32_t i) { return RGB(i, 255 - i, 7); }

TEST_F(ImageColorTest, GrayModeLiftsTwentyFourBitImagesAndKeepsTheFourthByteOfThirtyTwo) {
  const COLORREF colours[] = {0xFFFFFF, 0x000000, RGB(255, 0, 0), RGB(0, 0, 255)};
  const PackedDib rgb = MakeDib(4, 1, [&](int x, int) { return colours[x]; });
  const PackedDib before = rgb;
  const std::vector<COLORREF> gray = Drawn(rgb, 0xFE000000);
  const uint8_t expected[] = {255, 30, 106, 58};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gray[size_t(i)], RGB(expected[i], expected[i], expected[i])) << i;
  EXPECT_EQ(rgb, before);

  const PackedDib argb = MakeDib(
      1, 1, [](int, int) { return 0x7B0000FFu; }, 32);  // red, fourth byte 0x7B
  PreparedImage image(argb);
  image.ApplyGrayMode(0xFE000000);
  ASSERT_TRUE(image.IsCopy());
  const uint8_t* p = DibRow(const_cast<PackedDib&>(image.Dib()), 0);
  EXPECT_EQ(p[0], 76);
  EXPECT_EQ(p[1], 76);
  EXPECT_EQ(p[2], 76);
  EXPECT_EQ(p[3], 0x7B);
  EXPECT_EQ(DibRow(const_cast<PackedDib&>(argb), 0)[2], 255) << "the caller's pixel is untouched";
}

TEST_F(ImageColorTest, PaletteEditsRecolourOnlyEntriesThatExist) {
  struct Case {
    const char* name;
    uint32_t count;
    PaletteEdit edit;
    std::vector<uint8_t> pixels;
    std::vector<COLORREF> expected;
    bool copied;
  } cases[] = {
      // Plane 6 names entries 64 to 127, which a 16-entry table does not have.
      {"plane beyond the table", 16, {0, 0x40, {0, 0, 0, 0, 0, 0, 0x00FF00, 0}}, {3, 15}, {Entry(3), Entry(15)}, false},
      {"plane 2",
       16,
       {0, 0x04, {0, 0, 0x0000FF, 0, 0, 0, 0, 0}},
       {3, 4, 7, 8},
       {Entry(3), 0x0000FF, 0x0000FF, Entry(8)},
       true},
      {"hide 0x80", 256, {0x80, 0, {}}, {5, 133, 255, 127}, {Entry(5), Entry(5), Entry(127), Entry(127)}, true},
      {"hide then plane",
       256,
       {0x80, 0x01, {0x112233, 0, 0, 0, 0, 0, 0, 0}},
       {129, 1, 2},
       {Entry(1), 0x112233, Entry(2)},
       true},
  };
  for (const Case& c : cases) {
    const PackedDib dib = PaletteDib(c.count, c.pixels);
    const PackedDib before = dib;
    EXPECT_EQ(Drawn(dib, 0xFFFFFF, &c.edit), c.expected) << c.name;
    EXPECT_EQ(dib, before) << c.name;
    PreparedImage image(dib);
    image.ApplyPaletteEdit(&c.edit);
    EXPECT_EQ(image.IsCopy(), c.copied) << c.name << ": a copy only when something changes";
  }
  // A palette edit together with gray mode grays the edited table; the caller's stays.
  const PackedDib dib = PaletteDib(16, {3, 4});
  const PackedDib before = dib;
  const PaletteEdit plane2{0, 0x04, {0, 0, RGB(255, 0, 0), 0, 0, 0, 0, 0}};
  const std::vector<COLORREF> gray = Drawn(dib, 0xFE000000, &plane2);
  const uint8_t g3 = GrayOf(7, 252, 3);
  EXPECT_EQ(gray, (std::vector<COLORREF>{RGB(g3, g3, g3), RGB(76, 76, 76)}));
  EXPECT_EQ(dib, before);
}

TEST_F(ImageColorTest, ModeThreeFadesTowardWhiteAndKeepsTheTransparentColour) {
  const PackedDib dib = MakeDib(3, 1, [](int x, int) {
    return x == 0 ? RGB(100, 100, 100) : x == 1 ? RGB(0, 255, 0) : RGB(10, 20, 30);
  });
  const PackedDib before = dib;
  struct Case {
    uint8_t alpha;
    COLORREF first, third;
  } cases[] = {{128, RGB(177, 177, 177), RGB(132, 137, 142)},
               {255, RGB(100, 100, 100), RGB(10, 20, 30)},
               {0, 0xFFFFFF, 0xFFFFFF}};
  for (const Case& c : cases) {
    const std::vector<COLORREF> out = Drawn(dib, 0xFFFFFF, nullptr, kImageFaded, c.alpha);
    EXPECT_EQ(out[0], c.first) << int(c.alpha);
    EXPECT_EQ(out[2], c.third) << int(c.alpha);
    EXPECT_EQ(dib, before);
  }
  // The transparent colour keeps its pixels, which then stay transparent.
  PackedDib keyed;
  ASSERT_EQ(FadeDibToWhite(keyed, &dib, 128, 0x8000FF00), &keyed);
  EXPECT_EQ(ViewDib(&keyed)->Pixel(0, 0), RGB(177, 177, 177));
  EXPECT_EQ(ViewDib(&keyed)->Pixel(1, 0), RGB(0, 255, 0));
  RecordedSurface s(100, 100);
  s.bitmap->Fill(0x808080);
  VltPaint paint;
  View(paint, *s.dc, s.gdip.get(), 100, 100);
  const auto corners = Corners(0, 99, 3, 100);
  paint.DrawDib(&dib, corners.data(), 0xFFFFFF, nullptr, 1, RGB(0, 255, 0), kImageFaded, 128, kDrawDibNearest);
  EXPECT_EQ(s.At(0, 0), RGB(177, 177, 177));
  EXPECT_EQ(s.At(1, 0), 0x808080u);
  // Other depths are faded through a 24-bit copy.
  std::vector<uint8_t> table = {0, 0, 0, 0, 255, 255, 255, 0};
  PackedDib mono = NewDib(nullptr, 2, 1, 1, table.data(), 2, 0);
  DibRow(mono, 0)[0] = 0x40;  // pixel 1 white
  const PackedDib monoBefore = mono;
  PackedDib slot;
  const PackedDib* faded = FadeDibToWhite(slot, &mono, 128, 0);
  ASSERT_EQ(faded, &slot);
  EXPECT_EQ(DibHeader(slot).biBitCount, 24);
  EXPECT_EQ(DibRow(slot, 0)[0], 127);  // black faded halfway
  EXPECT_EQ(DibRow(slot, 0)[3], 255);
  EXPECT_EQ(mono, monoBefore);
}

TEST_F(ImageColorTest, ABlackAndWhiteImageTakesTheInkOnACopy) {
  std::vector<uint8_t> table = {255, 255, 255, 0, 0, 0, 0, 0};  // white, black
  PackedDib mono = NewDib(nullptr, 2, 1, 1, table.data(), 2, 0);
  DibRow(mono, 0)[0] = 0x40;  // pixel 0 white (entry 0), pixel 1 black
  const PackedDib before = mono;
  EXPECT_EQ(Drawn(mono, RGB(255, 0, 0)), (std::vector<COLORREF>{0xFFFFFF, RGB(255, 0, 0)}));
  EXPECT_EQ(mono, before);
}

// Short of memory, a colour change that needs a copy is skipped: the image is drawn as it
// is, and the caller's DIB is still not written.
TEST_F(ImageColorTest, AWorkCopyThatCannotBeMadeSkipsTheColourChange) {
  const PackedDib rgb = MakeDib(2, 1, [](int x, int) { return x ? RGB(255, 0, 0) : RGB(0, 0, 255); });
  const PackedDib before = rgb;
  FailImageWorkCopies(1);
  EXPECT_EQ(Drawn(rgb, 0xFE000000), (std::vector<COLORREF>{RGB(0, 0, 255), RGB(255, 0, 0)}));
  FailImageWorkCopies(1);
  EXPECT_EQ(Drawn(rgb, 0xFFFFFF, nullptr, kImageFaded, 128), (std::vector<COLORREF>{RGB(0, 0, 255), RGB(255, 0, 0)}));
  EXPECT_EQ(rgb, before);

  std::vector<uint8_t> table = {255, 255, 255, 0, 0, 0, 0, 0};
  PackedDib mono = NewDib(nullptr, 2, 1, 1, table.data(), 2, 0);
  DibRow(mono, 0)[0] = 0x40;
  const PackedDib monoBefore = mono;
  FailImageWorkCopies(1);
  EXPECT_EQ(Drawn(mono, RGB(255, 0, 0)), (std::vector<COLORREF>{0xFFFFFF, 0x000000}));
  EXPECT_EQ(mono, monoBefore);
  FailImageWorkCopies(0);
}

}  // namespace
