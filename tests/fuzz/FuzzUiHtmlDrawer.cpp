// HTML text and style sheets from data: the bytes up to the first zero are a style sheet, the
// rest the markup (each byte one character). Both passes run on a small image; the measure
// pass must give a size within the coordinate range, and a second measure the same size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "ui/html/CPPHtmlDrawer.h"

// Text is measured and drawn through Pango: fontconfig's font sets and Cairo's font faces and
// scaled fonts are caches that live as long as the process, which the leak check after each
// input would report. Those libraries have no frame pointers, so only they can be named here.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libcairo.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  if (size > 4096) return 0;
  std::u16string sheet, text;
  size_t i = 0;
  for (; i < size && data[i] != 0; ++i) sheet += char16_t(data[i]);
  for (++i; i < size; ++i) text += char16_t(data[i]);

  static auto* bitmap = new std::shared_ptr<gfx::Bitmap>(std::make_shared<gfx::Bitmap>(64, 64, gfx::BitmapFormat::Rgb24));
  gfx::CairoDC dc(*bitmap);
  CPPHtmlDrawer drawer;
  // Pictures the markup may name by token.
  auto picture = std::make_shared<gfx::Bitmap>(8, 4, gfx::BitmapFormat::Rgb24);
  picture->Fill(RGB(200, 10, 10));
  drawer.RegisterImageHandle(1, std::shared_ptr<const gfx::Bitmap>(picture));
  drawer.RegisterImageHandle(2, std::shared_ptr<const gfx::Bitmap>(picture));
  drawer.RegisterImageHandle(3, KwIconFromPicture(*picture));
  if (!sheet.empty()) {
    const KwStringView view = sheet;
    drawer.LoadStyleSheet(&view);
  }
  drawer.SetHoveredLink(0);
  const SIZE s = drawer.DrawHtml(dc, text, RECT{}, 3);
  if (s.cx < 1 || s.cy < 1 || s.cx > CPPHtmlDrawer::kMaxCoord + 1 || s.cy > CPPHtmlDrawer::kMaxCoord + 1) abort();
  drawer.DrawHtml(dc, text, RECT{2, 2, 2 + s.cx, 2 + s.cy}, 2);
  const SIZE again = drawer.DrawHtml(dc, text, RECT{}, 3);
  if (again.cx != s.cx || again.cy != s.cy) abort();
  return 0;
}
