// Enhanced metafiles of background pictures: the record checks, then playback onto a
// small bitmap, once straight into a rectangle picked by the first input bytes and once
// turned, under a clip.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "fuzz/FuzzSupport.h"
#include "platform/gfx/DC.h"
#include "render/background/images/EmfPlayer.h"

// The font and colour caches the system libraries keep for the life of the process, out of
// reach of the leak check that runs after each input: fontconfig's font sets (as in
// tests/lsan.supp), and the font faces, scaled fonts and spare colour sources Cairo makes
// while Pango measures and draws text. The libraries carry no frame pointers, so a leak's
// stack ends in the library and only the library can be named. Leaks in this project's
// code are fixed, never suppressed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libcairo.so\n"; }

// Lays out one text before the inputs: the font configuration and caches the system
// libraries keep for the process are made then, not counted against an input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  trh_fuzz::Env();
  auto bitmap = std::make_shared<gfx::Bitmap>(8, 8, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(bitmap);
  dc.TextOut(0, 0, u"EMF");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  trh_fuzz::Splitter in(data, size);
  const double x = in.Byte() - 64, y = in.Byte() - 64, w = in.Byte() + 1, h = in.Byte() + 1;
  const double turn = in.Byte() / 40.0;
  const auto picture = EmfPicture::Parse(std::span<const uint8_t>(in.data(), in.size()));
  if (!picture) return 0;
  static auto bitmap = std::make_shared<gfx::Bitmap>(64, 64, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(bitmap);
  picture->Play(dc, _FRECT{x, y, x + w, y + h}, gfx::Xform{});
  dc.IntersectClipRect(4, 4, 60, 60);
  const double c = std::cos(turn), s = std::sin(turn);
  picture->Play(dc, _FRECT{0, 0, 64, 64}, gfx::Xform{c, -s, s, c, 32 - 32 * c - 32 * s, 32 + 32 * s - 32 * c});
  return 0;
}
