#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/KwResourceModules.h"
#include "graphics/KwDib.h"
#include "platform/KwWindowSystem.h"
#include "resources/TrhResources.h"
#include "ui/base/KwResourceImages.h"

namespace {

// The screen's dpi for one test.
class ScreenDpi {
 public:
  explicit ScreenDpi(int dpi) : m_old(KwWindowSystem::ScreenLogPixels()) { KwWindowSystem::SetScreenLogPixels(dpi); }
  ~ScreenDpi() { KwWindowSystem::SetScreenLogPixels(m_old); }

 private:
  int m_old;
};

// A BMP file of a strip: `bits` per pixel, width x height, each 16-pixel image a colour of its
// own and the top-left pixel of each image magenta (the mask colour).
std::vector<uint8_t> StripBmp(int bits, int width, int height) {
  std::vector<uint8_t> colors;
  const uint32_t count = bits <= 8 ? (1u << bits) : 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t v = static_cast<uint8_t>(i * 255 / (count - 1));
    colors.insert(colors.end(), {v, v, v, 0});
  }
  if (count >= 2) colors[4 * (count - 1) + 0] = 255, colors[4 * (count - 1) + 1] = 0, colors[4 * (count - 1) + 2] = 255;
  PackedDib dib = NewDib(nullptr, width, height, bits, colors.empty() ? nullptr : colors.data(), count, 0);
  for (int row = 0; row < height; ++row) {
    uint8_t* p = DibRow(dib, row);
    for (int x = 0; x < width; ++x) {
      const bool key = row == height - 1 && x % 16 == 0;
      if (bits == 24 || bits == 32) {
        uint8_t* q = p + x * (bits / 8);
        q[0] = key ? 255 : static_cast<uint8_t>(x / 16 * 60), q[1] = key ? 0 : 100, q[2] = key ? 255 : 50;
        if (bits == 32) q[3] = 255;
      } else if (bits == 8) {
        p[x] = key ? static_cast<uint8_t>(count - 1) : static_cast<uint8_t>(x / 16);
      } else if (bits == 4) {
        const uint8_t v = key ? 15 : static_cast<uint8_t>(x / 16 % 15);
        p[x / 2] |= (x % 2) ? v : static_cast<uint8_t>(v << 4);
      } else if (bits == 1) {
        if (key) p[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  std::vector<uint8_t> file = {'B', 'M'};
  const uint32_t size = static_cast<uint32_t>(14 + dib.size()), offset = 14 + 40 + 4 * count;
  for (uint32_t v : {size, 0u, offset})
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

// A module holding strips under bitmap ids.
struct StripModule {
  std::vector<std::vector<uint8_t>> bytes;
  std::vector<KwString> names;
  std::vector<KwResourceEntry> entries;
  std::unique_ptr<KwResourceModule> module;
  KwResourceModules modules;
  void Add(uint32_t id, std::vector<uint8_t> data) {
    bytes.push_back(std::move(data));
    names.push_back(KwResourceIdName(id));
  }
  const KwResourceModules& Build() {
    for (size_t i = 0; i < bytes.size(); ++i)
      entries.push_back({names[i].c_str(), u"BITMAP", bytes[i].data(), bytes[i].size()});
    module = std::make_unique<KwResourceModule>(entries.data(), entries.size(), nullptr, 0);
    modules.SetProgramModule(&TrhBuiltInResources());
    modules.AddModule(module.get());
    return modules;
  }
};

}  // namespace

TEST(KwResourceImages, CursorsFallBackToTheSystemsAndIconsToNothing) {
  KwResourceModules modules;
  modules.SetProgramModule(&TrhBuiltInResources());
  const KwCursor arrow = KwLoadCursor(IDC_ARROW, &modules);  // no module holds it
  EXPECT_EQ(arrow.stock, IDC_ARROW);
  EXPECT_TRUE(arrow.image.IsNull());
  EXPECT_TRUE(KwLoadCursor(12345, &modules).IsNull());      // neither a picture nor a system cursor

  const KwCursor hand = KwLoadCursor(9305, &modules);       // the program's pan hand
  EXPECT_EQ(hand.stock, 0u);
  EXPECT_EQ(hand.image.Width(), 32);
  EXPECT_EQ(hand.hotspot, (POINT{6, 4}));
  EXPECT_EQ(KwLoadCursor(9305 + 0x10000, &modules).hotspot, (POINT{6, 4}));  // the 16 low bits name it

  EXPECT_EQ(KwLoadIcon(128, &modules).Width(), 32);
  EXPECT_TRUE(KwLoadIcon(129, &modules).IsNull());
  EXPECT_TRUE(KwLoadIcon(u"NoSuchIcon", &modules).IsNull());
  for (uint32_t id : {3003u, 3004u, 3005u, 8003u, 8004u, 8005u, 3011u, 3017u})
    EXPECT_EQ(KwLoadBitmap(id, 0, &modules).Width(), 16) << id;
  // The button pictures keep grey 192 as their transparent colour.
  EXPECT_EQ(KwLoadBitmap(3003, 0, &modules).GetPixel(0, 0), RGB(192, 192, 192));
}

TEST(KwResourceImages, TheZoomBarPicturesHaveTheirSizes) {
  KwResourceModules modules;
  modules.SetProgramModule(&TrhBuiltInResources());
  struct Case {
    const char16_t* name;
    int w, h;
  } cases[] = {{u"TrScale", 36, 294}, {u"TrScaleTick", 20, 9}, {u"TrScalePop", 87, 304}};
  for (const Case& c : cases) {
    size_t size = 0;
    const uint8_t* png = modules.LockResource(c.name, u"PNGIMAGE", &size);
    ASSERT_NE(png, nullptr);
    const KwDecodedImage image = KwDecodeImage({png, size});
    EXPECT_EQ(image.bitmap.Width(), c.w);
    EXPECT_EQ(image.bitmap.Height(), c.h);
  }
  // The thumb has an alpha channel; the bar's shapes are dark blue on white.
  size_t size = 0;
  const uint8_t* tick = modules.LockResource(u"TrScaleTick", u"PNGIMAGE", &size);
  EXPECT_EQ(KwDecodeImage({tick, size}).bitsPerPixel, 32);
  const uint8_t* bar = modules.LockResource(u"TrScale", u"PNGIMAGE", &size);
  const KwDecodedImage scale = KwDecodeImage({bar, size});
  EXPECT_EQ(scale.bitmap.GetPixel(0, 150), RGB(255, 255, 255));
  EXPECT_EQ(scale.bitmap.GetPixel(17, 150), RGB(0, 0, 139));  // the slider track
}

TEST(KwResourceImages, ImageListFlagsFollowTheStripsDepth) {
  StripModule strips;
  const int depths[] = {1, 4, 8, 24, 32};
  for (int bits : depths) strips.Add(static_cast<uint32_t>(7000 + bits), StripBmp(bits, 64, 16));
  const KwResourceModules& modules = strips.Build();
  struct Case {
    int bits;
    uint32_t colorFlag;
  } cases[] = {{1, ILC_COLOR4}, {4, ILC_COLOR4}, {8, ILC_COLOR8}, {24, ILC_COLOR24}, {32, ILC_COLOR32}};
  for (const Case& c : cases) {
    KwImageList list;
    ASSERT_EQ(KwLoadImageList(static_cast<uint32_t>(7000 + c.bits), list, 16, RGB(255, 0, 255), 0, &modules), 1) << c.bits;
    EXPECT_EQ(list.Flags(), c.colorFlag | ILC_MASK) << c.bits;
    KwImageList unmasked;
    KwLoadImageList(static_cast<uint32_t>(7000 + c.bits), unmasked, 16, 0xFFFFFFFF, 0, &modules);
    EXPECT_EQ(unmasked.Flags(), c.colorFlag) << c.bits;
  }
}

TEST(KwResourceImages, ImageListsCutStripsScaleThemAndMaskTheMaskColour) {
  StripModule strips;
  strips.Add(7024, StripBmp(24, 64, 16));
  strips.Add(7050, StripBmp(24, 70, 16));  // 70 = four images and 6 pixels left over
  const KwResourceModules& modules = strips.Build();
  KwImageList list;
  EXPECT_EQ(KwLoadImageList(7024, list, 0, RGB(255, 0, 255), 0, &modules), 0);  // image width 0
  EXPECT_EQ(KwLoadImageList(7024, list, -16, RGB(255, 0, 255), 0, &modules), 0);
  EXPECT_EQ(KwLoadImageList(7999, list, 16, RGB(255, 0, 255), 0, &modules), 0);  // absent
  EXPECT_EQ(KwCreateImageList(7024, 0, 0, &modules), nullptr);

  ASSERT_EQ(KwLoadImageList(7050, list, 16, RGB(255, 0, 255), 0, &modules), 1);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Image(0).GetArgb(0, 0) >> 24, 0u);     // the mask colour is transparent
  EXPECT_EQ(list.Image(0).GetArgb(1, 0) >> 24, 255u);
  EXPECT_EQ(list.Image(2).GetPixel(5, 5), RGB(50, 100, 120));  // image 2 of the strip

  struct Case {
    int dpi;
    uint32_t flags;
    int size;
  } cases[] = {{144, 1, 24}, {144, 0, 16}, {96, 1, 16}, {120, 1, 20}};
  for (const Case& c : cases) {
    ScreenDpi dpi(c.dpi);
    KwImageList scaled;
    ASSERT_EQ(KwLoadImageList(7024, scaled, 16, RGB(255, 0, 255), c.flags, &modules), 1);
    EXPECT_EQ(scaled.Count(), 4) << c.dpi;
    EXPECT_EQ(scaled.ImageWidth(), c.size) << c.dpi << " " << c.flags;
    EXPECT_EQ(scaled.ImageHeight(), c.size) << c.dpi << " " << c.flags;
    EXPECT_EQ(scaled.Image(3).Width(), c.size);
  }
}

TEST(KwResourceImages, ResourceBitmapsScaleToTheScreenAbove96Dpi) {
  gfx::Bitmap b(16, 15, gfx::BitmapFormat::Rgb24);
  b.Fill(RGB(1, 2, 3));
  {
    ScreenDpi dpi(144);
    const gfx::Bitmap big = KwConvertResourceBitmap(b.Clone());
    EXPECT_EQ(big.Width(), 24);
    EXPECT_EQ(big.Height(), 22);
    EXPECT_EQ(big.GetPixel(23, 21), RGB(1, 2, 3));
    EXPECT_TRUE(KwConvertResourceBitmap(gfx::Bitmap()).IsNull());
  }
  ScreenDpi dpi(96);
  gfx::Bitmap same = b.Clone();
  cairo_surface_t* surface = same.Surface();
  EXPECT_EQ(KwConvertResourceBitmap(std::move(same)).Surface(), surface);  // the bitmap itself
}
